// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Session.h"

namespace quillon {

// A counted group of a settings file: a count line, then one line per counted item, each labelled
// `itemPrefix` + its number from 1.
struct CountedGroup {
  std::string countLabel;
  std::string itemPrefix;
};

// The lines of one kind of settings file (.scr, .psc), in the order they stand in it.
struct SettingsLayout {
  SectionRole role;          // BuildSettings or TaskSettings
  std::string_view missing;  // the line shown when there is no such file
  std::span<const std::string_view> fixedLines;
  std::vector<CountedGroup> groups;
};

// The settings file step of both descriptors: reports the settings file at `path` line by line,
// numbered from 1, as `layout` labels its lines; a missing file (no regular file of that name)
// is reported with `layout.missing` alone. The section ends with an empty line either way.
//
// Items of a group that lie past the end of the file are reported with empty values, but after
// 1,000 of them with more still to come the group ends with "Count N runs past the end of the
// file", so a huge count cannot make the report grow without end.
void ReportSettingsFile(Session& session, const std::string& path, const SettingsLayout& layout);

}  // namespace quillon
