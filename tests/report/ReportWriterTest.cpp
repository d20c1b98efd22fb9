// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "MemoryFiles.h"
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

}  // namespace
}  // namespace quillon
