// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "MemoryFiles.h"
#include "analysis/Labels.h"
#include "io/Error.h"

namespace quillon {
namespace {

TEST(LabelTableTest, LineRules) {
  struct Case {
    const char* line;
    int address;  // -1: no entry
    const char* label;
  };
  // The rows fit a value of at most five characters, taken from just after the first equals sign.
  // 00F31A is cut to 00F31 and gives 0F31H, and the comment after 0F31A is never looked at, while
  // after F31A the fifth character is a space and the line is refused. Five digits pass only while
  // the value fits 16 bits: 0FFFF does, 10000 does not.
  const Case cases[] = {
      {"MAIN=F31A", 0xF31A, "MAIN"},
      {"MAIN=f31a", 0xF31A, "MAIN"},
      {"  Tick handler =0F31A", 0xF31A, "Tick handler"},
      {"\tX\x01=1", 1, "X"},
      {"MAIN = F31A", -1, ""},
      {"MAIN=F31A ;comment", -1, ""},
      {"MAIN=0F31A;comment", 0xF31A, "MAIN"},
      {"MAIN=10000", -1, ""},
      {"MAIN=FFFFF", -1, ""},
      {"MAIN=0FFFF", 0xFFFF, "MAIN"},
      {"MAIN=0", 0, "MAIN"},
      {"MAIN=00F31A", 0x0F31, "MAIN"},
      {"MAIN=", -1, ""},
      {"MAIN", -1, ""},
      {"1000", -1, ""},
      {"0F31A", -1, ""},
      {"A=B=C", -1, ""},
      {";note=1234", 0x1234, ";note"},
      {"=12", 0x12, ""},
      {"M=+12", -1, ""},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    LabelTable labels;
    // For "=12" this result alone tells an accepted line with an empty label from a refused one,
    // since Lookup gives an empty string for both.
    EXPECT_EQ(labels.ReadEntry(c.line), c.address >= 0) << c.line;
    // The whole table is searched, so a label stored at a wrong address fails too; -1 matches no
    // address, so a refused line must leave every label empty.
    for (std::int32_t address = 0; address < CodeImage::kSize; ++address) {
      const std::string& label = labels.Lookup(static_cast<std::uint16_t>(address));
      EXPECT_EQ(label, address == c.address ? c.label : "") << c.line << " at " << address;
    }
  }
}

TEST(LabelTableTest, LoadLabelsLaterLinesWin) {
  testing::MemoryFiles files;
  // The empty label in "=123A" takes LOOP away again, and the last line counts although no line
  // end follows it.
  files.Add("labels.cfg", "MAIN=F31A\r\nSTART=F31A\nLOOP=123A\r=123A\nEND=FFFF");
  LabelTable labels;
  LoadLabels(labels, files, "labels.cfg");
  EXPECT_EQ(labels.Lookup(0xF31A), "START");
  EXPECT_EQ(labels.Lookup(0x123A), "");
  EXPECT_EQ(labels.Lookup(0xFFFF), "END");
}

TEST(LabelTableTest, UnopenableFileLeavesTheTableEmpty) {
  testing::MemoryFiles files;
  files.AddDirectory("dir");
  for (const char* path : {"labels.cfg", "dir"}) {
    LabelTable labels;
    EXPECT_EQ(testing::ErrorOf([&] { LoadLabels(labels, files, path); }),
              "Unable to open file \"" + std::string(path) + "\"");
  }
  files.Add("empty.cfg", "");
  LabelTable labels;
  LoadLabels(labels, files, "empty.cfg");
  EXPECT_EQ(labels.Lookup(0), "");
}

// Lines are parsed as they are read, yet a file that fails part way leaves the table as it was,
// and a later file adds to it.
TEST(LabelTableTest, FileThatFailsPartWayLeavesTheTableAsItWas) {
  testing::MemoryFiles files;
  files.Add("first.cfg", "OLD=0001\nKEEP=0002\n");
  std::string large = "NEW=0001\nMORE=0003\n";
  // Both entries stand ahead of the padding, so they have been read by the time the load fails.
  large.resize(std::size_t{17} << 20, ';');
  files.Add("large.cfg", large);
  LabelTable labels;
  LoadLabels(labels, files, "first.cfg");
  EXPECT_EQ(testing::ErrorOf([&] { LoadLabels(labels, files, "large.cfg"); }),
            "Unable to open file \"large.cfg\"");
  EXPECT_EQ(labels.Lookup(1), "OLD");
  EXPECT_EQ(labels.Lookup(3), "");
  files.Add("second.cfg", "NEW=0001\n");
  LoadLabels(labels, files, "second.cfg");
  // NEW replaces OLD at address 1, while KEEP, which second.cfg does not mention, survives.
  EXPECT_EQ(labels.Lookup(1), "NEW");
  EXPECT_EQ(labels.Lookup(2), "KEEP");
}

}  // namespace
}  // namespace quillon
