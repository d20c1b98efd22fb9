// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/AddressSpace.h"
#include "analysis/Session.h"
#include "report/Record.h"

// The build model of a comparison: one build's records, gathered by structure as its analysis
// tells them.
namespace quillon {

// A named value of a section: a summary line, a setting, a field or the file size. Its identity in
// its section is its category, its block, its name and its ordinal.
struct BuildItem {
  enum class Category { Summary, Setting, Field, FileSize };
  Category category;
  std::string block;  // empty outside blocks
  std::string name;
  std::uint32_t ordinal;  // among the items of its name in its section and block, from 0
  std::string text;       // the value as shown
  std::optional<std::uint32_t> number;
};

// The bytes of a database block (its header, a record), of a dump outside blocks (under the rule
// before it), or of a database whose structure is not read (the whole file).
struct BuildGroup {
  std::string block;       // empty outside blocks
  std::string title;       // of the rule it is dumped under, else the block's name
  std::size_t occurrence;  // among the groups of its block and title
  std::string bytes;
  bool complete = false;  // not cut short by an error
};

// One instruction of a listing: its place, its bytes and the address it names. Its texts are
// made again from these when it is told.
struct BuildInstruction {
  std::uint32_t address;
  std::uint32_t bytes;  // the first byte in the lowest eight bits
  std::int32_t target;  // -1 when no operand names an address
  std::uint8_t size;
  std::uint8_t targetAt, targetSize;  // where the bytes that give the target lie among `bytes`

  std::uint32_t End() const { return address + size; }
};

// A code block: its size and its listing.
struct BuildBlock {
  std::string name;        // COMMON, STATE 00, SECOND, ...
  std::uint32_t size = 0;  // as its size field gives it
  bool complete = false;   // not cut short by an error
  std::vector<BuildInstruction> instructions;

  // The address after the last instruction listed, or 0.
  std::uint32_t End() const { return instructions.empty() ? 0 : instructions.back().End(); }
};

// What a build's report tells of one of its files.
// Its parts in the order the analysis read them; they keep their place as more are added.
struct BuildSection {
  SectionRole role;
  std::string path;       // the file's path as the analysis opened it
  std::string name;       // the file's name without its directory
  bool complete = false;  // not cut short by an error
  std::deque<BuildItem> items;
  std::deque<BuildGroup> groups;
  std::deque<BuildBlock> blocks;
};

// The records of one analysis, gathered by structure.
// A session tells it the records of its analyses (Session::SetRecordListener) with its options
// made by ComparedOptions.
class BuildRecords final : public RecordListener {
 public:
  // The records of analyses by `session`, whose instruction table and labels tell its
  // instructions again.
  explicit BuildRecords(const Session& session) : BuildRecords(session.table, session.labels) {}
  BuildRecords(const InstructionTable& table, const LabelTable& labels)
      : table(table), labels(labels) {}

  void OnSectionStart(const Section& section) override;
  void OnSectionEnd(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;
  bool WantsContent() const override { return true; }
  void OnContent(const Section& section, std::span<const std::uint8_t> bytes) override;

  // The analysis ended with an error: what it did not reach is unknown, not absent.
  bool failed = false;
  // Where its code lies in the watch's address space, load by load.
  AddressSpace space;
  // In the order the analysis read them; a settings file that is missing has none.
  std::vector<BuildSection> sections;
  const InstructionTable& table;
  const LabelTable& labels;

 private:
  void AddItem(const Record& record, BuildItem::Category category, std::string text,
               std::optional<std::uint32_t> number);
  void AddGroup(std::string block, std::string title);

  BuildSection* section_ = nullptr;  // the section being read
  BuildBlock* block_ = nullptr;      // the code block being read
  BuildGroup* group_ = nullptr;      // the group whose bytes are being read
};

// The options of an analysis whose records a comparison gathers: `options` with every code block
// dumped and listed, whatever they show, since a comparison looks at every byte.
Options ComparedOptions(Options options);

}  // namespace quillon
