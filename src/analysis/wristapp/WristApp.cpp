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
  writer.AddLine("");
  writer.AddLine("** Wristapp analysis **");
  writer.AddLine("");
  writer.AddLine(FileNameLine(path));

  const TWristAppInfo info = ReadWristAppInfo(Files(), path);
  writer.AddLine("Name=" + info.Name);
  writer.AddLine("Description=" + info.Description);
  writer.AddLine("Banner line 1=" + info.Line1);
  writer.AddLine("Banner line 2=" + info.Line2);
  writer.AddLine("Version required=" + info.VersionRequired);
  writer.AddLine("Parameter file=" + info.ParFile);
  writer.AddLine("Code file=" + info.CodeFile);
  writer.AddLine("Database file=" + info.DbFile);
  writer.AddLine("Password Support=" + info.PasswordSupport);
  writer.AddLine("Application interface=" + info.AppInterface);
  writer.AddLine("");

  // The load command runs this only for names ending in ".app", so the last four characters are
  // exactly the extension and its dot.
  ReportBuildSettings(*this, path.substr(0, path.size() - 4));
  ReportParameterBlock(*this, directory, info.ParFile);
  ReportCodeFile(*this, directory, info.CodeFile);
  if (!info.DbFile.empty()) ReportDatabaseFile(*this, directory, info.DbFile, dbStructure);
}

}  // namespace quillon
