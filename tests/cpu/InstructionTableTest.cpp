// SPDX-License-Identifier: MIT
#include "cpu/InstructionTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillon {
namespace {

constexpr std::int32_t kCE = 256;  // first index of the page after the prefix 0xCE
constexpr std::int32_t kCF = 512;  // first index of the page after the prefix 0xCF

class InstructionTableTest : public ::testing::Test {
 protected:
  void Init() {
    InitInstructionTable(table_,
                         [this](const std::string& message) { messages_.push_back(message); });
  }

  InstructionTable table_;
  std::vector<std::string> messages_;
};

TEST_F(InstructionTableTest, EveryStoredSizeMatchesItsOperandKinds) {
  Init();
  EXPECT_EQ(messages_, std::vector<std::string>{});
}

struct OffsetCase {
  std::int32_t index;
  const char* text;
  std::int32_t offset1;
  std::int32_t offset2;
};

TEST_F(InstructionTableTest, OperandValueBytesFollowTheOpcode) {
  const OffsetCase cases[] = {
      {0xD8, "AND [BR:nn], nn", 1, 2},       {kCE + 0x44, "LD [IX+nn], A", 2, 0},
      {kCF + 0x60, "ADCw BA, nnnn", 0, 2},   {0xF2, "CARL nnnn", 1, 0},
      {kCE + 0xD4, "LD [nnnn], A", 2, 0},    {0xFF, "NOP", 0, 0},
      {0xB8, "LDw BA, [nnnn]", 0, 1},        {kCE + 0x05, "ADD [HL], nn", 0, 2},
      {kCF + 0x74, "LDw [SP+nn], BA", 2, 0}, {kCE + 0xE0, "JRS LT, nn", 0, 2},
  };
  Init();
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TCPUMicroCode& entry = table_[c.index];
    EXPECT_EQ(InstructionTemplateText(entry), c.text);
    EXPECT_EQ(entry.Offset1, c.offset1);
    EXPECT_EQ(entry.Offset2, c.offset2);
  }
}

TEST_F(InstructionTableTest, OffsetsAreZeroUntilInitAndInitStartsFromZero) {
  EXPECT_EQ(table_[0xD8].Offset1, 0);
  EXPECT_EQ(table_[0xD8].Offset2, 0);
  table_[0xFF].Offset1 = 5;
  table_[kCE + 0x44].Offset2 = 3;
  Init();
  EXPECT_EQ(table_[0xFF].Offset1, 0);
  EXPECT_EQ(table_[kCE + 0x44].Offset2, 0);
}

TEST_F(InstructionTableTest, SecondInitChangesNothing) {
  Init();
  std::vector<TCPUMicroCode> first;
  for (std::int32_t index = 0; index < kInstructionCount; ++index) first.push_back(table_[index]);
  Init();
  EXPECT_EQ(messages_, std::vector<std::string>{});
  for (std::int32_t index = 0; index < kInstructionCount; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(table_[index].Size, first[index].Size);
    EXPECT_EQ(table_[index].Offset1, first[index].Offset1);
    EXPECT_EQ(table_[index].Offset2, first[index].Offset2);
  }
}

TEST_F(InstructionTableTest, WrongSizeIsReportedOnceAndKept) {
  table_[0xB0].Size = 3;
  Init();
  EXPECT_EQ(messages_,
            std::vector<std::string>{
                "Invalid size for instruction LD A, nn\r\nsize on array 3, calculated 2"});
  EXPECT_EQ(table_[0xB0].Size, 3);
  EXPECT_EQ(table_[0xB0].Offset2, 1);
  // The entries after the faulty one are still processed.
  EXPECT_EQ(table_[0xD8].Offset2, 2);
  EXPECT_EQ(table_[kCF + 0x60].Offset2, 2);
}

TEST_F(InstructionTableTest, WrongSizeWithoutReportIsSkippedQuietly) {
  table_[0xB0].Size = 3;
  InitInstructionTable(table_, nullptr);
  EXPECT_EQ(table_[0xB0].Size, 3);
  EXPECT_EQ(table_[0xB0].Offset2, 1);
}

// The opcodes of a list such as "7C, CE-CF, FE".
std::array<bool, 256> OpcodeSet(const std::string& list) {
  std::array<bool, 256> set{};
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    unsigned first = 0;
    unsigned last = 0;
    if (std::sscanf(item.c_str(), " %x-%x", &first, &last) == 1) last = first;
    for (unsigned opcode = first; opcode <= last; ++opcode) set.at(opcode) = true;
  }
  return set;
}

TEST_F(InstructionTableTest, ExactlyTheEmptyOpcodesAreBad) {
  const struct {
    std::int32_t base;
    std::int32_t size;
    std::string list;
  } pages[] = {
      {0, 1, "7C, CE-CF, FE"},
      {kCE, 2, "64-67, 6C-77, 7C-7F, A9-AD, B3, B7, BB, DA-DF"},
      {kCF, 2,
       "10-17, 1C-1F, 30-37, 3C-3F, 46-47, 4E-5B, 5E-5F, 64-67, 69, 6B, 6D, 6F, 79-7B, 7D-AF, "
       "BA-BB, BE-BF, C8-CF, F6-F7, FB-FD, FF"},
  };
  for (const auto& page : pages) {
    const std::array<bool, 256> bad = OpcodeSet(page.list);
    for (std::int32_t opcode = 0; opcode < 256; ++opcode) {
      SCOPED_TRACE(page.base + opcode);
      const TCPUMicroCode& entry = table_[page.base + opcode];
      EXPECT_EQ(entry.Operation == coBAD, bad[static_cast<std::size_t>(opcode)]);
      if (entry.Operation != coBAD) continue;
      EXPECT_EQ(entry.Size, page.size);
      EXPECT_EQ(entry.Cycles, 2);
      EXPECT_EQ(entry.Operand1, cotNone);
      EXPECT_EQ(entry.Operand2, cotNone);
    }
  }
}

TEST_F(InstructionTableTest, NoEntryIsTrapAndNoSecondOperandStandsAlone) {
  for (std::int32_t index = 0; index < kInstructionCount; ++index) {
    SCOPED_TRACE(index);
    EXPECT_NE(table_[index].Operation, coTRAP);
    if (table_[index].Operand1 == cotNone) {
      EXPECT_EQ(table_[index].Operand2, cotNone);
    }
  }
}

// Entries whose cycle count breaks the pattern of their neighbours.
TEST_F(InstructionTableTest, IrregularCycleCounts) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0x95, 3},       {0x9F, 3},        {0xDB, 4},       {0xF0, 4},
      {0xF6, 2},       {0xF7, 3},        {kCE + 0x34, 3}, {kCE + 0x35, 4},
      {kCE + 0xB0, 2}, {kCE + 0xB4, 3},  {kCE + 0xC3, 3}, {kCE + 0xC4, 4},
      {kCE + 0xCC, 3}, {kCE + 0xD9, 13}, {kCF + 0x7C, 6}, {kCF + 0xB9, 15},
  };
  for (const auto& [index, cycles] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(table_[index].Cycles, cycles);
  }
}

TEST(InstructionTextsTest, OnlyKindsWithValueBytesHavePlaceholders) {
  for (int kind = 0; kind < kOperandCount; ++kind) {
    SCOPED_TRACE(kind);
    const std::string_view text = OperandTemplates[kind];
    EXPECT_EQ(text.find("nn") != std::string_view::npos, kind <= cotRefIm16);
    EXPECT_EQ(text.find("nnnn") != std::string_view::npos, kind == cotIm16 || kind == cotRefIm16);
  }
  EXPECT_EQ(OperandTemplates[cotNone], "");
}

TEST(InstructionTextsTest, MnemonicsFollowTheOperationOrder) {
  EXPECT_EQ(Mnemonics[coADD], "ADD");
  EXPECT_EQ(Mnemonics[coXOR], "XOR");
  EXPECT_EQ(Mnemonics[coCP], "CP");
  EXPECT_EQ(Mnemonics[coADDw], "ADDw");
  EXPECT_EQ(Mnemonics[coPUSH_ALL], "PUSH_ALL");
  EXPECT_EQ(Mnemonics[coPOP_ALE], "POP_ALE");
  EXPECT_EQ(Mnemonics[coBAD], "BAD");
  EXPECT_EQ(Mnemonics[coTRAP], "TRAP");
}

}  // namespace
}  // namespace quillon
