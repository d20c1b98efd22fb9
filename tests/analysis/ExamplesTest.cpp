// SPDX-License-Identifier: MIT
// The bundled examples under examples/ are made by quillon-make-examples from its readable
// source. The committed files must be exactly what it writes, so that source and data never drift
// apart, and they must make a clean report.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Child.h"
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

TEST(ExamplesTest, GeneratorWritesExactlyTheCommittedFiles) {
  TempDir dir;
  const fs::path out = dir.Path("examples");
  const testing::ChildResult run =
      testing::RunProgram(dir / "", {QUILLON_MAKE_EXAMPLES_EXE, testing::TextOf(out)});
  ASSERT_EQ(run.status, 0) << run.err;

  std::set<std::string> committed;
  for (const std::string folder :
       {"wristapp", "wristapp-nop", "task", "wristapp-laps", "task-chime", "broken"})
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
  const testing::ChildResult run = testing::RunProgram(
      dir / "", {QUILLON_REPORT_EXE, "--labels", (kExamples / "labels.cfg").string(), "--output",
                 report, (kExamples / "wristapp" / "WATCH.app").string(),
                 (kExamples / "task" / "TICK.tsk").string()});
  ASSERT_EQ(run.status, 0) << run.err;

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

// The whole report of both examples, run as the README runs it (in a copy of the examples, in a
// folder whose name is not ASCII), against the reviewed report kept in tests/golden: any change to
// a line of any section shows up here.
TEST(ExamplesTest, ReportMatchesTheReviewedOne) {
  TempDir dir;
  const std::string folder =
      "T\xC3\xA9l\xC3\xA9"
      "chargements";
  fs::copy(kExamples, dir.Path(folder), fs::copy_options::recursive);
  const testing::ChildResult run = testing::RunProgram(
      dir / folder, {QUILLON_REPORT_EXE, "wristapp/WATCH.app", "task/TICK.tsk"});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path golden = fs::path(QUILLON_SOURCE_DIR) / "tests" / "golden" / "examples-report.txt";
  EXPECT_TRUE(run.out == TempDir::Read(golden.string()))
      << "the report differs from " << golden << "; diff them, and if the change is right, "
      << "write the new report there";
}

}  // namespace
}  // namespace quillon
