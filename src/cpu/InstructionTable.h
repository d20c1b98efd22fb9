// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The S1C88 instruction set as data: one entry per instruction form, 768 in all, indexed by the
// instruction index of CodeImage::OpcodeIndex.
namespace quillon {

// clang-format off
enum TCPUOperation : std::uint8_t {
  coADD, coADC, coSUB, coSBC, coAND, coOR, coXOR, coCP,
  coBIT, coINC, coDEC, coMLT, coDIV, coCPL, coNEG, coLD,
  coEX, coSWAP, coRL, coRLC, coRR, coRRC, coSLA, coSLL,
  coSRA, coSRL, coPACK, coUPCK, coSEP, coADDw, coADCw, coSUBw,
  coSBCw, coCPw, coINCw, coDECw, coLDw, coEXw, coPUSH, coPUSHw,
  coPOP, coPOPw, coPUSH_ALL, coPOP_ALL, coPUSH_ALE, coPOP_ALE, coJRS, coJRL,
  coJP, coDJR, coCARS, coCARL, coCALL, coRET, coRETE, coRETS,
  coINT, coNOP, coHALT, coSLP, coBAD, coTRAP,
};
inline constexpr int kOperationCount = 62;

enum TCPUOperand : std::uint8_t {
  cotRefIX_Im8, cotRefIY_Im8, cotRefSP_Im8, cotIm8, cotRefBRIm8, cotIm16, cotRefIm16, cotNone,
  cotA, cotB, cotH, cotL, cotBA, cotHL, cotIX, cotIY,
  cotSP, cotBR, cotNB, cotEP, cotXP, cotYP, cotSC, cotIP,
  cotPC, cotRefIX, cotRefIY, cotRefHL, cotRefIX_L, cotRefIY_L, cotZ, cotC,
  cotV, cotM, cotNZ, cotNC, cotNV, cotP, cotLT, cotLE,
  cotGT, cotGE, cotF0, cotF1, cotF2, cotF3, cotNF0, cotNF1,
  cotNF2, cotNF3,
};
// clang-format on
inline constexpr int kOperandCount = 50;

// The text of each operation: its name without "co".
extern const std::array<std::string_view, kOperationCount> Mnemonics;
// The template of each operand kind: "nnnn" marks a two-byte value, "nn" a one-byte value.
extern const std::array<std::string_view, kOperandCount> OperandTemplates;

struct TCPUMicroCode {
  std::int32_t Size;    // bytes, prefix and opcode included
  std::int32_t Cycles;  // machine cycles; kept with the entry, read by nothing
  TCPUOperation Operation;
  TCPUOperand Operand1;
  TCPUOperand Operand2;
  std::int32_t Offset1;  // position of the first operand's value bytes; filled by Init
  std::int32_t Offset2;  // position of the second operand's value bytes; filled by Init
};

inline constexpr int kInstructionCount = 768;

class InstructionTable {
 public:
  // The table as defined: every entry's offsets 0 until InitInstructionTable runs.
  InstructionTable();

  const TCPUMicroCode& operator[](std::int32_t index) const {
    return entries_[static_cast<std::size_t>(index)];
  }
  TCPUMicroCode& operator[](std::int32_t index) {
    return entries_[static_cast<std::size_t>(index)];
  }

 private:
  std::array<TCPUMicroCode, kInstructionCount> entries_;
};

// Fills Offset1 and Offset2 of every entry from its operand kinds and hands `report` one message
// for each entry whose Size differs from the length those kinds imply. Size is never changed; a
// second call gives the same offsets.
void InitInstructionTable(InstructionTable& table,
                          const std::function<void(const std::string&)>& report);

// The mnemonic and the operand templates of an entry, as "AND [BR:nn], nn".
std::string InstructionTemplateText(const TCPUMicroCode& entry);

}  // namespace quillon
