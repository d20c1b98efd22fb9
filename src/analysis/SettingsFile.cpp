// SPDX-License-Identifier: MIT
#include "analysis/SettingsFile.h"

#include "analysis/Companion.h"
#include "io/Error.h"

namespace quillon {

namespace {

// `lineNumber` is the caller's own counter, so numbering runs on from one group to the next. A
// count of zero or less reads no items.
void ReadCountedGroup(ReportWriter& writer, TextFile& file, std::int32_t& lineNumber,
                      const CountedGroup& group) {
  constexpr int kMaxItemsPastEnd = 1000;
  const std::int32_t count = writer.ReadSettingCount(file, lineNumber, group.countLabel);
  int pastEnd = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    // Tested before the read, so the item about to be reported counts as past the end.
    if (file.AtEnd()) ++pastEnd;
    writer.ReadSettingLine(file, lineNumber, group.itemPrefix + std::to_string(i));
    // With the file ending right after the count line, a count of 1000 completes, while 1001
    // throws once item 1000 has been reported.
    if (pastEnd == kMaxItemsPastEnd && i < count) {
      throw Error("Count " + std::to_string(count) + " runs past the end of the file");
    }
  }
}

}  // namespace

void ReportSettingsFile(Session& session, const std::string& path, const SettingsLayout& layout) {
  const bool exists = CompanionExists(session.Files(), path);
  // Lives until the function returns, so the closing blank line is still added inside the section.
  const SectionScope scope(session.structure, layout.role, path, !exists);
  ReportWriter writer = session.Writer();
  if (!exists) {
    writer.AddLine(layout.missing);
  } else {
    ReadCompanion<TextFile>(session, path, path, [&](TextFile& file) {
      std::int32_t lineNumber = 1;
      for (const std::string_view label : layout.fixedLines)
        writer.ReadSettingLine(file, lineNumber, label);
      for (const CountedGroup& group : layout.groups)
        ReadCountedGroup(writer, file, lineNumber, group);
    });
  }
  writer.AddBlankLine();
}

}  // namespace quillon
