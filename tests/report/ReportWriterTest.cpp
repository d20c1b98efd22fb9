// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "MemoryFiles.h"
#include "TextCases.h"
#include "io/Error.h"
#include "report/Format.h"
#include "report/ReportWriter.h"

namespace quillon {
namespace {

using testing::ErrorOf;
using testing::Lines;
using testing::MemoryFiles;

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

class ReportWriterTest : public ::testing::Test {
 protected:
  TFByte Bytes(std::string bytes) {
    files.Add("f", std::move(bytes));
    return TFByte(files.Open("f", Opening::AsNamed));
  }
  TextFile Text(std::string text) {
    files.Add("t", std::move(text));
    return TextFile(files.Open("t", Opening::AsNamed));
  }

  MemoryFiles files;
  Report report;
  CodeImage image;
  ReportWriter writer{report, image};
};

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
  for (const auto& c : cases) {
    EXPECT_EQ(RuleLine(c.rule), c.line);
    EXPECT_EQ(c.line.size(), c.size) << c.line;
  }
}

TEST_F(ReportWriterTest, FieldLinesAreExact) {
  TFByte file = Bytes(std::string("\0\0\0\x1F", 4) + std::string(28, '\0') + "\x34\x12");
  for (int i = 0; i < 3; ++i) file.ReadByte();
  EXPECT_EQ(writer.ReadByteField(file, "NbResTOD"), 31);
  for (int i = 4; i < 32; ++i) file.ReadByte();
  EXPECT_EQ(writer.ReadWordField(file, "HeapRequireCode"), 0x1234);
  EXPECT_EQ(Lines(report),
            (std::vector<std::string>{
                "0x0003 (00003) :" + Blanks(33) + "NbResTOD =" + Blanks(4) + "31 (0x1F)",
                "0x0020 (00032) :" + Blanks(26) + "HeapRequireCode =" + Blanks(2) + "4660 (0x1234)",
            }));
}

TEST_F(ReportWriterTest, ReadPastEndAppendsNothingForTheField) {
  TFByte file = Bytes("\x01");
  EXPECT_EQ(ErrorOf([&] { writer.ReadWordField(file, "W"); }), "Read past end of file");
  EXPECT_EQ(report.LineCount(), 0u);
}

TEST_F(ReportWriterTest, DumpLinesAreExact) {
  TFByte file = Bytes(std::string(64, '\0') + std::string("\x12\xAB\x00", 3));
  for (int i = 0; i < 64; ++i) file.ReadByte();
  writer.DumpBytes(file, -1, 3);
  EXPECT_EQ(Lines(report), std::vector<std::string>{"0x0040 (00064) : 12 AB 00" + Blanks(32)});
}

TEST_F(ReportWriterTest, DumpBytesGroupsSixteenToALine) {
  struct Case {
    unsigned count;
    std::vector<std::string> lines;
  };
  const std::string full = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
  const Case cases[] = {
      {0, {}},
      {16, {"0x0000 (00000) : " + full}},
      {17, {"0x0000 (00000) : " + full, "0x0010 (00016) : 10 " + Blanks(37)}},
      {32,
       {"0x0000 (00000) : " + full,
        "0x0010 (00016) : 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F "}},
      // Fourteen bytes are 42 characters: past the 40 columns, so not padded.
      {14, {"0x0000 (00000) : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D "}},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<char>(i));
    report.Clear();
    TFByte file = Bytes(bytes);
    writer.DumpBytes(file, -1, static_cast<std::uint16_t>(c.count));
    EXPECT_EQ(Lines(report), c.lines) << c.count << " bytes";
    EXPECT_EQ(file.Position(), c.count);
  }
}

TEST_F(ReportWriterTest, DumpBytesCopiesIntoTheImageWithinItsBounds) {
  TFByte one = Bytes("\x5A");
  writer.DumpBytes(one, 0xFFFF, 1);
  EXPECT_EQ(image.ReadImageByte(0xFFFF), 0x5A);

  // Data that is not code (address -1) enters the image nowhere, however many bytes it has.
  for (const std::uint16_t count : {1, 2, 17}) {
    TFByte notCode = Bytes(std::string(count, '\x77'));
    writer.DumpBytes(notCode, -1, count);
    TFByte notLoaded = Bytes(std::string(count, '\x66'));
    writer.LoadBytes(notLoaded, -1, count);
    CodeImage expected;
    expected.Store(0xFFFF, 0x5A);
    EXPECT_EQ(testing::ImageBytes(image, 0, CodeImage::kSize),
              testing::ImageBytes(expected, 0, CodeImage::kSize))
        << count;
  }

  // A block running past 0xFFFF: every byte is read and shown, those above it are dropped rather
  // than wrapped to address 0.
  report.Clear();
  TFByte overflow = Bytes("\x01\x02\x03");
  writer.DumpBytes(overflow, 0xFFFE, 3);
  EXPECT_EQ(image.ReadImageByte(0xFFFE), 1);
  EXPECT_EQ(image.ReadImageByte(0xFFFF), 2);
  EXPECT_EQ(image.ReadImageByte(0), 0);
  EXPECT_EQ(Lines(report), std::vector<std::string>{"0x0000 (00000) : 01 02 03" + Blanks(32)});
}

TEST_F(ReportWriterTest, TruncatedDumpKeepsCompleteLinesAndCopiedBytes) {
  TFByte file = Bytes(std::string(20, '\x11'));
  EXPECT_THROW(writer.DumpBytes(file, 0x100, 40), Error);
  EXPECT_EQ(report.LineCount(), 1u);
  EXPECT_EQ(image.ReadImageByte(0x100 + 19), 0x11);
  EXPECT_EQ(image.ReadImageByte(0x100 + 20), 0);
}

TEST_F(ReportWriterTest, LoadBytesCopiesWithoutLines) {
  TFByte file = Bytes("\x01\x02");
  writer.LoadBytes(file, 0x2000, 2);
  EXPECT_EQ(report.LineCount(), 0u);
  EXPECT_EQ(image.ReadImageWord(0x2000), 0x0201);
}

TEST_F(ReportWriterTest, AbsoluteAddressIsNotReduced) {
  writer.AddAbsoluteAddress(256);
  writer.AddAbsoluteAddress(0xFFFF);
  EXPECT_EQ(Lines(report), (std::vector<std::string>{
                               Blanks(41) + "Absolute address =   263 (0x0107)",
                               Blanks(41) + "Absolute address = 65542 (0x10006)",
                           }));
}

TEST_F(ReportWriterTest, SettingLinesAreNumberedAndExact) {
  TextFile file = Text("MYAPP\r\n");
  std::int32_t line = 1;
  writer.ReadSettingLine(file, line, "Application name");
  writer.ReadSettingLine(file, line, "Folder name");
  EXPECT_EQ(line, 3);
  EXPECT_EQ(Lines(report), (std::vector<std::string>{
                               "01" + Blanks(25) + "Application name = MYAPP",
                               "02" + Blanks(30) + "Folder name = ",
                           }));
  line = 100;
  writer.ReadSettingLine(file, line, "X");
  EXPECT_EQ(report.Line(2).substr(0, 4), "100 ");
}

TEST_F(ReportWriterTest, CountLineIsAppendedBeforeItsConversionFails) {
  TextFile file = Text("12a\n");
  std::int32_t line = 1;
  EXPECT_EQ(ErrorOf([&] { writer.ReadSettingCount(file, line, "Count"); }),
            "\"12a\" is an invalid integer");
  EXPECT_EQ(report.LineCount(), 1u);
  EXPECT_EQ(line, 2);
}

TEST(SettingIntegerTest, Conversions) {
  const std::pair<const char*, std::int32_t> valid[] = {
      {"12", 12},
      {" 12", 12},
      {"\t 7", 7},
      {"+5", 5},
      {"-5", -5},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$ff", 255},
      {"%101", 5},
      {"&17", 15},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0", 0},
      {"007", 7},
  };
  for (const auto& [text, value] : valid) EXPECT_EQ(ParseSettingInteger(text), value) << text;
  const char* invalid[] = {"",    "-",   "12 ",        "12a",        "0x",         "$",
                           "%2",  "&8",  "2147483648", "- 1",        "$100000000", "+-1",
                           "$-1", "1 2", "x12",        "-2147483649"};
  for (const char* text : invalid) {
    EXPECT_EQ(ErrorOf([&] { ParseSettingInteger(text); }),
              "\"" + std::string(text) + "\" is an invalid integer");
  }
}

TEST_F(ReportWriterTest, TextLinesEndAtCrLfOrCrLf) {
  TextFile file = Text("a\rb\nc\r\nd\n\re");
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.emplace_back(file.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(file.ReadLine(), "");
  // A file that starts with a line end starts with an empty line, whichever end that is.
  for (const std::string start : {"\n", "\r", "\r\n"}) {
    TextFile empty = Text(start + "b\n");
    EXPECT_EQ(empty.ReadLine(), "") << start.size();
    EXPECT_EQ(empty.ReadLine(), "b") << start.size();
    EXPECT_TRUE(empty.AtEnd());
  }
}

// A file that comes in pieces of any size, as from a pipe, reads as the same lines: a line split
// between two reads, and a CR LF whose CR ends one read and whose LF begins the next.
TEST_F(ReportWriterTest, TextLinesAreTheSameWhateverPiecesTheFileComesIn) {
  const std::string text = "a\rb\nc\r\nd\n\re\r\r\nlonger line\r\n\r\nlast";
  const std::vector<std::string> expected{"a", "b", "c",           "d", "",
                                          "e", "",  "longer line", "",  "last"};
  for (std::size_t step = 1; step <= text.size(); ++step) {
    files.ReadAtMost(step);
    TextFile file = Text(text);
    std::vector<std::string> lines;
    while (!file.AtEnd()) lines.emplace_back(file.ReadLine());
    EXPECT_EQ(lines, expected) << step << " bytes a read";
  }
}

TEST_F(ReportWriterTest, TextLinesLongerThanTheBufferAndCrLfAcrossIt) {
  // The first line's CR is the last byte of the second read, its LF the first of the third.
  std::string text(2 * kTextBufferSize - 1, 'x');
  text += "\r\nsecond\r";
  text += std::string(kTextBufferSize, 'y');
  TextFile file = Text(text);
  EXPECT_EQ(file.ReadLine(), std::string(2 * kTextBufferSize - 1, 'x'));
  EXPECT_EQ(file.ReadLine(), "second");
  EXPECT_EQ(file.ReadLine(), std::string(kTextBufferSize, 'y'));
  EXPECT_TRUE(file.AtEnd());
}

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
