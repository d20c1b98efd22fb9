// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AddressSpace.h"
#include "analysis/Session.h"
#include "report/Record.h"

// Two builds of a watch program compared by the structure of their reports rather than by text:
// values by name, code as instruction sequences, database records by number.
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

// A code block: its size field and its listing.
struct BuildBlock {
  std::string name;  // COMMON, STATE 00, SECOND, ...
  std::uint32_t size = 0;
  bool complete = false;  // not cut short by an error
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
class BuildRecords final : public RecordListener {
 public:
  // Listens to the next analyses of `session`, whose instruction table and labels tell its
  // instructions again. Code blocks are dumped and listed whatever the session's options showed:
  // a comparison looks at every byte.
  explicit BuildRecords(Session& session);
  // Listens to analyses that another listener passes on, with listings of every code block, whose
  // instruction table, labels and files these are; the session's options stay as they are.
  BuildRecords(const InstructionTable& table, const LabelTable& labels, const FileSystem& files);

  void OnSectionStart(const Section& section) override;
  void OnSectionEnd(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;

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

  const FileSystem& files_;
  BuildSection* section_ = nullptr;  // the section being read
  BuildBlock* block_ = nullptr;      // the code block being read
  BuildGroup* group_ = nullptr;      // the group whose bytes are being read
};

// An instruction as a listing shows it, in the labels of its build.
struct InstructionSide {
  std::uint32_t address;
  std::string label;
  std::string_view mnemonic;
  std::string operands;
  std::string bytes;  // hex digits
};

// One difference between the old and the new build.
struct Difference {
  enum class Change { Changed, Inserted, Removed };  // inserted: only in the new build
  enum class Item { Section, Summary, Setting, Field, FileSize, Record, Block, Instruction };
  Change change;
  Item item;
  SectionRole role;     // of the file it is in
  std::string section;  // the file's name
  std::string block;    // the block it is in, or the block itself
  std::string name;     // Summary, Setting, Field, FileSize: its name; Record: its rule's title
  std::optional<std::uint32_t> ordinal;  // Summary, Setting, Field: among equal names in its block
  // As shown; Section: the file's path; Record: the bytes as hex digits.
  std::optional<std::string> oldValue, newValue;
  std::optional<std::uint32_t> oldNumber, newNumber;  // Field, FileSize; Block: the size
  std::optional<std::size_t> byte;  // Record: where the bytes told start in it, when not at 0
  std::optional<InstructionSide> oldInstruction, newInstruction;
  std::uint32_t oldAddress = 0, newAddress = 0;  // Instruction: where it is or would be
  // Block: the instructions inserted, removed and changed.
  std::size_t inserted = 0, removed = 0, changed = 0;
  std::string text;  // the line that tells it, in UTF-8
};

// The name of a change and of an item, as machine-readable output spells them.
std::string_view ChangeName(Difference::Change change);
std::string_view ItemName(Difference::Item item);

// The steps that the instruction diff of one pair of code blocks may take: some milliseconds.
// Two unrelated blocks of the largest size need far more for a shortest script and are given a
// longer one instead.
inline constexpr std::uint64_t kBlockDiffWork = 1'000'000;

// What differs between `before` and `after`, file by file in report order, files paired by their
// role. The instruction
// diff of each pair of blocks takes at most `blockWork` steps, so that unrelated builds compare
// in bounded time. Each difference is handed to `tell` as it is found, so that a comparison of
// unrelated builds does not hold all of them.
void CompareBuilds(const BuildRecords& before, const BuildRecords& after,
                   const std::function<void(const Difference&)>& tell,
                   std::uint64_t blockWork = kBlockDiffWork);

}  // namespace quillon
