// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "analysis/Session.h"

namespace quillon {

// The ten keys of a wristapp descriptor's section "WristApp".
struct TWristAppInfo {
  std::string Name;
  std::string Description;
  std::string Line1;
  std::string Line2;
  std::string VersionRequired;
  std::string ParFile;
  std::string CodeFile;
  std::string DbFile;
  std::string PasswordSupport;
  std::string AppInterface;
};

// The wristapp analysis of the descriptor at `path`: the descriptor's summary, then the file steps
// below in this order; the database step only when the descriptor names a database file, read
// as the options' structure.
void AnalyzeWristApp(Session& session, const std::string& path);
// The files that the analysis of the wristapp at `path` reads, by the names it opens them (see
// FilesOf).
std::vector<std::string> WristAppFiles(const FileSystem& files, const std::string& path);

// The wristapp's file steps, in the order the analysis runs them. `directory` ends with its
// separator; the file names are used as the descriptor gives them.
void ReportBuildSettings(Session& session, const std::string& basePath);
void ReportParameterBlock(Session& session, const std::string& directory,
                          const std::string& parName);
// `dbStructure` is the number of a DatabaseStructure; any other number reads as a structure whose
// layout is not read.
void ReportDatabaseFile(Session& session, const std::string& directory, const std::string& dbName,
                        int dbStructure);

}  // namespace quillon
