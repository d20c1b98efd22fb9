// SPDX-License-Identifier: MIT
#include "analysis/wristapp/WristApp.h"

#include "analysis/Companion.h"
#include "analysis/Descriptor.h"
#include "analysis/wristapp/CodeFile.h"

namespace quillon {

namespace {

// Each row ties a descriptor key to its caption and to the member that holds its value, so a new
// key needs a row here as well as a member.
constexpr DescriptorKey<TWristAppInfo> kKeys[] = {
    {"Name", "Name", &TWristAppInfo::Name},
    {"Description", "Description", &TWristAppInfo::Description},
    {"Line1", "Banner line 1", &TWristAppInfo::Line1},
    {"Line2", "Banner line 2", &TWristAppInfo::Line2},
    {"Version Required", "Version required", &TWristAppInfo::VersionRequired},
    {"PAR", "Parameter file", &TWristAppInfo::ParFile},
    {"CODE", "Code file", &TWristAppInfo::CodeFile},
    {"DB", "Database file", &TWristAppInfo::DbFile},
    {"Password Support", "Password Support", &TWristAppInfo::PasswordSupport},
    {"App Interface", "Application interface", &TWristAppInfo::AppInterface},
};

}  // namespace

void AnalyzeWristApp(Session& session, const std::string& path) {
  // The descriptor comes first because it supplies the file names that the later steps use.
  const TWristAppInfo info =
      ReportDescriptor(session, path, "Wristapp analysis", "WristApp", kKeys);
  const std::string directory = DirectoryOf(path);
  ReportBuildSettings(session, WithoutExtension(path));
  // The parameter step stores the load addresses at which the code file step then places its
  // blocks, so these two calls cannot be swapped.
  ReportParameterBlock(session, directory, info.ParFile);
  ReportCodeFile(session, directory, info.CodeFile);
  if (!info.DbFile.empty())
    ReportDatabaseFile(session, directory, info.DbFile, session.options.dbStructure);
}

std::vector<std::string> WristAppFiles(const FileSystem& files, const std::string& path) {
  std::vector<std::string> read = {path, WithoutExtension(path) + ".scr"};
  const std::optional<IniFile> ini = DescriptorForNames(files, path);
  if (!ini) return read;
  const std::string directory = DirectoryOf(path);
  for (const std::string_view key : {"PAR", "CODE", "DB"}) {
    const std::string name = ini->Value("WristApp", key);
    if (key != "DB" || !name.empty()) read.push_back(CompanionBeside(directory, name));
  }
  return read;
}

}  // namespace quillon
