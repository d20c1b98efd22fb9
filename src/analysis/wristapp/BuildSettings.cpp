// SPDX-License-Identifier: MIT
#include "analysis/SettingsFile.h"
#include "analysis/wristapp/WristApp.h"

namespace quillon {

namespace {

constexpr std::string_view kFixedLines[] = {
    "Application name",  "Folder name",         "Description",
    "Banner Line 1",     "Banner Line 2",       "Version required",
    "Password Support",  "Database Support",    "PC interface",
    "Header directory",  "Source directory",    "Build directory",
    "Include directory", "Assembler directory", "Numbers of type of source file",
};

SettingsLayout BuildSettingsLayout() {
  SettingsLayout layout{SectionRole::BuildSettings,
                        "No .scr file",
                        kFixedLines,
                        {
                            {"Numbers of parameter file(s)", "Parameter file "},
                            {"Numbers of Header file(s)", "Header file "},
                            {"Numbers of Background handler file(s)", "Background handler file "},
                            {"Numbers of Common file(s)", "Common file file "},
                        }};
  for (int state = 0; state <= 20; ++state) {
    const std::string number = std::to_string(state);
    layout.groups.push_back(
        {"Numbers of State " + number + " file(s)", "State " + number + " file "});
  }
  return layout;
}

}  // namespace

void ReportBuildSettings(Session& session, const std::string& basePath) {
  static const SettingsLayout layout = BuildSettingsLayout();
  ReportSettingsFile(session, basePath + ".scr", layout);
}

}  // namespace quillon
