// SPDX-License-Identifier: MIT
#include "report/Report.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

TEST(ReportTest, KeepsExactBytesAndJoinsWithTheGivenLineEnd) {
  Report report;
  report.Append(std::string("a\xE9\0b", 4));
  report.Append("");
  report.Append("c");
  EXPECT_EQ(report.Text("\r\n"), std::string("a\xE9\0b\r\n\r\nc\r\n", 11));
  EXPECT_EQ(report.Text("\n", 2), "c\n");
  report.Clear();
  EXPECT_EQ(report.Text("\r\n"), "");
}

TEST(ReportTest, LinesStayIntactAcrossBlocks) {
  // Three megabytes of lines fill several storage blocks; a line longer than a block gets one of
  // its own.
  Report report;
  const std::string longLine(3u << 20, 'L');
  for (int i = 0; i < 40000; ++i) report.Append(std::to_string(i) + std::string(60, '.'));
  report.Append(longLine);
  report.Append("last");
  ASSERT_EQ(report.LineCount(), 40002u);
  EXPECT_EQ(report.Line(0), "0" + std::string(60, '.'));
  EXPECT_EQ(report.Line(39999), "39999" + std::string(60, '.'));
  EXPECT_EQ(report.Line(40000), longLine);
  EXPECT_EQ(report.Line(40001), "last");
  EXPECT_EQ(report.Text("\n", 40001), "last\n");
}

}  // namespace
}  // namespace quillon
