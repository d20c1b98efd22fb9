// SPDX-License-Identifier: MIT
#include "cpu/Listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checks.h"
#include "io/Error.h"
#include "report/ReportWriter.h"

namespace quillon {
namespace {

class ListingTest : public ::testing::Test {
 protected:
  ListingTest() {
    InitInstructionTable(table,
                         [this](const std::string& message) { messages.push_back(message); });
    labels.Set(0x123A, "LOOP");
    labels.Set(0x2000, "MAIN");
  }

  void Load(std::int32_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) image.Store(address + std::int64_t(i), bytes[i]);
  }

  Disassembler Cpu() const { return Disassembler{image, table, labels}; }

  CodeImage image;
  LabelTable labels;
  InstructionTable table;
  std::vector<std::string> messages;
};

struct LineCase {
  std::int32_t address;
  std::vector<std::uint8_t> bytes;
  const char* line;
  std::int32_t next;
};

TEST_F(ListingTest, ListsEachInstructionWithItsColumnsAndLabels) {
  ASSERT_TRUE(messages.empty());
  const LineCase cases[] = {
      {0x1234, {0xF1, 0x05}, "1234 F1 05       JRS  LOOP", 0x1236},
      {0x2000, {0xE6, 0xFB}, "MAIN:2000 E6 FB       JRS  Z, 1FFCH", 0x2002},
      {0x2002, {0xCE, 0xE0, 0x10}, "2002 CE E0 10    JRS  LT, 2014H", 0x2005},
      {0x2005, {0xF3, 0x00, 0x10}, "2005 F3 00 10    JRL  3007H", 0x2008},
      {0x2008, {0xB0, 0x12}, "2008 B0 12       LD   A, #12H", 0x200A},
      {0x200A, {0xCE, 0xD0, 0x00, 0x20}, "200A CE D0 00 20 LD   A, [MAIN]", 0x200E},
      {0x200E, {0xFB, 0x34, 0x12}, "200E FB 34 12    CALL [1234H]", 0x2011},
      {0x2011, {0xFD, 0x10}, "2011 FD 10       JP   2022H", 0x2013},
      {0x2013, {0xD8, 0x40, 0x0F}, "2013 D8 40 0F    AND  [BR:#40H], #0FH", 0x2016},
      {0x2016, {0xCE, 0x44, 0xFE}, "2016 CE 44 FE    LD   [IX+#FEH], A", 0x2019},
      {0x201A, {0xCE, 0x64}, "201A CE 64       BAD  ", 0x201C},
      {0x201C, {0xF5, 0xFE}, "201C F5 FE       DJR  NZ, 201BH", 0x201E},
      {0x201E, {0xF2, 0xF0, 0xFF}, "201E F2 F0 FF    CARL 2010H", 0x2021},
      {0x0100, {0xF1, 0x05}, " 100 F1 05       JRS  0106H", 0x0102},
      {0xFFFE, {0xF1, 0x7F}, "FFFE F1 7F       JRS  007EH", 0x10000},
      // Never-loaded bytes are zeros: ADD A, A, one byte long.
      {0x0000, {}, "   0 00          ADD  A, A", 0x0001},
      // A backward displacement below address 0 wraps to the top of the address space.
      {0x0001, {0xF1, 0x80}, "   1 F1 80       JRS  FF82H", 0x0003},
      // Behind the prefix, JRS and CARS reach one byte further than the same displacement alone.
      {0x3000, {0xCE, 0xF0, 0x10}, "3000 CE F0 10    CARS LT, 3012H", 0x3003},
      {0x3000, {0xF0, 0x10}, "3000 F0 10       CARS 3011H", 0x3002},
      // Mnemonics longer than four characters are not cut; RET and PUSH_ALL end in blanks.
      {0x4000, {0xCF, 0xB8}, "4000 CF B8       PUSH_ALL ", 0x4002},
      {0x4000, {0xF8}, "4000 F8          RET  ", 0x4001},
      {0x4000, {0xCF, 0x71, 0x80}, "4000 CF 71 80    LDw  HL, [SP+#80H]", 0x4003},
  };
  ListingLine line;  // each line replaces the one before
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    image.Clear();
    Load(c.address, c.bytes);
    EXPECT_EQ(DisassembleLine(Cpu(), c.address, line), c.next);
    EXPECT_EQ(line.Text(), c.line);
  }
}

struct OperandCase {
  TCPUOperation operation;
  TCPUOperand kind;
  std::int32_t offset;
  const char* text;
};

// Operands decoded and listed on their own at 0x5000, where the bytes CE 12 34 12 lie, as the
// only operand of a four-byte form there; 0x1234 is labelled.
TEST_F(ListingTest, ListsEachOperandForm) {
  Load(0x5000, {0xCE, 0x12, 0x34, 0x12});
  labels.Set(0x1234, "TICK");
  const OperandCase cases[] = {
      {coLD, cotIm8, 1, "#12H"},
      {coLD, cotIm16, 1, "#3412H"},
      {coLD, cotRefIm16, 2, "[TICK]"},
      {coLD, cotRefIm16, 1, "[3412H]"},
      {coLD, cotRefBRIm8, 1, "[BR:#12H]"},
      {coLD, cotRefIX_Im8, 2, "[IX+#34H]"},
      {coLD, cotRefSP_Im8, 2, "[SP+#34H]"},
      // An absolute address stays absolute under a relative-branch operation.
      {coJRS, cotRefIm16, 2, "[TICK]"},
      // Relative targets: the prefix byte 0xCE adds one for JRS and CARS only.
      {coJRS, cotIm8, 1, "5014H"},
      {coCARS, cotIm8, 1, "5014H"},
      {coJRL, cotIm8, 1, "5013H"},
      {coCARL, cotIm8, 1, "5013H"},
      {coDJR, cotIm8, 1, "5013H"},
      {coJP, cotIm8, 1, "5013H"},
      {coCALL, cotIm8, 1, "#12H"},
      {coINT, cotIm8, 1, "#12H"},
      {coJRL, cotIm16, 2, "6236H"},
      {coJRL, cotIm16, 1, "8414H"},
  };
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.text);
    table[256 + 0x12] = {4, 0, c.operation, c.kind, cotNone, c.offset, 0};
    ListingLine line;
    DisassembleLine(Cpu(), 0x5000, line);
    EXPECT_EQ(line.Text().substr(line.spans.operandsColumn), c.text);
  }
}

TEST_F(ListingTest, OperandsWithoutValueReadNothing) {
  // A one-byte form in the image's last byte: only a value byte would lie outside.
  Load(0xFFFF, {0xFF});
  const struct {
    TCPUOperation operation;
    TCPUOperand kind;
    const char* text;
  } cases[] = {{coLD, cotNone, ""}, {coLD, cotRefIY_L, "[IY+L]"}, {coJRS, cotNZ, "NZ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    table[0xFF] = {1, 0, c.operation, c.kind, cotNone, 0, 0};
    ListingLine line;
    EXPECT_EQ(DisassembleLine(Cpu(), 0xFFFF, line), 0x10000);
    EXPECT_EQ(line.Text().substr(line.spans.operandsColumn), c.text);
  }
  table[0xFF] = {1, 0, coLD, cotIm8, cotNone, 1, 0};
  ListingLine line;
  EXPECT_THROW(DisassembleLine(Cpu(), 0xFFFF, line), Error);
}

TEST_F(ListingTest, TheInstructionJoinsMnemonicAndOperands) {
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0xD8, 0x40, 0x0F}, "AND  [BR:#40H], #0FH"}, {{0xF8}, "RET  "}, {{0x94}, "BIT  A, B"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Load(0x6000, c.bytes);
    ListingLine line;
    DisassembleLine(Cpu(), 0x6000, line);
    EXPECT_EQ(line.Text().substr(line.spans.mnemonicColumn), c.text);
  }
}

// The decoded instruction holds what the line shows, without its text; decoded again from its
// own bytes it is the same.
TEST_F(ListingTest, DecodesWithoutText) {
  Load(0x2002, {0xCE, 0xE0, 0x10});        // JRS LT, 2014H
  Load(0x200A, {0xCE, 0xD0, 0x00, 0x20});  // LD A, [MAIN]
  Load(0x2013, {0xD8, 0x40, 0x0F});        // AND [BR:#40H], #0FH
  const Instruction jump = Decode(image, table, 0x2002);
  EXPECT_EQ(jump.address, 0x2002);
  EXPECT_EQ(jump.size, 3);
  EXPECT_EQ(jump.Next(), 0x2005);
  EXPECT_EQ(std::vector<std::uint8_t>(jump.Bytes().begin(), jump.Bytes().end()),
            (std::vector<std::uint8_t>{0xCE, 0xE0, 0x10}));
  EXPECT_EQ(jump.operation, coJRS);
  EXPECT_EQ(jump.operands[0].kind, cotLT);
  EXPECT_FALSE(jump.operands[0].address);
  EXPECT_EQ(jump.operands[1].kind, cotIm8);
  EXPECT_TRUE(jump.operands[1].address);
  EXPECT_EQ(jump.operands[1].value, 0x2014);
  EXPECT_EQ(jump.target, 0x2014);
  EXPECT_TRUE(jump.relative);
  EXPECT_EQ(jump.targetAt, 2);
  EXPECT_EQ(jump.targetSize, 1);

  const Instruction load = Decode(image, table, 0x200A);
  EXPECT_EQ(load.target, 0x2000);
  EXPECT_FALSE(load.relative);
  EXPECT_EQ(load.targetAt, 2);
  EXPECT_EQ(load.targetSize, 2);

  const Instruction logic = Decode(image, table, 0x2013);
  EXPECT_EQ(logic.target, -1);
  EXPECT_EQ(logic.operands[0].value, 0x40);
  EXPECT_EQ(logic.operands[1].value, 0x0F);

  for (const Instruction& decoded : {jump, load, logic}) {
    const Instruction again = Decode(table, decoded.address, decoded.Bytes());
    ListingLine first, second;
    ListingFormat(decoded, labels, first);
    ListingFormat(again, labels, second);
    EXPECT_EQ(first.Text(), second.Text());
    EXPECT_EQ(again.target, decoded.target);
    EXPECT_EQ(again.relative, decoded.relative);
  }
}

// Where the line's label, mnemonic, operands and target lie in it, with labels short and long
// enough to move the line out of its room.
TEST_F(ListingTest, TellsWhereItsPartsLie) {
  Load(0x200A, {0xCE, 0xD0, 0x00, 0x20});  // LD A, [MAIN]
  Load(0x2013, {0xD8, 0x40, 0x0F});        // AND [BR:#40H], #0FH
  Load(0x2016, {0xF1, 0x05});              // JRS 201CH
  for (const std::size_t length : {4, 300}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'm');
    labels.Set(0x2000, name);
    labels.Set(0x200A, name);
    ListingLine line;
    DisassembleLine(Cpu(), 0x200A, line);
    std::string_view text = line.Text();
    EXPECT_EQ(text.substr(0, line.spans.labelSize), name);
    EXPECT_EQ(text.substr(line.spans.mnemonicColumn, 5), "LD   ");
    EXPECT_EQ(text.substr(line.spans.operandsColumn), "A, [" + name + "]");
    EXPECT_EQ(text.substr(line.spans.targetColumn, line.spans.targetSize), name);
    DisassembleLine(Cpu(), 0x2016, line);
    text = line.Text();
    EXPECT_EQ(line.spans.labelSize, 0U);
    EXPECT_EQ(text.substr(line.spans.targetColumn, line.spans.targetSize), "201CH");
    DisassembleLine(Cpu(), 0x2013, line);
    EXPECT_EQ(line.spans.targetSize, 0U);
  }
}

struct FailureCase {
  std::int32_t address;
  std::vector<std::uint8_t> bytes;
  const char* message;
};

TEST_F(ListingTest, ReadsBeyondTheImageFailAndAppendNothing) {
  labels.Set(0x0000, "ZERO");
  labels.Set(0xFFFF, "TOP");
  const FailureCase cases[] = {
      // The prefix's second byte would lie at 0x10000.
      {0xFFFF, {0xCE}, "Invalid address requested for write (00010000)"},
      // The bytes column or the operand would reach 0x10000.
      {0xFFFF, {0xF1}, "Invalid address requested for write (00010000)"},
      {0xFFFE, {0xF3, 0x00}, "Invalid address requested for write (00010000)"},
      // Addresses outside the image fail before any label is looked at.
      {0x10000, {}, "Invalid address requested for write (00010000)"},
      {-1, {}, "Invalid address requested for write (FFFFFFFF)"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.message);
    image.Clear();
    Load(c.address, c.bytes);
    Report report;
    report.Append("previous line");
    ReportWriter writer(report, image);
    ListingLine line;
    EXPECT_EQ(testing::ErrorOf([&] { writer.AddListingLine(Cpu(), c.address, line); }), c.message);
    EXPECT_EQ(testing::Lines(report), std::vector<std::string>{"previous line"});
  }
}

TEST_F(ListingTest, LabelsOfAnyLengthStandWholeOnTheLineAndInOperands) {
  // A line is built in a fixed buffer until its labels crowd it; these lengths cross that point
  // for the line's own label, for an operand's, and for both on one line.
  Load(0x2000, {0xCE, 0xD0, 0x00, 0x30});  // LD A, [3000H]
  Load(0x2004, {0xF1, 0x0E});              // JRS 2013H: one operand, then nothing
  for (const std::size_t length : {1, 100, 175, 176, 177, 250, 1000}) {
    SCOPED_TRACE(length);
    const std::string own(length, 'a');
    const std::string target(length, 'b');
    labels.Set(0x2000, own);
    labels.Set(0x3000, target);
    labels.Set(0x2013, target);
    ListingLine line;
    EXPECT_EQ(DisassembleLine(Cpu(), 0x2000, line), 0x2004);
    EXPECT_EQ(line.Text(), own + ":2000 CE D0 00 30 LD   A, [" + target + "]");
    EXPECT_EQ(DisassembleLine(Cpu(), 0x2004, line), 0x2006);
    EXPECT_EQ(line.Text(), "2004 F1 0E       JRS  " + target);
    labels.Set(0x2004, own);
    DisassembleLine(Cpu(), 0x2004, line);
    EXPECT_EQ(line.Text(), own + ":2004 F1 0E       JRS  " + target);
    // Appended to a report, built in place at its end or moved into a string of its own.
    Report report;
    ReportWriter writer(report, image);
    writer.AddListingLine(Cpu(), 0x2000, line);
    writer.AddListingLine(Cpu(), 0x2004, line);
    EXPECT_EQ(testing::Lines(report),
              (std::vector<std::string>{own + ":2000 CE D0 00 30 LD   A, [" + target + "]",
                                        own + ":2004 F1 0E       JRS  " + target}));
    labels.Set(0x2004, "");
  }
}

TEST_F(ListingTest, ListsTheLastInstructionOfTheImage) {
  Load(0xFFFF, {0xFF});
  labels.Set(0xFFFF, "TOP");
  ListingLine line;
  EXPECT_EQ(DisassembleLine(Cpu(), 0xFFFF, line), 0x10000);
  EXPECT_EQ(line.Text(), "TOP:FFFF FF          NOP  ");
}

}  // namespace
}  // namespace quillon
