// SPDX-License-Identifier: MIT
#include "analysis/SettingsFile.h"
#include "analysis/wristapp/WristApp.h"

namespace quillon {

void ReportBuildSettings(Session& session, const std::string& basePath) {
  static constexpr const char* kFixedLines[] = {
      "Application name",  "Folder name",         "Description",
      "Banner Line 1",     "Banner Line 2",       "Version required",
      "Password Support",  "Database Support",    "PC interface",
      "Header directory",  "Source directory",    "Build directory",
      "Include directory", "Assembler directory", "Numbers of type of source file",
  };
  ReportWriter writer = session.Writer();
  std::optional<SettingsFile> file = OpenSettingsFile(writer, session.Files(), basePath + ".scr");
  if (!file) {
    writer.AddLine("No .scr file");
  } else {
    for (const char* label : kFixedLines)
      writer.ReadSettingLine(file->text, file->lineNumber, label);
    ReadCountedGroup(writer, *file, "Numbers of parameter file(s)", "Parameter file ");
    ReadCountedGroup(writer, *file, "Numbers of Header file(s)", "Header file ");
    ReadCountedGroup(writer, *file, "Numbers of Background handler file(s)",
                     "Background handler file ");
    ReadCountedGroup(writer, *file, "Numbers of Common file(s)", "Common file file ");
    for (int state = 0; state <= 20; ++state) {
      const std::string number = std::to_string(state);
      ReadCountedGroup(writer, *file, "Numbers of State " + number + " file(s)",
                       "State " + number + " file ");
    }
  }
  writer.AddBlankLine();
}

}  // namespace quillon
