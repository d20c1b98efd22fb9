// SPDX-License-Identifier: MIT
#include "analysis/task/TaskCodeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Checks.h"
#include "FileBytes.h"
#include "MemoryFiles.h"
#include "StepTest.h"
#include "analysis/task/PeriodicTask.h"
#include "report/Format.h"

namespace quillon {
namespace {

using testing::Bytes;
using testing::CodeRecord;
using testing::Lines;
using testing::MemoryFiles;
using testing::Word;

// Allocation size, database size, header size `h`, record count `n`, task mask and the stored
// addresses 0x0000, 0x0008, 0xFFFF and 0x0100.
std::string Header(unsigned h = 9, unsigned n = 4) {
  return Word(0x0040) + Word(0) + static_cast<char>(h) + Word(n) + '\x0F' + Word(0x0000) +
         Word(0x0008) + Word(0xFFFF) + Word(0x0100);
}

// A SECOND block of ten code bytes and three blocks of four: each overlays the one before, and
// the DAY block's last instruction takes its operand from the SECOND block's tail.
const std::string kSecond = Bytes({0xB0, 0x01, 0xB0, 0x02, 0xB0, 0x03, 0xB0, 0x04, 0xB0, 0x05});
const std::string kTaskFile =
    Header() + CodeRecord(kSecond) + CodeRecord(Bytes({0xB1, 0x11, 0xB1, 0x12})) +
    CodeRecord(Bytes({0xC4, 0x34, 0x12, 0xF8})) + CodeRecord(Bytes({0xFF, 0xFF, 0xFF, 0xB0}));

const std::vector<std::string> kTaskReport = {
    "==[FILENAME: t/TICK.COD]=======",
    "File size in bytes: 50",
    "0x0000 (00000) :                          Allocation size =    64 (0x0040)",
    "0x0002 (00002) :                            Database Size =     0 (0x0000)",
    "0x0004 (00004) :                 App specific Header Size =     9 (0x09)",
    "0x0005 (00005) :                        Number of records =     4 (0x0004)",
    "-- Specific Header block ---------------------------------------",
    "0x0007 (00007) :                       Periodic task mask =    15 (0x0F)",
    "0x0008 (00008) :      SECOND code block address in eeprom =     0 (0x0000)",
    "                                         Absolute address =     8 (0x0008)",
    "0x000A (00010) :      MINUTE code block address in eeprom =     8 (0x0008)",
    "                                         Absolute address =    16 (0x0010)",
    "0x000C (00012) :        HOUR code block address in eeprom = 65535 (0xFFFF)",
    "                                         Absolute address =     7 (0x0007)",
    "0x000E (00014) :         DAY code block address in eeprom =   256 (0x0100)",
    "                                         Absolute address =   264 (0x0108)",
    "",
    "0x0010 (00016) :                   SECOND code block size =    13 (0x000D)",
    "0x0012 (00018) :                                 Reserved =     0 (0x00)",
    "-- SECOND code block -------------------------------------------",
    "0x0013 (00019) : B0 01 B0 02 B0 03 B0 04 B0 05           ",
    "",
    "TASK:F31A B0 01       LD   A, #01H",
    "F31C B0 02       LD   A, #02H",
    "F31E B0 03       LD   A, #03H",
    "F320 B0 04       LD   A, #04H",
    "F322 B0 05       LD   A, #05H",
    "",
    "0x001D (00029) :                   MINUTE code block size =     7 (0x0007)",
    "0x001F (00031) :                                 Reserved =     0 (0x00)",
    "-- MINUTE code block -------------------------------------------",
    "0x0020 (00032) : B1 11 B1 12                             ",
    "",
    "TASK:F31A B1 11       LD   B, #11H",
    "F31C B1 12       LD   B, #12H",
    "",
    "0x0024 (00036) :                     HOUR code block size =     7 (0x0007)",
    "0x0026 (00038) :                                 Reserved =     0 (0x00)",
    "-- HOUR code block ---------------------------------------------",
    "0x0027 (00039) : C4 34 12 F8                             ",
    "",
    "TASK:F31A C4 34 12    LDw  BA, #1234H",
    "F31D F8          RET  ",
    "",
    "0x002B (00043) :                      DAY code block size =     7 (0x0007)",
    "0x002D (00045) :                                 Reserved =     0 (0x00)",
    "-- DAY code block ----------------------------------------------",
    "0x002E (00046) : FF FF FF B0                             ",
    "",
    "TASK:F31A FF          NOP  ",
    "F31B FF          NOP  ",
    "F31C FF          NOP  ",
    "F31D B0 B0       LD   A, #B0H",
};

bool IsListing(const std::string& line) {
  return line.starts_with("TASK:") || line.starts_with("F3");
}

bool IsBlockRuleOrDump(const std::string& line) {
  return (line.starts_with("-- ") && !line.starts_with("-- Specific")) ||
         (line.starts_with("0x") && line.find(" = ") == line.npos);
}

// The code file t/TICK.COD.
class TaskCodeFileTest : public testing::StepTest {
 protected:
  TaskCodeFileTest() : StepTest(ReportTaskCodeFile, "t/", "TICK.COD") {
    session.labels.Set(TaskCodeLoadAddress, "TASK");
  }
};

TEST_F(TaskCodeFileTest, ReportsEveryBlockOverlaidAtTheLoadAddressAndListedInTurn) {
  EXPECT_EQ(Run(kTaskFile), "");
  EXPECT_EQ(Lines(session.report), kTaskReport);
  // The DAY block's four bytes, then the last six of the SECOND block.
  EXPECT_EQ(
      Image(TaskCodeLoadAddress, 10),
      (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xB0, 0xB0, 0x03, 0xB0, 0x04, 0xB0, 0x05}));
  EXPECT_EQ(files.OpenFiles(), 0);
}

TEST_F(TaskCodeFileTest, OptionsChooseTheLinesButNotTheBytesRead) {
  RunEachCodeOption(kTaskFile, [this](bool dump, bool listing) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kTaskReport.size(); ++i) {
      const std::string& line = kTaskReport[i];
      const bool beforeListing =
          i + 1 < kTaskReport.size() && line.empty() && IsListing(kTaskReport[i + 1]);
      if (!dump && IsBlockRuleOrDump(line)) continue;
      if (!listing && (IsListing(line) || beforeListing)) continue;
      expected.push_back(line);
    }
    EXPECT_EQ(Lines(session.report), expected);
    EXPECT_EQ(
        Image(TaskCodeLoadAddress, 10),
        (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xB0, 0xB0, 0x03, 0xB0, 0x04, 0xB0, 0x05}));
  });
}

TEST_F(TaskCodeFileTest, HeaderSizeAndRecordCountChangeOnlyTheirValues) {
  struct Case {
    unsigned h;
    unsigned n;
  };
  for (const Case c : {Case{0, 0}, Case{200, 9}, Case{2, 1}}) {
    SCOPED_TRACE(c.h);
    session.report.Clear();
    EXPECT_EQ(Run(Header(c.h, c.n) + kTaskFile.substr(16)), "");
    std::vector<std::string> expected = kTaskReport;
    expected[4] = FieldLine(4, "App specific Header Size", c.h, 2);
    expected[5] = FieldLine(5, "Number of records", c.n, 4);
    EXPECT_EQ(Lines(session.report), expected);
  }
}

TEST_F(TaskCodeFileTest, BlocksWithoutCodeShowRulesAndNoLines) {
  EXPECT_EQ(Run(Header() + CodeRecord("") + CodeRecord("") + CodeRecord("") + CodeRecord("")), "");
  const std::vector<std::string> lines = Lines(session.report);
  const std::vector<std::string> expected = {
      FieldLine(16, "SECOND code block size", 3, 4),
      FieldLine(18, "Reserved", 0, 2),
      "-- SECOND code block -------------------------------------------",
      "",
      "",
      FieldLine(19, "MINUTE code block size", 3, 4),
      FieldLine(21, "Reserved", 0, 2),
      "-- MINUTE code block -------------------------------------------",
      "",
      "",
      FieldLine(22, "HOUR code block size", 3, 4),
      FieldLine(24, "Reserved", 0, 2),
      "-- HOUR code block ---------------------------------------------",
      "",
      "",
      FieldLine(25, "DAY code block size", 3, 4),
      FieldLine(27, "Reserved", 0, 2),
      "-- DAY code block ----------------------------------------------",
      "",
  };
  ASSERT_EQ(lines.size(), 17 + expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 17, lines.end()), expected);
}

// Every block starts at 0xF31A, so 3,302 code bytes reach exactly 0xFFFF.
TEST_F(TaskCodeFileTest, BlockReachingTheImageEnd) {
  struct Case {
    std::size_t codeBytes;
    bool listing;
    const char* error;
  };
  const Case cases[] = {
      {3302, true, ""},
      {3303, false, ""},
      {3303, true, "Invalid address requested for write (00010000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codeBytes << " bytes, listing " << c.listing);
    session.report.Clear();
    session.image.Clear();
    session.options.displayDisassembly = c.listing;
    const std::string code(c.codeBytes, '\xFF');
    EXPECT_EQ(Run(Header() + CodeRecord(code) + CodeRecord("") + CodeRecord("") + CodeRecord("")),
              c.error);
    const std::vector<std::string> lines = Lines(session.report);
    // The dump shows every byte: full lines of sixteen and a last, shorter one.
    std::string lastBytes;
    for (std::size_t i = 0; i < c.codeBytes % 16; ++i) lastBytes += "FF ";
    const std::string lastDump = DumpLine(19 + c.codeBytes / 16 * 16, lastBytes);
    EXPECT_NE(std::find(lines.begin(), lines.end(), lastDump), lines.end());
    EXPECT_EQ(session.image.ReadImageByte(0xFFFF), 0xFF);
    EXPECT_EQ(session.image.ReadImageByte(0x0000), 0x00);
    const auto listed = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.ends_with(" FF          NOP  ");
    });
    EXPECT_EQ(listed, c.listing ? 3302 : 0);
    const bool minuteReported =
        std::find(lines.begin(), lines.end(),
                  FieldLine(19 + c.codeBytes, "MINUTE code block size", 3, 4)) != lines.end();
    EXPECT_EQ(minuteReported, *c.error == '\0');
    if (*c.error != '\0') {
      EXPECT_EQ(lines.back(), "FFFF FF          NOP  ");
    }
  }
}

TEST_F(TaskCodeFileTest, FileOfOnlyTheHeaderEndsAtTheSecondBlockSize) {
  EXPECT_EQ(Run(Header()), "Read past end of file");
  std::vector<std::string> expected(kTaskReport.begin(), kTaskReport.begin() + 17);
  expected[1] = FileSizeLine(16);
  EXPECT_EQ(Lines(session.report), expected);
}

TEST_F(TaskCodeFileTest, TruncatedFileKeepsTheLinesBeforeTheEnd) {
  RunEachTruncation(kTaskFile, kTaskFile.size(), [this] {
    const std::vector<std::string> lines = Lines(session.report);
    ASSERT_LE(lines.size(), kTaskReport.size());
    EXPECT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), kTaskReport.begin()));
  });
}

TEST_F(TaskCodeFileTest, SizeBelowThreeEndsTheAnalysisAfterItsReservedLine) {
  const std::string file = Header() + CodeRecord(kSecond) + Word(2) + '\0' + Bytes({0xB1, 0x11}) +
                           CodeRecord("") + CodeRecord("") + CodeRecord("");
  EXPECT_EQ(Run(file), "Invalid code block size 2");
  const std::vector<std::string> lines = Lines(session.report);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], FieldLine(29, "MINUTE code block size", 2, 4));
  EXPECT_EQ(lines.back(), FieldLine(31, "Reserved", 0, 2));
  EXPECT_EQ(Image(TaskCodeLoadAddress, 2), (std::vector<std::uint8_t>{0xB0, 0x01}));
}

TEST_F(TaskCodeFileTest, MissingFileAppendsNothing) {
  EXPECT_EQ(Run(), "File not found");
  EXPECT_EQ(session.report.LineCount(), 0u);
}

TEST_F(TaskCodeFileTest, PeriodicTaskEndsWithItsCodeFile) {
  files.Add("t/TICK.tsk", "[Periodic Task]\nCODE=TICK.COD\n");
  files.Add("t/TICK.COD", kTaskFile);
  AnalyzePeriodicTask(session, "t/TICK.tsk");
  const std::vector<std::string> lines = Lines(session.report);
  ASSERT_GE(lines.size(), kTaskReport.size() + 1);
  EXPECT_TRUE(std::equal(kTaskReport.begin(), kTaskReport.end(),
                         lines.end() - static_cast<std::ptrdiff_t>(kTaskReport.size())));
  EXPECT_EQ(lines[lines.size() - kTaskReport.size() - 1], "");
}

}  // namespace
}  // namespace quillon
