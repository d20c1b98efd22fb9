// SPDX-License-Identifier: MIT
#include "analysis/wristapp/WristApp.h"

#include "analysis/Descriptor.h"
#include "analysis/wristapp/CodeFile.h"
#include "report/Format.h"

namespace quillon {

namespace {

TWristAppInfo ReadWristAppInfo(const FileSystem& files, const std::string& path) {
  const IniFile ini = IniFile::Read(files, path);
  const auto value = [&ini](const char* key) { return ini.Value("WristApp", key); };
  return TWristAppInfo{value("Name"),
                       value("Description"),
                       value("Line1"),
                       value("Line2"),
                       value("Version Required"),
                       value("PAR"),
                       value("CODE"),
                       value("DB"),
                       value("Password Support"),
                       value("App Interface")};
}

}  // namespace

void Session::AnalyzeWristApp(const std::string& path) {
  const int dbStructure = options.dbTypeIndex + 1;
  const std::string directory = DirectoryOf(path);
  ReportWriter writer = Writer();
  writer.AddBlankLine();
  writer.AddTitle("Wristapp analysis");
  writer.AddBlankLine();
  writer.AddFileName(path);

  const TWristAppInfo info = ReadWristAppInfo(Files(), path);
  writer.AddSummaryLine("Name", info.Name);
  writer.AddSummaryLine("Description", info.Description);
  writer.AddSummaryLine("Banner line 1", info.Line1);
  writer.AddSummaryLine("Banner line 2", info.Line2);
  writer.AddSummaryLine("Version required", info.VersionRequired);
  writer.AddSummaryLine("Parameter file", info.ParFile);
  writer.AddSummaryLine("Code file", info.CodeFile);
  writer.AddSummaryLine("Database file", info.DbFile);
  writer.AddSummaryLine("Password Support", info.PasswordSupport);
  writer.AddSummaryLine("Application interface", info.AppInterface);
  writer.AddBlankLine();

  // The load command runs this only for names ending in ".app", so the last four characters are
  // exactly the extension and its dot.
  ReportBuildSettings(*this, path.substr(0, path.size() - 4));
  ReportParameterBlock(*this, directory, info.ParFile);
  ReportCodeFile(*this, directory, info.CodeFile);
  if (!info.DbFile.empty()) ReportDatabaseFile(*this, directory, info.DbFile, dbStructure);
}

}  // namespace quillon
