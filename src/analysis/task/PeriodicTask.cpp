// SPDX-License-Identifier: MIT
#include "analysis/task/PeriodicTask.h"

#include "analysis/Descriptor.h"
#include "analysis/SettingsFile.h"
#include "analysis/task/TaskCodeFile.h"
#include "report/Format.h"

namespace quillon {

void ReportTaskSettings(Session& session, const std::string& basePath) {
  static constexpr std::string_view kFixedLines[] = {
      "Application name",
      "Folder name",
      "Description",
      "Version required",
      "PC interface",
      "Allow minute task execution",
      "Allow hour task execution",
      "Allow daily task execution",
      "Header directory",
      "Source directory",
      "Build directory",
      "Include directory",
      "Assembler directory",
      "Numbers of type of source file",
  };
  static const SettingsLayout layout{"No .psc file !",
                                     kFixedLines,
                                     {
                                         {"Numbers of minute task file(s)", "Minute task file "},
                                         {"Numbers of hour task file(s)", "Hour task file "},
                                         {"Numbers of day task file(s)", "Day task file "},
                                     }};
  ReportSettingsFile(session, basePath + ".psc", layout);
}

void Session::AnalyzePeriodicTask(const std::string& path) {
  ReportWriter writer = Writer();
  writer.AddBlankLine();
  writer.AddTitle("Periodic task analysis");
  writer.AddBlankLine();
  writer.AddFileName(path);

  const IniFile ini = IniFile::Read(Files(), path);
  const auto value = [&ini](const char* key) { return ini.Value("Periodic Task", key); };
  const TPeriodicTaskInfo info{value("Name"), value("Description"), value("Version Required"),
                               value("CODE"), value("App Interface")};
  writer.AddSummaryLine("Name", info.Name);
  writer.AddSummaryLine("Description", info.Description);
  writer.AddSummaryLine("Version required", info.VersionRequired);
  writer.AddSummaryLine("Code file", info.CodeFile);
  writer.AddSummaryLine("Application interface", info.AppInterface);
  writer.AddBlankLine();

  const std::string directory = DirectoryOf(path);
  // The load command runs this only for names ending in ".tsk": the last four characters are
  // exactly the extension and its dot.
  ReportTaskSettings(*this, path.substr(0, path.size() - 4));
  ReportTaskCodeFile(*this, directory, info.CodeFile);
}

}  // namespace quillon
