// SPDX-License-Identifier: MIT
#include "report/Format.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

// Checks the exact text of hex and padded numbers, field lines, dump lines and rules against
// literals, mostly where a value outgrows its column and the line has to widen without losing a
// digit.
std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(FormatTest, NumberTexts) {
  EXPECT_EQ(Hex(31, 2), "1F");
  EXPECT_EQ(Hex(0x12345, 4), "12345");
  EXPECT_EQ(Hex(0, 4), "0000");
  EXPECT_EQ(PadNumber(7, 2), "07");
  EXPECT_EQ(PadNumber(123456, 5), "123456");
  EXPECT_EQ(PadNumber(100, 2), "100");
}

TEST(FormatTest, LongNameIsShownWholeAndPushesTheLine) {
  const std::string name(45, 'N');
  EXPECT_EQ(FieldLine(0, name, 1, 2), "0x0000 (00000) : " + name + " =     1 (0x01)");
}

TEST(FormatTest, PositionsAbove0xFFFFWidenTheirColumns) {
  // 65536 needs a fifth hex digit but still fits five decimal ones; 100000 below needs five and
  // six, so both columns grow.
  EXPECT_EQ(FieldLine(0x10000, "X", 1, 2).substr(0, 20), "0x10000 (65536) : " + Blanks(2));
  EXPECT_EQ(DumpLine(100000, "").substr(0, 19), "0x186A0 (100000) : ");
}

TEST(FormatTest, RulesAre64LongAndNumberedOnesGrowWithTheirNumber) {
  const struct {
    Rule rule;
    std::string line;
    std::size_t size;
  } cases[] = {
      {FixedRule("COMMON code block"),
       "-- COMMON code block -------------------------------------------", 64},
      {NumberedRule("STATE ", 7, 2, " code block"),
       "-- STATE 07 code block -----------------------------------------", 64},
      {NumberedRule("STATE ", 100, 2, " code block"),
       "-- STATE 100 code block -----------------------------------------", 65},
      {NumberedRule("Record Data ", 1, 3, ""),
       "-- Record Data 001 ---------------------------------------------", 64},
      {NumberedRule("Record Data ", 1000, 3, ""),
       "-- Record Data 1000 ---------------------------------------------", 65},
  };
  // The dashes are counted for the number's minimum width: STATE 07 has 41 of them and STATE 100
  // has 41 too, which makes 65. The size check measures the expected literal itself.
  for (const auto& c : cases) {
    EXPECT_EQ(RuleLine(c.rule), c.line);
    EXPECT_EQ(c.line.size(), c.size) << c.line;
  }
}

}  // namespace
}  // namespace quillon
