// SPDX-License-Identifier: MIT
// The bundled examples under examples/ are made by quillon-make-examples from its readable
// source. The committed files must be exactly what it writes, so that source and data never drift
// apart, and they must make a clean report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "TempDir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

// The regular files below dir, as paths relative to it with "/" separators.
std::set<std::string> FilesBelow(const fs::path& dir) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files.insert(entry.path().lexically_relative(dir).generic_string());
  return files;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

TEST(ExamplesTest, GeneratorWritesExactlyTheCommittedFiles) {
  TempDir dir;
  const fs::path out = dir / "examples";
  const std::string command = Quoted(QUILLON_MAKE_EXAMPLES_EXE) + " " + Quoted(out.string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> committed;
  for (const std::string folder : {"wristapp", "wristapp-nop", "task"})
    for (const std::string& file : FilesBelow(kExamples / folder))
      committed.insert(folder + "/" + file);
  if (fs::exists(kExamples / "labels.cfg")) committed.insert("labels.cfg");

  const std::set<std::string> generated = FilesBelow(out);
  EXPECT_TRUE(generated.count("labels.cfg") == 1 && generated.count("wristapp/WATCH.app") == 1 &&
              generated.count("task/TICK.tsk") == 1);
  EXPECT_EQ(generated, committed);
  for (const std::string& file : generated)
    EXPECT_TRUE(TempDir::Read((out / file).string()) == TempDir::Read((kExamples / file).string()))
        << "examples/" << file << " differs from what quillon-make-examples writes";
}

// Both examples are analysed without an error, every block is listed from its labelled entry
// point, and no listing line holds an opcode that is no instruction.
TEST(ExamplesTest, ExamplesReportCleanly) {
  TempDir dir;
  const std::string report = dir / "report.txt";
  const std::string command = Quoted(QUILLON_REPORT_EXE) + " --labels " +
                              Quoted((kExamples / "labels.cfg").string()) + " --output " +
                              Quoted(report) + " " +
                              Quoted((kExamples / "wristapp" / "WATCH.app").string()) + " " +
                              Quoted((kExamples / "task" / "TICK.tsk").string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::istringstream lines(TempDir::Read(report));
  std::map<std::string, int> entries;
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.find(" BAD "), std::string::npos) << line;
    for (const std::string entry : {"Background:1000 ", "StateEntry:1400 ", "TaskEntry:F31A "})
      if (line.rfind(entry, 0) == 0) ++entries[entry];
  }
  const std::map<std::string, int> expected = {
      {"Background:1000 ", 1}, {"StateEntry:1400 ", 2}, {"TaskEntry:F31A ", 4}};
  EXPECT_EQ(entries, expected);
}

// The whole report of both examples, run as the README runs it, against the reviewed report kept
// in tests/golden: any change to a line of any section shows up here.
TEST(ExamplesTest, ReportMatchesTheReviewedOne) {
  TempDir dir;
  const std::string report = dir / "report.txt";
  const std::string command = "cd " + Quoted(kExamples.string()) + " && " +
                              Quoted(QUILLON_REPORT_EXE) + " wristapp/WATCH.app task/TICK.tsk >" +
                              Quoted(report);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path golden = fs::path(QUILLON_SOURCE_DIR) / "tests" / "golden" / "examples-report.txt";
  EXPECT_TRUE(TempDir::Read(report) == TempDir::Read(golden.string()))
      << "the report differs from " << golden << "; diff them, and if the change is right, "
      << "write the new report there";
}

}  // namespace
}  // namespace quillon
