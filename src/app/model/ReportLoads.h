// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/Session.h"
#include "compare/Compare.h"
#include "report/Record.h"

namespace quillon {

// Where a load's parts lie in the report: each section's and block's lines, each named value's
// line, each code block's dump lines, and the file and offset of every line whose bytes come
// from a file.
struct LoadLines {
  // A dump line of a code block: its report line, the address of its first byte, how many bytes
  // it shows and where their digits begin in the line.
  struct Dump {
    std::uint32_t line;
    std::uint32_t address;
    std::uint8_t count;
    std::uint8_t column;  // byte i's two digits start at column + 3 * i
  };
  struct CodeBlock {
    SectionRole role;
    std::string file;                   // the code file's path as the report names it
    std::string name;                   // COMMON, STATE 00, SECOND, ...
    std::uint32_t load = 0;             // the address of its first code byte
    std::uint64_t fileOffset = 0;       // where its first code byte lies in the file
    std::uint32_t firstLine = 0;        // its first line (the size field)
    std::optional<std::uint32_t> rule;  // its rule line, when its dump is shown
    std::uint32_t endLine = 0;          // one past its last line
    std::vector<Dump> dumps;
    std::string bytes;  // its code, as the code image held it at its end

    // The dump line that shows the byte at `address`, if any.
    const Dump* DumpHolding(std::uint32_t address) const {
      for (const Dump& dump : dumps)
        if (address >= dump.address && address < dump.address + dump.count) return &dump;
      return nullptr;
    }
  };
  // A line whose bytes come from a file: a field or a dump line (its offset and size), or a line
  // of a settings file (its line number).
  struct FileBytes {
    std::uint32_t line;
    std::uint32_t file;    // index into `files`
    std::uint64_t offset;  // or the settings line's number
    std::uint32_t size;    // 0 for a settings line
  };

  std::vector<std::string> files;  // the sections' paths as the report names them
  std::vector<CodeBlock> blocks;   // in report order
  std::vector<FileBytes> bytes;    // in report order
  // The first line of each section, and of each block, by its section's role.
  std::map<SectionRole, std::uint32_t> sections;
  std::map<std::pair<SectionRole, std::string>, std::uint32_t> blockLines;
  // The line of each named value: role, block, name, ordinal.
  std::map<std::tuple<SectionRole, std::string, std::string, std::uint32_t>, std::uint32_t> items;
  // The dump lines of each group of bytes outside code blocks, by role, block and, outside
  // blocks, the title of the rule they are under: each line with the group's byte it begins with.
  struct GroupDump {
    std::uint32_t line;
    std::uint32_t byte;
    std::uint32_t count;
    std::uint32_t column;  // where its first byte's digits begin
  };
  struct Group {
    std::vector<GroupDump> dumps;
    std::string bytes;
  };
  std::map<std::tuple<SectionRole, std::string, std::string>, Group> groups;

  // The code block that holds `line`, if one does.
  const CodeBlock* BlockOfLine(std::size_t line) const;
  // The code block named `name` in the section of `role`.
  const CodeBlock* Block(SectionRole role, const std::string& name) const;
  // The file bytes of `line`, if it has some.
  const FileBytes* BytesOfLine(std::size_t line) const;
};

// One load of the report: its structure as the comparison reads it, and where its parts lie.
struct ReportLoad {
  std::unique_ptr<BuildRecords> build;
  LoadLines lines;
};

// The report's loads as the analyses tell them, each kept whatever the display options show: a
// code block whose listing is not shown is decoded from the session's code image as its block
// ends, for the comparison of the next load of it.
class ReportLoads : public RecordListener {
 public:
  // The session must outlive the loads.
  explicit ReportLoads(const Session& session) : session_(session) {}

  // A descriptor's load begins, and it ended with an error: what it did not reach is unknown.
  void StartLoad();
  void LoadFailed() {
    if (!loads_.empty()) loads_.back().build->failed = true;
  }
  void OnSectionStart(const Section& section) override;
  void OnSectionEnd(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;
  // The bytes of a database whose layout is not read, for the comparison.
  bool WantsContent() const override { return true; }
  void OnContent(const Section& section, std::span<const std::uint8_t> bytes) override;
  void Clear() {
    loads_.clear();
    loadLines_.clear();
  }

  const std::vector<ReportLoad>& Loads() const { return loads_; }
  // The loads, taken out for comparing them with the next ones; none are left.
  std::vector<ReportLoad> Take();

  // The code block that holds `line`, and its load, if one does.
  const LoadLines::CodeBlock* BlockOfLine(std::size_t line) const;
  const LoadLines::FileBytes* BytesOfLine(std::size_t line, const std::string** file) const;

 private:
  const ReportLoad* LoadOfLine(std::size_t line) const;

  const Session& session_;
  std::vector<ReportLoad> loads_;
  std::vector<std::uint32_t> loadLines_;  // the first line of each load
  SectionRole role_ = SectionRole::Descriptor;
  const Section* section_ = nullptr;
  const Block* block_ = nullptr;
  std::string rule_;            // the title of the last rule outside blocks in the section
  bool listed_ = false;         // the code block being read has listing lines
  bool sized_ = false;          // its size field has come
  std::uint32_t codeSize_ = 0;  // its code bytes
};

}  // namespace quillon
