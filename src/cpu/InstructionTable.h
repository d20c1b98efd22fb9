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
// clang-format off
inline constexpr std::array<std::string_view, kOperationCount> Mnemonics = {
    "ADD",      "ADC",      "SUB",      "SBC",      "AND",      "OR",       "XOR",      "CP",
    "BIT",      "INC",      "DEC",      "MLT",      "DIV",      "CPL",      "NEG",      "LD",
    "EX",       "SWAP",     "RL",       "RLC",      "RR",       "RRC",      "SLA",      "SLL",
    "SRA",      "SRL",      "PACK",     "UPCK",     "SEP",      "ADDw",     "ADCw",     "SUBw",
    "SBCw",     "CPw",      "INCw",     "DECw",     "LDw",      "EXw",      "PUSH",     "PUSHw",
    "POP",      "POPw",     "PUSH_ALL", "POP_ALL",  "PUSH_ALE", "POP_ALE",  "JRS",      "JRL",
    "JP",       "DJR",      "CARS",     "CARL",     "CALL",     "RET",      "RETE",     "RETS",
    "INT",      "NOP",      "HALT",     "SLP",      "BAD",      "TRAP",
};

// The template of each operand kind: "nnnn" marks a two-byte value, "nn" a one-byte value.
inline constexpr std::array<std::string_view, kOperandCount> OperandTemplates = {
    "[IX+nn]", "[IY+nn]", "[SP+nn]", "nn",     "[BR:nn]", "nnnn",   "[nnnn]", "",
    "A",       "B",       "H",       "L",      "BA",      "HL",     "IX",     "IY",
    "SP",      "BR",      "NB",      "EP",     "XP",      "YP",     "SC",     "IP",
    "PC",      "[IX]",    "[IY]",    "[HL]",   "[IX+L]",  "[IY+L]", "Z",      "C",
    "V",       "M",       "NZ",      "NC",     "NV",      "P",      "LT",     "LE",
    "GT",      "GE",      "F0",      "F1",     "F2",      "F3",     "NF0",    "NF1",
    "NF2",     "NF3",
};
// clang-format on

// The number of value bytes an operand kind takes in the instruction: the kinds up to cotRefBRIm8
// take one, cotIm16 and cotRefIm16 two, all others none.
constexpr std::int32_t ValueBytes(TCPUOperand kind) {
  if (kind == cotIm16 || kind == cotRefIm16) return 2;
  if (kind <= cotRefBRIm8) return 1;
  return 0;
}

namespace checks {

constexpr bool NoEmptyMnemonic() {
  for (const std::string_view mnemonic : Mnemonics) {
    if (mnemonic.empty()) return false;
  }
  return true;
}

// The placeholder of each template stands for the value bytes ValueBytes gives its kind; only
// cotNone has an empty template.
constexpr bool TemplatesMatchTheirValueBytes() {
  for (int kind = 0; kind < kOperandCount; ++kind) {
    const std::string_view text = OperandTemplates[static_cast<std::size_t>(kind)];
    const std::int32_t placeholder = text.find("nnnn") != std::string_view::npos ? 2
                                     : text.find("nn") != std::string_view::npos ? 1
                                                                                 : 0;
    if (placeholder != ValueBytes(static_cast<TCPUOperand>(kind))) return false;
    if (text.empty() != (kind == cotNone)) return false;
  }
  return true;
}

// The relative branches, whose value is shown as the address it reaches, are the operations from
// coJRS to coCARL.
constexpr bool RelativeBranchesAreContiguous() {
  constexpr std::string_view kBranches[] = {"JRS", "JRL", "JP", "DJR", "CARS", "CARL"};
  if (coCARL - coJRS + 1 != static_cast<int>(std::size(kBranches))) return false;
  for (std::size_t i = 0; i < std::size(kBranches); ++i) {
    if (Mnemonics[coJRS + i] != kBranches[i]) return false;
  }
  return true;
}

}  // namespace checks

static_assert(kOperationCount == coTRAP + 1 && kOperandCount == cotNF3 + 1);
static_assert(Mnemonics.back() == "TRAP" && OperandTemplates.back() == "NF3");
static_assert(checks::NoEmptyMnemonic());
static_assert(checks::TemplatesMatchTheirValueBytes());
static_assert(checks::RelativeBranchesAreContiguous());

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
