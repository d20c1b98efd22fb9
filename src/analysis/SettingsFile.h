// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/FileAccess.h"
#include "report/ReportWriter.h"

namespace quillon {

// A settings file beside a descriptor, opened for its section: the name line and size line are
// appended, and the line counter starts at 1. Used by the .scr and .psc sections alike.
struct SettingsFile {
  TextFile text;
  std::int32_t lineNumber = 1;
};

// Opens the settings file at `path` and appends its name and size lines; nothing is opened or
// appended when no regular file of that name exists.
std::optional<SettingsFile> OpenSettingsFile(ReportWriter& writer, const FileSystem& files,
                                             const std::string& path);

// Reads one counted group: the count line under `countLabel`, then one item line per counted item
// under `itemPrefix` + its number. Items that lie past the end of the file are reported with empty
// values, but after 1,000 of them with more still to come the group ends with
// "Count N runs past the end of the file", so a huge count cannot make the report grow without end.
void ReadCountedGroup(ReportWriter& writer, SettingsFile& file, std::string_view countLabel,
                      std::string_view itemPrefix);

}  // namespace quillon
