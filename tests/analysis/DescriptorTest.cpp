// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "MemoryFiles.h"
#include "analysis/Descriptor.h"
#include "analysis/DescriptorKinds.h"
#include "analysis/Session.h"
#include "analysis/task/PeriodicTask.h"
#include "analysis/wristapp/WristApp.h"

namespace quillon {
namespace {

// Parses the text through an in-memory file that is gone once this returns, so the result must not
// depend on the file system it was read from.
IniFile Ini(std::string text) {
  testing::MemoryFiles files;
  files.Add("d.app", std::move(text));
  return IniFile::Read(files, "d.app");
}

TEST(IniFileTest, ReadsByItsRules) {
  // Line ends are mixed on purpose: CRLF, LF and, after the comment line, a lone CR. If that CR
  // did not end the line, the quoted Description would be swallowed by the comment.
  const IniFile ini =
      Ini("Name=outside any section\r\n"
          "  [wristapp]  \r\n"
          "name = Two words  \n"
          "; Description=commented out\r"
          "Description=\"quoted value\"\n"
          "Line1\n"
          "Line2==starts with equals\n"
          "\tPAR\t=\tA.PAR\t\n"
          "Closed=abc\"\n"
          "Opened=\"abc\n"
          "Spaced= \" inside \" \n"
          "Name=second key of the same name\n"
          "[Other]\n"
          "CODE=other section\n"
          "[WRISTAPP]\n"
          "CODE=later section of the same name\n");
  // The first of two equal keys wins, and the Name before any section is not found. The section
  // matches despite its case and the blanks around its brackets.
  EXPECT_EQ(ini.Value("WristApp", "Name"), "Two words");
  EXPECT_EQ(ini.Value("WristApp", "Description"), "quoted value");
  EXPECT_EQ(ini.Value("WristApp", "Line1"), "");
  // The line splits at its first "=", so the second one belongs to the value.
  EXPECT_EQ(ini.Value("WristApp", "Line2"), "=starts with equals");
  EXPECT_EQ(ini.Value("WristApp", "PAR"), "A.PAR");
  // Only a value quoted at both ends loses its quotes; what lies inside them stays as it is.
  EXPECT_EQ(ini.Value("WristApp", "Closed"), "abc\"");
  EXPECT_EQ(ini.Value("WristApp", "Opened"), "\"abc");
  // Blanks are trimmed before the quotes come off; those inside the quotes survive.
  EXPECT_EQ(ini.Value("WristApp", "Spaced"), " inside ");
  // A repeated section is not merged into the first: CODE stands only in the later one, so it
  // reads as absent.
  EXPECT_EQ(ini.Value("WristApp", "CODE"), "");
  EXPECT_EQ(ini.Value("Other", "code"), "other section");
  EXPECT_EQ(ini.Value("Missing", "Name"), "");
}

TEST(IniFileTest, MissingOrEmptyFileReadsAsEmpty) {
  testing::MemoryFiles files;
  EXPECT_EQ(IniFile::Read(files, "none.app").Value("WristApp", "Name"), "");
  EXPECT_EQ(Ini("").Value("WristApp", "Name"), "");
  EXPECT_EQ(Ini("[WristApp]\nName=\"\"\n").Value("WristApp", "Name"), "");
  // A lone quote is both first and last character, yet does not count as a pair.
  EXPECT_EQ(Ini("[WristApp]\nName=\"\n").Value("WristApp", "Name"), "\"");
}

TEST(IniFileTest, OnlyAMissingFileReadsAsEmpty) {
  // One that is there but cannot be read fails with its message, as does one over 16 MiB (a
  // device that never ends, say), however its lines run.
  testing::MemoryFiles files;
  files.FailOpen("loop.app", "Too many levels of symbolic links");
  files.Add("big.app", std::string(16u << 20, '\n') + "x");
  // The section line takes 11 bytes and "Name=fits" 9, so 16 MiB - 20 blanks make the file exactly
  // 16 MiB, the largest size accepted.
  files.Add("just.app", "[WristApp]\nName=fits" + std::string((16u << 20) - 20, ' '));
  EXPECT_EQ(testing::ErrorOf([&] { IniFile::Read(files, "loop.app"); }),
            "Too many levels of symbolic links");
  EXPECT_EQ(testing::ErrorOf([&] { IniFile::Read(files, "big.app"); }), "File too large");
  EXPECT_EQ(IniFile::Read(files, "just.app").Value("WristApp", "Name"), "fits");
}

TEST(DescriptorPathTest, DirectoryAndExtension) {
  struct Case {
    const char* path;
    const char* directory;
    const char* extension;
    Analysis analysis;
  };
  // A drive colon ends a directory as a slash does, and a dot in a folder name starts no
  // extension. Byte E1 is "a" (61) with the top bit set, so a comparison that dropped that bit
  // would wrongly take the last path for an .app.
  const Case cases[] = {
      {"/w/TIMER.APP", "/w/", ".APP", AnalyzeWristApp},
      {"C:\\w\\t.App", "C:\\w\\", ".App", AnalyzeWristApp},
      {"C:t.aPp", "C:", ".aPp", AnalyzeWristApp},
      {"task.TSK", "", ".TSK", AnalyzePeriodicTask},
      {"/w/watch.app.bak", "/w/", ".bak", nullptr},
      {"/w/release.2/watch", "/w/release.2/", "", nullptr},
      {"/w/noext", "/w/", "", nullptr},
      {"/w/x.\xE1pp", "/w/", ".\xE1pp", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    // The split must lose nothing: stem and extension rejoin to the path, letter case included.
    EXPECT_EQ(WithoutExtension(c.path) + c.extension, c.path);
    EXPECT_EQ(AnalysisFor(c.path), c.analysis) << c.path;
  }
}

}  // namespace
}  // namespace quillon
