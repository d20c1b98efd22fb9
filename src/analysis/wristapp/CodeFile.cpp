// SPDX-License-Identifier: MIT
#include "analysis/wristapp/CodeFile.h"

#include "analysis/CodeBlocks.h"
#include "analysis/Companion.h"
#include "report/Format.h"

namespace quillon {

namespace {

void ReadCodeFile(Session& session, TFByte& file) {
  ReportWriter writer = session.Writer();
  // The records are the COMMON block and one block per state.
  const auto [headerSize, records] = ReadCodeFileHeader(writer, file);
  if (headerSize > 2) {
    const auto specific = static_cast<std::uint16_t>(headerSize - 2);
    if (session.options.displayCodeBlock) {
      writer.AddRule(FixedRule(kSpecificHeaderTitle));
      writer.DumpBytes(file, -1, specific);
    } else {
      writer.LoadBytes(file, -1, specific);
    }
  }

  // The address table is only shown: the records follow it directly.
  writer.AddAbsoluteAddress(writer.ReadWordField(file, "COMMON code block address in eeprom"));
  for (unsigned state = 0; state + 2 <= records; ++state) {
    writer.AddAbsoluteAddress(writer.ReadWordField(
        file, "STATE " + std::to_string(state) + " code block address in eeprom"));
  }
  writer.AddBlankLine();

  ReadCodeBlock(session, file, "COMMON", -1, "COMMON code block size",
                FixedRule("COMMON code block"), session.BackgroundAddress);
  // Every state runs at the same address, each overlaying the one before; each is listed right
  // after it is loaded, so each listing shows its own code.
  for (unsigned state = 0; state + 2 <= records; ++state) {
    writer.AddBlankLine();
    const auto number = static_cast<std::int32_t>(state);
    ReadCodeBlock(session, file, "STATE " + PadNumber(number, 2), number,
                  "STATE " + std::to_string(state) + " code block size",
                  NumberedRule("STATE ", number, 2, " code block"), session.StateManagerAddress);
  }
  writer.AddBlankLine();
}

}  // namespace

void ReportCodeFile(Session& session, const std::string& directory, const std::string& codeName) {
  const std::string path = directory + codeName;
  const std::string opened = CompanionBeside(directory, codeName);
  const SectionScope scope(session.structure, SectionRole::CodeFile, path, false, opened);
  ReadCompanion<TFByte>(session, path, opened, [&](TFByte& file) { ReadCodeFile(session, file); });
}

}  // namespace quillon
