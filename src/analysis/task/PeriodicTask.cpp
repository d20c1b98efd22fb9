// SPDX-License-Identifier: MIT
#include "analysis/task/PeriodicTask.h"

#include "analysis/Companion.h"
#include "analysis/Descriptor.h"
#include "analysis/SettingsFile.h"
#include "analysis/task/TaskCodeFile.h"

namespace quillon {

namespace {

// Runs the periodic task analysis by handing the shared report steps the task's own tables and
// file names. The descriptor has to be read first, because its CODE value names the code file that
// the last step opens. The settings file needs no key: it has the descriptor's path with the
// extension replaced by ".psc".
constexpr DescriptorKey<TPeriodicTaskInfo> kKeys[] = {
    {"Name", "Name", &TPeriodicTaskInfo::Name},
    {"Description", "Description", &TPeriodicTaskInfo::Description},
    {"Version Required", "Version required", &TPeriodicTaskInfo::VersionRequired},
    {"CODE", "Code file", &TPeriodicTaskInfo::CodeFile},
    {"App Interface", "Application interface", &TPeriodicTaskInfo::AppInterface},
};

}  // namespace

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
  // Built on the first call and used again by later ones. kFixedLines is static as well, so a view
  // of it in the layout stays valid.
  static const SettingsLayout layout{SectionRole::TaskSettings,
                                     "No .psc file !",
                                     kFixedLines,
                                     {
                                         {"Numbers of minute task file(s)", "Minute task file "},
                                         {"Numbers of hour task file(s)", "Hour task file "},
                                         {"Numbers of day task file(s)", "Day task file "},
                                     }};
  ReportSettingsFile(session, basePath + ".psc", layout);
}

void AnalyzePeriodicTask(Session& session, const std::string& path) {
  const TPeriodicTaskInfo info =
      ReportDescriptor(session, path, "Periodic task analysis", "Periodic Task", kKeys);
  ReportTaskSettings(session, WithoutExtension(path));
  ReportTaskCodeFile(session, DirectoryOf(path), info.CodeFile);
}

// Repeats the path choices of AnalyzePeriodicTask, so a change to the files opened there must be
// made here too. The names are listed without checking that the files exist, and without a
// descriptor to read the list ends after two.
std::vector<std::string> PeriodicTaskFiles(const FileSystem& files, const std::string& path) {
  std::vector<std::string> read = {path, WithoutExtension(path) + ".psc"};
  if (const std::optional<IniFile> ini = DescriptorForNames(files, path))
    read.push_back(CompanionBeside(DirectoryOf(path), ini->Value("Periodic Task", "CODE")));
  return read;
}

}  // namespace quillon
