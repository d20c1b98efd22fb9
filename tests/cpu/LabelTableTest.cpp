// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "MemoryFiles.h"
#include "analysis/Labels.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {
namespace {

TEST(LabelTableTest, LineRules) {
  struct Case {
    const char* line;
    int address;  // -1: no entry
    const char* label;
  };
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
    EXPECT_EQ(labels.ReadEntry(c.line), c.address >= 0) << c.line;
    for (std::int32_t address = 0; address < CodeImage::kSize; ++address) {
      const std::string_view label = labels.Lookup(static_cast<std::uint16_t>(address));
      EXPECT_EQ(label, address == c.address ? c.label : "") << c.line << " at " << address;
    }
  }
}

// A name replaced in place by a shorter one or moved by a longer one leaves its neighbours and a
// copy of the table as they were.
TEST(LabelTableTest, ReplacedNamesLeaveTheOthersAlone) {
  LabelTable labels;
  labels.Set(2, "B");
  labels.Set(1, "LONGNAME");
  labels.Set(0x0101, "OTHER PAGE");
  const LabelTable before = labels;
  const std::pair<const char*, const char*> steps[] = {
      {"S", "S"},
      {"LONGER NAME THAN ANY SHORT TEXT", "LONGER NAME THAN ANY SHORT TEXT"},
      {"", ""},
      {"X", "X"},
  };
  for (const auto& [name, after] : steps) {
    labels.Set(1, name);
    EXPECT_EQ(labels.Lookup(1), after) << name;
    EXPECT_EQ(labels.Lookup(2), "B") << name;
    EXPECT_EQ(labels.Lookup(0x0101), "OTHER PAGE") << name;
    EXPECT_EQ(labels.Lookup(0), "") << name;
  }
  EXPECT_EQ(before.Lookup(1), "LONGNAME");
  labels.Clear();
  EXPECT_EQ(labels.Lookup(2), "");
  labels.Set(2, "AGAIN");
  EXPECT_EQ(labels.Lookup(2), "AGAIN");
}

// Every address named, with all three line ends, whether the file comes whole or in pieces as
// from a pipe.
TEST(LabelTableTest, LoadLabelsNamesEveryAddressOfALargeFile) {
  const char* const ends[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (std::uint32_t address = 0; address < 65536; ++address) {
    text += "Label" + std::to_string(address) + "=" + Hex(address, 4) + ends[address % 3];
  }
  for (const std::size_t piece : {SIZE_MAX, std::size_t{7}, std::size_t{1}}) {
    testing::MemoryFiles files;
    files.ReadAtMost(piece);
    files.Add("labels.cfg", text);
    LabelTable labels;
    LoadLabels(labels, files, "labels.cfg");
    std::size_t wrong = 0;
    for (std::uint32_t address = 0; address < 65536; ++address) {
      const std::uint16_t at = static_cast<std::uint16_t>(address);
      if (labels.Lookup(at) != "Label" + std::to_string(address)) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << piece << " bytes a read";
  }
}

TEST(LabelTableTest, LoadLabelsLaterLinesWin) {
  testing::MemoryFiles files;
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
  files.AddSpecial("fifo");
  for (const char* path : {"labels.cfg", "dir", "fifo"}) {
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
  large.resize(std::size_t{17} << 20, ';');
  files.Add("large.cfg", large);
  LabelTable labels;
  LoadLabels(labels, files, "first.cfg");
  try {
    LoadLabels(labels, files, "large.cfg");
    ADD_FAILURE() << "a label file past the limit was read";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "File too large");
    EXPECT_EQ(e.companion(), "large.cfg");
  }
  EXPECT_EQ(labels.Lookup(1), "OLD");
  EXPECT_EQ(labels.Lookup(3), "");
  files.Add("second.cfg", "NEW=0001\n");
  LoadLabels(labels, files, "second.cfg");
  EXPECT_EQ(labels.Lookup(1), "NEW");
  EXPECT_EQ(labels.Lookup(2), "KEEP");
}

}  // namespace
}  // namespace quillon
