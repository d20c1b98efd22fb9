// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "FileBytes.h"
#include "MemoryFiles.h"
#include "analysis/Session.h"
#include "analysis/task/PeriodicTask.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {
namespace {

using testing::ErrorOf;
using testing::Lines;
using testing::MemoryFiles;
using testing::TextLines;

// Each test gets a new fixture, and with it an empty file set and report. Within one test the
// report keeps growing across calls until it is cleared.
class PeriodicTaskTest : public ::testing::Test {
 protected:
  MemoryFiles files;
  Session session{files};
};

// Fourteen plain settings and three counts make 17 numbered lines; with two heading lines and a
// closing blank one the report has 20. Setting n therefore stands at report[n + 1], and the line
// after the last count is left alone.
TEST_F(PeriodicTaskTest, SettingsWithCountsZeroGiveSeventeenLines) {
  std::vector<std::string> lines(14, "v");
  lines.insert(lines.end(), {"0", "0", "0", "not read"});
  files.Add("TASK.psc", TextLines(lines, "\n"));
  ReportTaskSettings(session, "TASK");
  const auto report = Lines(session.report);
  ASSERT_EQ(report.size(), 2u + 17 + 1);
  EXPECT_EQ(report[0], "==[FILENAME: TASK.psc]=======");
  EXPECT_EQ(report[2], SettingLine(1, "Application name", "v"));
  EXPECT_EQ(report[7], SettingLine(6, "Allow minute task execution", "v"));
  EXPECT_EQ(report[9], SettingLine(8, "Allow daily task execution", "v"));
  EXPECT_EQ(report[15], SettingLine(14, "Numbers of type of source file", "v"));
  EXPECT_EQ(report[18], SettingLine(17, "Numbers of day task file(s)", "0"));
  EXPECT_EQ(report[19], "");
}

// Items take numbers of their own and push later settings down: the two minute files are 16 and
// 17, so the hour count becomes 18. Its -1 counts as no items, and the next line is read as the
// day count. That makes 14 + 3 + 3 = 20 lines.
TEST_F(PeriodicTaskTest, SettingsGroupsLabelTheirItems) {
  std::vector<std::string> lines(14, "v");
  lines.insert(lines.end(), {"2", "m1", "m2", "-1", "1", "d1"});
  files.Add("TASK.psc", TextLines(lines, "\n"));
  ReportTaskSettings(session, "TASK");
  const auto report = Lines(session.report);
  ASSERT_EQ(report.size(), 2u + 20 + 1);
  EXPECT_EQ(report[17], SettingLine(16, "Minute task file 1", "m1"));
  EXPECT_EQ(report[18], SettingLine(17, "Minute task file 2", "m2"));
  EXPECT_EQ(report[19], SettingLine(18, "Numbers of hour task file(s)", "-1"));
  EXPECT_EQ(report[20], SettingLine(19, "Numbers of day task file(s)", "1"));
  EXPECT_EQ(report[21], SettingLine(20, "Day task file 1", "d1"));
}

// A directory called DIR.psc is treated like a file that does not exist: one message and a blank
// line, without an error.
TEST_F(PeriodicTaskTest, SettingsMissingEmptyOrRunningPastTheEnd) {
  files.AddDirectory("DIR.psc");
  ReportTaskSettings(session, "DIR");
  ReportTaskSettings(session, "NONE");
  EXPECT_EQ(Lines(session.report),
            (std::vector<std::string>{"No .psc file !", "", "No .psc file !", ""}));

  files.Add("EMPTY.psc", "");
  session.report.Clear();
  EXPECT_EQ(ErrorOf([&] { ReportTaskSettings(session, "EMPTY"); }), "\"\" is an invalid integer");
  // The 14 settings read as empty, and the first count's line is reported before its text is
  // converted, so 15 lines precede the error.
  EXPECT_EQ(session.report.LineCount(), 2u + 15);

  std::vector<std::string> lines(14, "v");
  lines.push_back("2147483647");
  files.Add("HUGE.psc", TextLines(lines, "\n"));
  session.report.Clear();
  EXPECT_EQ(ErrorOf([&] { ReportTaskSettings(session, "HUGE"); }),
            "Count 2147483647 runs past the end of the file");
  // The huge count does not lead to an endless report: 1000 item lines follow the 15 settings,
  // then the error ends the step.
  EXPECT_EQ(session.report.LineCount(), 2u + 15 + 1000);
}

TEST_F(PeriodicTaskTest, SummaryLines) {
  files.Add("w/TASK.TSK",
            "[periodic task]\nName=Tick\nDescription=Beeps\nVersion Required=1\n"
            "CODE=TASK.COD\nApp Interface=4\n[Periodic Task]\nName=ignored\n");
  // The message is dropped on purpose of the comparison below, which covers the first 12 lines;
  // TASK.COD is not among the files. The section is found although it is written in lower case,
  // and the second one does not replace Name=Tick.
  ErrorOf([&] { session.Load("w/TASK.TSK"); });
  const auto report = Lines(session.report);
  ASSERT_GE(report.size(), 12u);
  EXPECT_EQ(
      std::vector<std::string>(report.begin(), report.begin() + 12),
      (std::vector<std::string>{"", "** Periodic task analysis **", "",
                                "==[FILENAME: w/TASK.TSK]=======", "Name=Tick", "Description=Beeps",
                                "Version required=1", "Code file=TASK.COD",
                                "Application interface=4", "", "No .psc file !", ""}));
}

}  // namespace
}  // namespace quillon
