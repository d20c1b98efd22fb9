// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "analysis/Session.h"

namespace quillon {

// The five keys of a periodic task descriptor's section "Periodic Task".
struct TPeriodicTaskInfo {
  std::string Name;
  std::string Description;
  std::string VersionRequired;
  std::string CodeFile;
  std::string AppInterface;
};

// The periodic task analysis of the descriptor at `path`: the descriptor's summary, the settings
// file step and the code file step.
void AnalyzePeriodicTask(Session& session, const std::string& path);
// The files that the analysis of the task at `path` reads, by the names it opens them (see
// FilesOf).
std::vector<std::string> PeriodicTaskFiles(const FileSystem& files, const std::string& path);

// The task's settings file step: `basePath` + ".psc", or "No .psc file !" when there is none.
void ReportTaskSettings(Session& session, const std::string& basePath);

}  // namespace quillon
