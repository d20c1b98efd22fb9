// SPDX-License-Identifier: MIT
#include "analysis/wristapp/CodeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Checks.h"
#include "FileBytes.h"
#include "MemoryFiles.h"
#include "StepTest.h"
#include "analysis/wristapp/WristApp.h"
#include "report/Format.h"

namespace quillon {
namespace {

using testing::Bytes;
using testing::CodeRecord;
using testing::Lines;
using testing::MemoryFiles;
using testing::Word;

// The header up to the address table: allocation size, database size, header size `h`, record
// count `n` and the specific header bytes.
std::string Header(unsigned h, unsigned n, const std::string& specific = "") {
  return Word(0x0120) + Word(0x0010) + static_cast<char>(h) + Word(n) + specific;
}

// A wristapp code file of three records: COMMON (LD A, #12H; RET; NOP) and two states, the second
// shorter than the first, so that its listing runs into the first state's tail.
const std::string kCodeFile = Header(3, 3, "\xAB") + Word(0x0010) + Word(0x0030) + Word(0xFFFF) +
                              CodeRecord(Bytes({0xB0, 0x12, 0xF8, 0xFF})) +
                              CodeRecord(Bytes({0xCE, 0xD0, 0x00, 0x20, 0xF8})) +
                              CodeRecord(Bytes({0xFF, 0xF3})) + "\xEE";

const std::vector<std::string> kCodeFileReport = {
    "==[FILENAME: w/APP.COD]=======",
    "File size in bytes: 35",
    "0x0000 (00000) :                          Allocation size =   288 (0x0120)",
    "0x0002 (00002) :                            Database Size =    16 (0x0010)",
    "0x0004 (00004) :                 App specific Header Size =     3 (0x03)",
    "0x0005 (00005) :                        Number of records =     3 (0x0003)",
    "-- Specific Header block ---------------------------------------",
    "0x0007 (00007) : AB                                      ",
    "0x0008 (00008) :      COMMON code block address in eeprom =    16 (0x0010)",
    "                                         Absolute address =    23 (0x0017)",
    "0x000A (00010) :     STATE 0 code block address in eeprom =    48 (0x0030)",
    "                                         Absolute address =    55 (0x0037)",
    "0x000C (00012) :     STATE 1 code block address in eeprom = 65535 (0xFFFF)",
    "                                         Absolute address = 65542 (0x10006)",
    "",
    "0x000E (00014) :                   COMMON code block size =     7 (0x0007)",
    "0x0010 (00016) :                                 Reserved =     0 (0x00)",
    "-- COMMON code block -------------------------------------------",
    "0x0011 (00017) : B0 12 F8 FF                             ",
    "",
    "MAIN:2000 B0 12       LD   A, #12H",
    "2002 F8          RET  ",
    "2003 FF          NOP  ",
    "",
    "0x0015 (00021) :                  STATE 0 code block size =     8 (0x0008)",
    "0x0017 (00023) :                                 Reserved =     0 (0x00)",
    "-- STATE 00 code block -----------------------------------------",
    "0x0018 (00024) : CE D0 00 20 F8                          ",
    "",
    "3000 CE D0 00 20 LD   A, [MAIN]",
    "3004 F8          RET  ",
    "",
    "0x001D (00029) :                  STATE 1 code block size =     5 (0x0005)",
    "0x001F (00031) :                                 Reserved =     0 (0x00)",
    "-- STATE 01 code block -----------------------------------------",
    "0x0020 (00032) : FF F3                                   ",
    "",
    "3000 FF          NOP  ",
    "3001 F3 00 20    JRL  5003H",
    "",
};

bool IsRuleOrDump(const std::string& line) {
  return line.starts_with("-- ") || (line.starts_with("0x") && line.find(" = ") == line.npos);
}

bool IsField(const std::string& line) {
  return line.find(" = ") != line.npos;
}

// The code file w/APP.COD.
class CodeFileTest : public testing::StepTest {
 protected:
  CodeFileTest() : StepTest(ReportCodeFile, "w/", "APP.COD") {
    session.labels.Set(0x2000, "MAIN");
    session.BackgroundAddress = 0x2000;
    session.StateManagerAddress = 0x3000;
  }
};

TEST_F(CodeFileTest, ReportsHeaderTableAndEveryBlockListedRightAfterItIsLoaded) {
  EXPECT_EQ(Run(kCodeFile), "");
  EXPECT_EQ(Lines(session.report), kCodeFileReport);
  EXPECT_EQ(Image(0x2000, 4), (std::vector<std::uint8_t>{0xB0, 0x12, 0xF8, 0xFF}));
  // The second state overlays the first; the first state's tail stays behind it.
  EXPECT_EQ(Image(0x3000, 5), (std::vector<std::uint8_t>{0xFF, 0xF3, 0x00, 0x20, 0xF8}));
  EXPECT_EQ(files.OpenFiles(), 0);
}

TEST_F(CodeFileTest, OptionsChooseTheLinesButNotTheBytesRead) {
  RunEachCodeOption(kCodeFile, [this](bool dump, bool listing) {
    const std::vector<std::string> lines = Lines(session.report);

    std::vector<std::string> fields, expectedFields;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(fields), IsField);
    std::copy_if(kCodeFileReport.begin(), kCodeFileReport.end(), std::back_inserter(expectedFields),
                 IsField);
    EXPECT_EQ(fields, expectedFields);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), IsRuleOrDump), dump ? 8 : 0);
    const auto listed = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("MAIN:") || line.starts_with("300") || line.starts_with("200");
    });
    EXPECT_EQ(listed, listing ? 7 : 0);
    if (!dump && listing) {
      // The code is loaded either way: the listing is that of the full report.
      std::vector<std::string> expected;
      std::remove_copy_if(kCodeFileReport.begin(), kCodeFileReport.end(),
                          std::back_inserter(expected), IsRuleOrDump);
      EXPECT_EQ(lines, expected);
    }
    EXPECT_EQ(lines.size(), kCodeFileReport.size() - (dump ? 0 : 8) - (listing ? 0 : 10));
    EXPECT_EQ(Image(0x3000, 5), (std::vector<std::uint8_t>{0xFF, 0xF3, 0x00, 0x20, 0xF8}));
  });
}

TEST_F(CodeFileTest, ZeroOrOneRecordMeansTheCommonBlockOnly) {
  for (unsigned records : {0u, 1u}) {
    SCOPED_TRACE(records);
    session.report.Clear();
    // A state record after the COMMON block is not read.
    EXPECT_EQ(Run(Header(2, records) + Word(0x0040) + CodeRecord("\xFF") + CodeRecord("\xF8")), "");
    const std::vector<std::string> expected = {
        FileNameLine("w/APP.COD"),
        FileSizeLine(17),
        FieldLine(0, "Allocation size", 0x0120, 4),
        FieldLine(2, "Database Size", 0x0010, 4),
        FieldLine(4, "App specific Header Size", 2, 2),
        FieldLine(5, "Number of records", records, 4),
        FieldLine(7, "COMMON code block address in eeprom", 0x0040, 4),
        AbsoluteAddressLine(0x0047),
        "",
        FieldLine(9, "COMMON code block size", 4, 4),
        FieldLine(11, "Reserved", 0, 2),
        "-- COMMON code block -------------------------------------------",
        DumpLine(12, "FF "),
        "",
        "MAIN:2000 FF          NOP  ",
        "",
    };
    EXPECT_EQ(Lines(session.report), expected);
  }
}

TEST_F(CodeFileTest, HeaderSizeDecidesTheSpecificHeaderWhateverTheOptions) {
  struct Case {
    unsigned h;
    bool dump;
    std::uint64_t addressPosition;
    bool rule;
  };
  const Case cases[] = {
      {0, true, 7, false}, {1, true, 7, false},  {2, true, 7, false},
      {3, true, 8, true},  {3, false, 8, false}, {5, false, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    session.report.Clear();
    session.options.displayCodeBlock = c.dump;
    const std::string specific = std::string("\x11\x22\x33").substr(0, c.h > 2 ? c.h - 2 : 0);
    EXPECT_EQ(Run(Header(c.h, 1, specific) + Word(0x1234) + CodeRecord("")), "");
    const std::vector<std::string> lines = Lines(session.report);
    ASSERT_GE(lines.size(), 9u);
    std::size_t next = 6;
    if (c.rule) {
      EXPECT_EQ(lines[next++], "-- Specific Header block ---------------------------------------");
      EXPECT_EQ(lines[next++], DumpLine(7, "11 "));
    }
    EXPECT_EQ(lines[next],
              FieldLine(c.addressPosition, "COMMON code block address in eeprom", 0x1234, 4));
  }
}

TEST_F(CodeFileTest, BlockWithoutCodeShowsItsRuleAndNoLines) {
  EXPECT_EQ(Run(Header(2, 1) + Word(0) + CodeRecord("")), "");
  const std::vector<std::string> lines = Lines(session.report);
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  const std::vector<std::string> expected = {
      FieldLine(9, "COMMON code block size", 3, 4),
      FieldLine(11, "Reserved", 0, 2),
      "-- COMMON code block -------------------------------------------",
      "",
      "",
  };
  EXPECT_EQ(tail, expected);
}

TEST_F(CodeFileTest, SizeBelowThreeEndsTheAnalysisAfterItsReservedLine) {
  struct Case {
    unsigned commonSize;
    unsigned stateSize;
    const char* lastField;
  };
  const Case cases[] = {
      {0, 5, "COMMON code block size"},
      {1, 5, "COMMON code block size"},
      {2, 5, "COMMON code block size"},
      {5, 2, "STATE 0 code block size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commonSize);
    session.report.Clear();
    session.image.Clear();
    const std::string code = Bytes({0xF8, 0xF8, 0xF8, 0xF8});
    const std::string file = Header(2, 2) + Word(0) + Word(0) + Word(c.commonSize) + '\0' +
                             code.substr(0, c.commonSize > 3 ? c.commonSize - 3 : 0) +
                             Word(c.stateSize) + '\0' + code;
    const unsigned size = c.commonSize < 3 ? c.commonSize : c.stateSize;
    EXPECT_EQ(Run(file), "Invalid code block size " + std::to_string(size));
    const std::vector<std::string> lines = Lines(session.report);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(c.lastField), std::string::npos);
    EXPECT_NE(lines.back().find("Reserved"), std::string::npos);
    // Nothing of the block reaches the image.
    EXPECT_EQ(Image(c.commonSize < 3 ? 0x2000 : 0x3000, 4), std::vector<std::uint8_t>(4, 0));
  }
}

TEST_F(CodeFileTest, TruncatedFileKeepsTheLinesBeforeTheEnd) {
  RunEachTruncation(kCodeFile, kCodeFile.size() - 1, [this] {
    const std::vector<std::string> lines = Lines(session.report);
    ASSERT_LE(lines.size(), kCodeFileReport.size());
    EXPECT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), kCodeFileReport.begin()));
    EXPECT_EQ(files.OpenFiles(), 0);
  });
}

TEST_F(CodeFileTest, FileEndingInsideABlockKeepsTheBytesAlreadyCopied) {
  files.Add("w/APP.COD", kCodeFile);
  files.Truncate("w/APP.COD", 19);
  EXPECT_EQ(Run(), "Read past end of file");
  // The short group of the dump is not shown, and the block is not listed.
  EXPECT_EQ(Lines(session.report).back(),
            "-- COMMON code block -------------------------------------------");
  EXPECT_EQ(Image(0x2000, 3), (std::vector<std::uint8_t>{0xB0, 0x12, 0x00}));
}

TEST_F(CodeFileTest, BlockRunningPastTheImageEnd) {
  struct Case {
    std::string code;
    bool listing;
    const char* error;
    const char* lastLine;
  };
  const std::string stateRecord = CodeRecord("\xF8");
  const Case cases[] = {
      // Shown whole, stored up to 0xFFFF only; the analysis goes on.
      {Bytes({0xFF, 0xFF, 0x01, 0x02}), false, "", ""},
      // The listing reaches 0x10000 at an instruction's start.
      {Bytes({0xFF, 0xFF, 0x01, 0x02}), true, "Invalid address requested for write (00010000)",
       "FFFF FF          NOP  "},
      // The last instruction of the block needs the byte after 0xFFFF.
      {Bytes({0xFF, 0xF3}), true, "Invalid address requested for write (00010000)",
       "FFFE FF          NOP  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    session.report.Clear();
    session.image.Clear();
    session.BackgroundAddress = 0xFFFE;
    session.options.displayDisassembly = c.listing;
    EXPECT_EQ(Run(Header(2, 2) + Word(0) + Word(0) + CodeRecord(c.code) + stateRecord), c.error);
    const std::vector<std::string> lines = Lines(session.report);
    if (*c.error != '\0') {
      EXPECT_EQ(lines.back(), c.lastLine);
    }
    if (c.code.size() == 4) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), DumpLine(14, "FF FF 01 02 ")), lines.end());
    }
    EXPECT_EQ(Image(0xFFFE, 2), std::vector<std::uint8_t>(c.code.begin(), c.code.begin() + 2));
    EXPECT_EQ(Image(0x0000, 2), (std::vector<std::uint8_t>{0x00, 0x00}));
    // After the error the state block is not reported.
    const bool stateReported =
        std::find(lines.begin(), lines.end(),
                  FieldLine(14 + c.code.size(), "STATE 0 code block size", 4, 4)) != lines.end();
    EXPECT_EQ(stateReported, *c.error == '\0');
  }
}

TEST_F(CodeFileTest, MissingFileAppendsNothing) {
  EXPECT_EQ(Run(), "File not found");
  EXPECT_EQ(session.report.LineCount(), 0u);
}

TEST_F(CodeFileTest, WristAppListsItsCodeAtTheParameterBlocksAddresses) {
  std::string parameters(22, '\0');
  parameters += Word(0x3000) + Word(0x2000) + Word(0);
  files.Add("w/APP.app", "[WristApp]\nPAR=APP.PAR\nCODE=APP.COD\n");
  files.Add("w/APP.PAR", parameters);
  files.Add("w/APP.COD", kCodeFile);
  session.BackgroundAddress = 0;
  session.StateManagerAddress = 0;
  AnalyzeWristApp(session, "w/APP.app");
  const std::vector<std::string> lines = Lines(session.report);
  ASSERT_GE(lines.size(), kCodeFileReport.size());
  // The code file's section comes last when there is no database file.
  EXPECT_TRUE(std::equal(kCodeFileReport.begin(), kCodeFileReport.end(),
                         lines.end() - static_cast<std::ptrdiff_t>(kCodeFileReport.size())));
  EXPECT_EQ(lines[lines.size() - kCodeFileReport.size() - 1], "");
}

}  // namespace
}  // namespace quillon
