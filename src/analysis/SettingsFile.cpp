// SPDX-License-Identifier: MIT
#include "analysis/SettingsFile.h"

#include "io/Error.h"

namespace quillon {

std::optional<SettingsFile> OpenSettingsFile(ReportWriter& writer, const FileSystem& files,
                                             const std::string& path) {
  if (!CompanionExists(files, path)) return std::nullopt;
  SettingsFile file{TextFile(files.Open(path))};
  writer.AddFileHeader(path, file.text.Size());
  return file;
}

void ReadCountedGroup(ReportWriter& writer, SettingsFile& file, std::string_view countLabel,
                      std::string_view itemPrefix) {
  constexpr int kMaxItemsPastEnd = 1000;
  const std::int32_t count = writer.ReadSettingCount(file.text, file.lineNumber, countLabel);
  int pastEnd = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    if (file.text.AtEnd()) ++pastEnd;
    writer.ReadSettingLine(file.text, file.lineNumber, std::string(itemPrefix) + std::to_string(i));
    if (pastEnd == kMaxItemsPastEnd && i < count) {
      throw Error("Count " + std::to_string(count) + " runs past the end of the file");
    }
  }
}

}  // namespace quillon
