// SPDX-License-Identifier: MIT
#include "analysis/task/TaskCodeFile.h"

#include <iterator>
#include <string_view>

#include "analysis/CodeBlocks.h"
#include "analysis/Companion.h"
#include "report/Format.h"

namespace quillon {

namespace {

struct TaskBlock {
  std::string_view name;
  std::string_view address;
  std::string_view size;
  std::string_view rule;
};

constexpr TaskBlock kBlocks[] = {
    {"SECOND", "SECOND code block address in eeprom", "SECOND code block size",
     "SECOND code block"},
    {"MINUTE", "MINUTE code block address in eeprom", "MINUTE code block size",
     "MINUTE code block"},
    {"HOUR", "HOUR code block address in eeprom", "HOUR code block size", "HOUR code block"},
    {"DAY", "DAY code block address in eeprom", "DAY code block size", "DAY code block"},
};

void ReadTaskCodeFile(Session& session, TFByte& file) {
  ReportWriter writer = session.Writer();
  // The header size and the record count are only shown: the specific header is always the task
  // mask and the four addresses, and there are always four blocks.
  ReadCodeFileHeader(writer, file);
  writer.AddRule(FixedRule(kSpecificHeaderTitle));
  writer.ReadByteField(file, "Periodic task mask");
  for (const TaskBlock& block : kBlocks) {
    // Shown one byte further on than a wristapp's: (stored + 1) modulo 65536, plus the usual 7.
    const std::uint16_t stored = writer.ReadWordField(file, block.address);
    writer.AddAbsoluteAddress(static_cast<std::uint16_t>(stored + 1));
  }
  writer.AddBlankLine();

  // No empty line follows the DAY block: the task's report ends with it.
  for (std::size_t i = 0; i < std::size(kBlocks); ++i) {
    ReadCodeBlock(session, file, kBlocks[i].name, -1, kBlocks[i].size, FixedRule(kBlocks[i].rule),
                  TaskCodeLoadAddress);
    if (i + 1 < std::size(kBlocks)) writer.AddBlankLine();
  }
}

}  // namespace

void ReportTaskCodeFile(Session& session, const std::string& directory,
                        const std::string& codeName) {
  const std::string path = directory + codeName;
  const std::string opened = CompanionBeside(directory, codeName);
  const SectionScope scope(session.structure, SectionRole::TaskCodeFile, path, false, opened);
  ReadCompanion<TFByte>(session, path, opened,
                        [&](TFByte& file) { ReadTaskCodeFile(session, file); });
}

}  // namespace quillon
