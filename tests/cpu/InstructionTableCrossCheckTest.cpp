// SPDX-License-Identifier: MIT
// A second, independent statement of the S1C88 instruction table, written in the compact row form
// of the instruction set reference, expanded here and compared with InstructionTable entry by
// entry. A transcription slip on either side shows up as a named mismatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/InstructionTable.h"

namespace quillon {
namespace {

// One row per opcode range: "[page ]first[-last] | operation | operand 1 | operand 2 | size |
// cycles". The page is "CE" or "CF" after a prefix and absent on the one-byte page. A single value
// applies to every opcode of the row; values separated by "/" give one per opcode in opcode order.
// Operands are template texts; "none" is an absent operand.
// clang-format off
constexpr std::string_view kRows[] = {
    "00-07 | ADD | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "08-0F | ADC | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "10-17 | SUB | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "18-1F | SBC | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "20-27 | AND | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "28-2F | OR | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "30-37 | CP | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "38-3F | XOR | A | A/B/nn/[HL]/[BR:nn]/[nnnn]/[IX]/[IY] | 1/1/2/1/2/3/1/1 | 2/2/2/2/3/4/2/2",
    "40-47 | LD | A | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 1/1/1/1/3/2/2/2",
    "48-4F | LD | B | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 1/1/1/1/3/2/2/2",
    "50-57 | LD | L | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 1/1/1/1/3/2/2/2",
    "58-5F | LD | H | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 1/1/1/1/3/2/2/2",
    "60-67 | LD | [IX] | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 2/2/2/2/4/3/3/3",
    "68-6F | LD | [HL] | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 2/2/2/2/4/3/3/3",
    "70-77 | LD | [IY] | A/B/L/H/[BR:nn]/[HL]/[IX]/[IY] | 1/1/1/1/2/1/1/1 | 2/2/2/2/4/3/3/3",
    "78-7B | LD | [BR:nn] | A/B/L/H | 2 | 3",
    "7D-7F | LD | [BR:nn] | [HL]/[IX]/[IY] | 2 | 4",
    "80-86 | INC | A/B/L/H/BR/[BR:nn]/[HL] | none | 1/1/1/1/1/2/1 | 2/2/2/2/2/4/3",
    "87 | INCw | SP | none | 1 | 2",
    "88-8E | DEC | A/B/L/H/BR/[BR:nn]/[HL] | none | 1/1/1/1/1/2/1 | 2/2/2/2/2/4/3",
    "8F | DECw | SP | none | 1 | 2",
    "90-93 | INCw | BA/HL/IX/IY | none | 1 | 2",
    "94-97 | BIT | A/[HL]/A/B | B/nn/nn/nn | 1/2/2/2 | 2/3/2/2",
    "98-9B | DECw | BA/HL/IX/IY | none | 1 | 2",
    "9C | AND | SC | nn | 2 | 2",
    "9D | OR | SC | nn | 2 | 2",
    "9E | XOR | SC | nn | 2 | 2",
    "9F | LD | SC | nn | 2 | 3",
    "A0-A3 | PUSHw | BA/HL/IX/IY | none | 1 | 4",
    "A4-A5 | PUSH | BR/EP | none | 1 | 3",
    "A6 | PUSHw | IP | none | 1 | 4",
    "A7 | PUSH | SC | none | 1 | 3",
    "A8-AB | POPw | BA/HL/IX/IY | none | 1 | 3",
    "AC-AD | POP | BR/EP | none | 1 | 2",
    "AE | POPw | IP | none | 1 | 3",
    "AF | POP | SC | none | 1 | 2",
    "B0-B7 | LD | A/B/L/H/BR/[HL]/[IX]/[IY] | nn | 2 | 2/2/2/2/2/3/3/3",
    "B8-BF | LDw | BA/HL/IX/IY/[nnnn]/[nnnn]/[nnnn]/[nnnn] | [nnnn]/[nnnn]/[nnnn]/[nnnn]/BA/HL/IX/IY | 3 | 3/3/3/3/5/5/5/5",
    "C0-C3 | ADDw | BA/HL/IX/IY | nnnn | 3 | 3",
    "C4-C7 | LDw | BA/HL/IX/IY | nnnn | 3 | 3",
    "C8-CB | EXw | BA | HL/IX/IY/SP | 1 | 3",
    "CC-CD | EX | A | B/[HL] | 1 | 2/3",
    "D0-D3 | SUBw | BA/HL/IX/IY | nnnn | 3 | 3",
    "D4-D7 | CPw | BA/HL/IX/IY | nnnn | 3 | 3",
    "D8 | AND | [BR:nn] | nn | 3 | 5",
    "D9 | OR | [BR:nn] | nn | 3 | 5",
    "DA | XOR | [BR:nn] | nn | 3 | 5",
    "DB | CP | [BR:nn] | nn | 3 | 4",
    "DC | BIT | [BR:nn] | nn | 3 | 4",
    "DD | LD | [BR:nn] | nn | 3 | 4",
    "DE | PACK | none | none | 1 | 2",
    "DF | UPCK | none | none | 1 | 2",
    "E0-E3 | CARS | C/NC/Z/NZ | nn | 2 | 2",
    "E4-E7 | JRS | C/NC/Z/NZ | nn | 2 | 2",
    "E8-EB | CARL | C/NC/Z/NZ | nnnn | 3 | 3",
    "EC-EF | JRL | C/NC/Z/NZ | nnnn | 3 | 3",
    "F0 | CARS | nn | none | 2 | 4",
    "F1 | JRS | nn | none | 2 | 2",
    "F2 | CARL | nnnn | none | 3 | 5",
    "F3 | JRL | nnnn | none | 3 | 3",
    "F4 | JP | HL | none | 1 | 2",
    "F5 | DJR | NZ | nn | 2 | 4",
    "F6-F7 | SWAP | A/[HL] | none | 1 | 2/3",
    "F8 | RET | none | none | 1 | 3",
    "F9 | RETE | none | none | 1 | 4",
    "FA | RETS | none | none | 1 | 5",
    "FB | CALL | [nnnn] | none | 3 | 7",
    "FC | INT | nn | none | 2 | 7",
    "FD | JP | nn | none | 2 | 4",
    "FF | NOP | none | none | 1 | 2",
    "CE 00-07 | ADD | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 08-0F | ADC | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 10-17 | SUB | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 18-1F | SBC | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 20-27 | AND | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 28-2F | OR | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 30-37 | CP | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/3/4/4/4",
    "CE 38-3F | XOR | A/A/A/A/[HL]/[HL]/[HL]/[HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/nn/[IX]/[IY] | 3/3/2/2/2/3/2/2 | 4/4/4/4/4/5/5/5",
    "CE 40-47 | LD | A/A/A/A/[IX+nn]/[IY+nn]/[IX+L]/[IY+L] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/A/A/A/A | 3/3/2/2/3/3/2/2 | 4",
    "CE 48-4F | LD | B/B/B/B/[IX+nn]/[IY+nn]/[IX+L]/[IY+L] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/B/B/B/B | 3/3/2/2/3/3/2/2 | 4",
    "CE 50-57 | LD | L/L/L/L/[IX+nn]/[IY+nn]/[IX+L]/[IY+L] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/L/L/L/L | 3/3/2/2/3/3/2/2 | 4",
    "CE 58-5F | LD | H/H/H/H/[IX+nn]/[IY+nn]/[IX+L]/[IY+L] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L]/H/H/H/H | 3/3/2/2/3/3/2/2 | 4",
    "CE 60-63 | LD | [HL] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L] | 3/3/2/2 | 5",
    "CE 68-6B | LD | [IX] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L] | 3/3/2/2 | 5",
    "CE 78-7B | LD | [IY] | [IX+nn]/[IY+nn]/[IX+L]/[IY+L] | 3/3/2/2 | 5",
    "CE 80-83 | SLA | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 84-87 | SLL | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 88-8B | SRA | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 8C-8F | SRL | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 90-93 | RL | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 94-97 | RLC | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 98-9B | RR | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE 9C-9F | RRC | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE A0-A3 | CPL | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE A4-A7 | NEG | A/B/[BR:nn]/[HL] | none | 2/2/3/2 | 3/3/5/4",
    "CE A8 | SEP | none | none | 2 | 3",
    "CE AE | HALT | none | none | 2 | 3",
    "CE AF | SLP | none | none | 2 | 3",
    "CE B0-B2 | AND | B/L/H | nn | 3 | 2",
    "CE B4-B6 | OR | B/L/H | nn | 3 | 3",
    "CE B8-BA | XOR | B/L/H | nn | 3 | 3",
    "CE BC-BF | CP | B/L/H/BR | nn | 3 | 3",
    "CE C0-C7 | LD | A/A/BR/SC/NB/EP/XP/YP | BR/SC/A/A/nn/nn/nn/nn | 2/2/2/2/3/3/3/3 | 2/2/2/3/4/3/3/3",
    "CE C8-CF | LD | A/A/A/A/NB/EP/XP/YP | NB/EP/XP/YP/A/A/A/A | 2 | 2/2/2/2/3/2/2/2",
    "CE D0-D7 | LD | A/B/L/H/[nnnn]/[nnnn]/[nnnn]/[nnnn] | [nnnn]/[nnnn]/[nnnn]/[nnnn]/A/B/L/H | 4 | 5",
    "CE D8 | MLT | none | none | 2 | 12",
    "CE D9 | DIV | none | none | 2 | 13",
    "CE E0-E7 | JRS | LT/LE/GT/GE/V/NV/P/M | nn | 3 | 3",
    "CE E8-EF | JRS | F0/F1/F2/F3/NF0/NF1/NF2/NF3 | nn | 3 | 3",
    "CE F0-F7 | CARS | LT/LE/GT/GE/V/NV/P/M | nn | 3 | 3",
    "CE F8-FF | CARS | F0/F1/F2/F3/NF0/NF1/NF2/NF3 | nn | 3 | 3",
    "CF 00-03 | ADDw | BA | BA/HL/IX/IY | 2 | 4",
    "CF 04-07 | ADCw | BA | BA/HL/IX/IY | 2 | 4",
    "CF 08-0B | SUBw | BA | BA/HL/IX/IY | 2 | 4",
    "CF 0C-0F | SBCw | BA | BA/HL/IX/IY | 2 | 4",
    "CF 18-1B | CPw | BA | BA/HL/IX/IY | 2 | 4",
    "CF 20-23 | ADDw | HL | BA/HL/IX/IY | 2 | 4",
    "CF 24-27 | ADCw | HL | BA/HL/IX/IY | 2 | 4",
    "CF 28-2B | SUBw | HL | BA/HL/IX/IY | 2 | 4",
    "CF 2C-2F | SBCw | HL | BA/HL/IX/IY | 2 | 4",
    "CF 38-3B | CPw | HL | BA/HL/IX/IY | 2 | 4",
    "CF 40-45 | ADDw | IX/IX/IY/IY/SP/SP | BA/HL/BA/HL/BA/HL | 2 | 4",
    "CF 48-4D | SUBw | IX/IX/IY/IY/SP/SP | BA/HL/BA/HL/BA/HL | 2 | 4",
    "CF 5C-5D | CPw | SP | BA/HL | 2 | 4",
    "CF 60-61 | ADCw | BA/HL | nnnn | 4 | 4",
    "CF 62-63 | SBCw | BA/HL | nnnn | 4 | 4",
    "CF 68 | ADDw | SP | nnnn | 4 | 4",
    "CF 6A | SUBw | SP | nnnn | 4 | 4",
    "CF 6C | CPw | SP | nnnn | 4 | 4",
    "CF 6E | LDw | SP | nnnn | 4 | 4",
    "CF 70-77 | LDw | BA/HL/IX/IY/[SP+nn]/[SP+nn]/[SP+nn]/[SP+nn] | [SP+nn]/[SP+nn]/[SP+nn]/[SP+nn]/BA/HL/IX/IY | 3 | 6",
    "CF 78 | LDw | SP | [nnnn] | 4 | 4",
    "CF 7C | LDw | [nnnn] | SP | 4 | 6",
    "CF B0-B3 | PUSH | A/B/L/H | none | 2 | 3",
    "CF B4-B7 | POP | A/B/L/H | none | 2 | 3",
    "CF B8 | PUSH_ALL | none | none | 2 | 12",
    "CF B9 | PUSH_ALE | none | none | 2 | 15",
    "CF BC | POP_ALL | none | none | 2 | 11",
    "CF BD | POP_ALE | none | none | 2 | 14",
    "CF C0-C7 | LDw | BA/HL/IX/IY/[HL]/[HL]/[HL]/[HL] | [HL]/[HL]/[HL]/[HL]/BA/HL/IX/IY | 2 | 5",
    "CF D0-D7 | LDw | BA/HL/IX/IY/[IX]/[IX]/[IX]/[IX] | [IX]/[IX]/[IX]/[IX]/BA/HL/IX/IY | 2 | 5",
    "CF D8-DF | LDw | BA/HL/IX/IY/[IY]/[IY]/[IY]/[IY] | [IY]/[IY]/[IY]/[IY]/BA/HL/IX/IY | 2 | 5",
    "CF E0-E7 | LDw | BA/BA/BA/BA/HL/HL/HL/HL | BA/HL/IX/IY/BA/HL/IX/IY | 2 | 2",
    "CF E8-EF | LDw | IX/IX/IX/IX/IY/IY/IY/IY | BA/HL/IX/IY/BA/HL/IX/IY | 2 | 2",
    "CF F0-F5 | LDw | SP/SP/SP/SP/HL/HL | BA/HL/IX/IY/SP/PC | 2 | 2",
    "CF F8-FA | LDw | BA/BA/IX | SP/PC/SP | 2 | 2",
    "CF FE | LDw | IY | SP | 2 | 2",
};

// Every opcode no row names holds BAD with no operands: "[page ]ranges | size | cycles".
constexpr std::string_view kBadRows[] = {
    "7C, CE-CF, FE | 1 | 2",
    "CE 64-67, 6C-77, 7C-7F, A9-AD, B3, B7, BB, DA-DF | 2 | 2",
    "CF 10-17, 1C-1F, 30-37, 3C-3F, 46-47, 4E-5B, 5E-5F, 64-67, 69, 6B, 6D, 6F, 79-7B, 7D-AF, BA-BB, BE-BF, C8-CF, F6-F7, FB-FD, FF | 2 | 2",
};

// The position of a text is the numeric value of its operation, so the order here matters as much
// as the spelling. Transcription::Operation turns a found position in Mnemonics into an
// enumeration value; this separate list is what pins that order down. A text left out would shift
// the ones after it and show up as a run of mismatches.
constexpr std::array<std::string_view, kOperationCount> kMnemonicTexts = {
    "ADD", "ADC", "SUB", "SBC", "AND", "OR", "XOR", "CP",
    "BIT", "INC", "DEC", "MLT", "DIV", "CPL", "NEG", "LD",
    "EX", "SWAP", "RL", "RLC", "RR", "RRC", "SLA", "SLL",
    "SRA", "SRL", "PACK", "UPCK", "SEP", "ADDw", "ADCw", "SUBw",
    "SBCw", "CPw", "INCw", "DECw", "LDw", "EXw", "PUSH", "PUSHw",
    "POP", "POPw", "PUSH_ALL", "POP_ALL", "PUSH_ALE", "POP_ALE", "JRS", "JRL",
    "JP", "DJR", "CARS", "CARL", "CALL", "RET", "RETE", "RETS",
    "INT", "NOP", "HALT", "SLP", "BAD", "TRAP",
};

// Indexed by operand kind, in enumeration order. The first five texts each hold a single nn, and
// ImpliedSize relies on those kinds coming first when it counts value bytes.
constexpr std::array<std::string_view, kOperandCount> kTemplateTexts = {
    "[IX+nn]", "[IY+nn]", "[SP+nn]", "nn", "[BR:nn]", "nnnn", "[nnnn]", "",
    "A", "B", "H", "L", "BA", "HL", "IX", "IY",
    "SP", "BR", "NB", "EP", "XP", "YP", "SC", "IP",
    "PC", "[IX]", "[IY]", "[HL]", "[IX+L]", "[IY+L]", "Z", "C",
    "V", "M", "NZ", "NC", "NV", "P", "LT", "LE",
    "GT", "GE", "F0", "F1", "F2", "F3", "NF0", "NF1",
    "NF2", "NF3",
};
// clang-format on

struct Expected {
  // Put's callers fill this struct by position: size, cycles, operation, operand 1, operand 2.
  // Size and Cycles share a type, so swapping their declarations would still compile but exchange
  // the two values in each expanded entry. Size counts the prefix byte as well.
  std::int32_t Size;
  std::int32_t Cycles;
  TCPUOperation Operation;
  TCPUOperand Operand1;
  TCPUOperand Operand2;
};

// "CE 44" for a prefixed opcode, "44" on the one-byte page.
std::string IndexName(int index) {
  // The quotient by 256 picks the page and the remainder gives two hex digits. For 324 the page is
  // 1 and the remainder 68, which is 4 * 16 + 4, hence "CE 44". With three pages the index must
  // lie in 0 to 767.
  static constexpr std::string_view kPages[] = {"", "CE ", "CF "};
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string name(kPages[index / 256]);
  name += kDigits[(index % 256) / 16];
  name += kDigits[index % 16];
  return name;
}

// Strips spaces only, and returns a view into the same characters, so the result lives as long as
// the text passed in. A text of nothing but spaces becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Returns at least one part, even for empty text, which is why callers may use front() and back()
// unchecked. Empty parts are kept, so a doubled or trailing separator changes the count and is
// noticed by the callers. The parts are views into the row literals and stay valid after the
// vector is gone.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(Trim(text.substr(0, at)));
    // The last part has to leave the loop here: npos + 1 wraps to 0, so the next line would remove
    // nothing and the loop would not end.
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Collects the expanded table and every fault found in the rows while expanding them.
class Transcription {
 public:
  // The search for gaps has to come last, because an index counts as missing only once both row
  // lists have been expanded. Between the two lists the order decides just which entry is kept
  // when both name the same index: the first one stored stays.
  Transcription() {
    for (std::string_view row : kRows) AddRow(row);
    for (std::string_view row : kBadRows) AddBadRow(row);
    for (int index = 0; index < kInstructionCount; ++index) {
      if (!entries_[static_cast<std::size_t>(index)]) Fault(index, "named by no row");
    }
  }

  // Empty when no row filled the index, so test the result before dereferencing it. The index is
  // not range checked and must lie in 0 to kInstructionCount - 1.
  const std::optional<Expected>& operator[](int index) const {
    return entries_[static_cast<std::size_t>(index)];
  }
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  // First is a full table index with the page offset already added, not the bare opcode. Count is
  // the number of values each cell of the row has to supply.
  struct Range {
    int First = 0;
    int Count = 0;
  };

  // Used once a table index is known; the overload below quotes the whole row when its text could
  // not be expanded. Both only record the fault and let expansion go on, so a single run can
  // report several slips.
  void Fault(int index, const std::string& what) {
    faults_.push_back(IndexName(index) + ": " + what);
  }
  void Fault(std::string_view row, const std::string& what) {
    faults_.push_back("row \"" + std::string(row) + "\": " + what);
  }

  // Accepts exactly two hex digits and nothing else. The length check keeps the value at FF or
  // below, so adding a page offset cannot spill into the next page, and the end check rejects text
  // such as "4G", where parsing would stop after the first digit.
  static std::optional<int> Hex(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.size() != 2) {
      return std::nullopt;
    }
    return value;
  }

  // Strips a "CE " or "CF " page prefix from `text` and returns the page's first index.
  static int TakePage(std::string_view& text) {
    // The space is part of the match. Without it, a range such as "CE-CF" on the one-byte page
    // would be taken for a page prefix.
    if (text.starts_with("CE ")) {
      text.remove_prefix(3);
      return 256;
    }
    if (text.starts_with("CF ")) {
      text.remove_prefix(3);
      return 512;
    }
    return 0;
  }

  // A single opcode such as "87" splits into one part, so front and back are the same bound and
  // the count becomes 1. The page is passed in because the caller has already cut the prefix off
  // the text.
  std::optional<Range> ParseRange(std::string_view row, std::string_view text, int page) {
    const std::vector<std::string_view> bounds = Split(text, '-');
    const std::optional<int> first = Hex(bounds.front());
    const std::optional<int> last = Hex(bounds.back());
    // The null checks stand before the comparison, since dereferencing an empty bound is
    // undefined. A reversed range is refused here, which keeps Count at 1 or more.
    if (bounds.size() > 2 || !first || !last || *last < *first) {
      Fault(row, "bad opcode range \"" + std::string(text) + "\"");
      return std::nullopt;
    }
    // For "CE 40-47" the page is 256, so First is 256 + 64 = 320 and Count is 0x47 - 0x40 + 1 = 8.
    return Range{page + *first, *last - *first + 1};
  }

  // The values of one cell, one per opcode of the row.
  std::optional<std::vector<std::string_view>> Cell(std::string_view row, std::string_view text,
                                                    int count) {
    std::vector<std::string_view> values = Split(text, '/');
    if (values.size() == 1) values.assign(static_cast<std::size_t>(count), values.front());
    // Seven values for eight opcodes do not tell which opcode was forgotten, so the cell is
    // refused as a whole instead of being matched up from the left with the later values shifted.
    if (values.size() != static_cast<std::size_t>(count)) {
      Fault(row, "cell \"" + std::string(text) + "\" does not give " + std::to_string(count) +
                     " values");
      return std::nullopt;
    }
    return values;
  }

  // The lookup goes through the table under test, so the value returned is right only if Mnemonics
  // follows the enumeration. The test MnemonicsAreTheOperationNames checks that order against
  // kMnemonicTexts. The match is exact and case sensitive: "LD" and "LDw" are different
  // operations.
  std::optional<TCPUOperation> Operation(std::string_view row, std::string_view text) {
    const auto found = std::find(Mnemonics.begin(), Mnemonics.end(), text);
    if (found == Mnemonics.end()) {
      Fault(row, "unknown operation \"" + std::string(text) + "\"");
      return std::nullopt;
    }
    return static_cast<TCPUOperation>(found - Mnemonics.begin());
  }

  std::optional<TCPUOperand> Operand(std::string_view row, std::string_view text) {
    // Absence is spelled out in the rows and mapped directly, without a search through the
    // templates.
    if (text == "none") return cotNone;
    const auto found = std::find(OperandTemplates.begin(), OperandTemplates.end(), text);
    // A blank cell is refused even if the search finds an empty template, so a forgotten operand
    // cannot pass for an absent one.
    if (text.empty() || found == OperandTemplates.end()) {
      Fault(row, "unknown operand \"" + std::string(text) + "\"");
      return std::nullopt;
    }
    return static_cast<TCPUOperand>(found - OperandTemplates.begin());
  }

  // Reads decimal, unlike Hex, and demands that the whole text is used, so "2x" is a fault and not
  // 2.
  std::optional<std::int32_t> Number(std::string_view row, std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
      Fault(row, "bad number \"" + std::string(text) + "\"");
      return std::nullopt;
    }
    return value;
  }

  // The length an entry's operand kinds imply: opcode (and prefix) plus their value bytes.
  static std::int32_t ImpliedSize(int index, const Expected& entry) {
    const auto valueBytes = [](TCPUOperand kind) {
      if (kind == cotIm16 || kind == cotRefIm16) return 2;
      // This compares enumeration order: the kinds up to cotRefBRIm8 are the ones whose text holds
      // a single nn. Registers, flags, conditions and cotNone come later and add nothing. A new
      // kind inserted among the first five would be counted as one byte.
      return kind <= cotRefBRIm8 ? 1 : 0;
    };
    // CE D0, LD A,[nnnn], gives 2 + 0 + 2 = 4, and DD, LD [BR:nn],nn, gives 1 + 1 + 1 = 3, as
    // their rows say.
    return (index < 256 ? 1 : 2) + valueBytes(entry.Operand1) + valueBytes(entry.Operand2);
  }

  void Put(int index, const Expected& entry) {
    std::optional<Expected>& slot = entries_[static_cast<std::size_t>(index)];
    // The first entry wins and the second is only reported. Overwriting it would make the later
    // comparison depend on row order.
    if (slot) {
      Fault(index, "named by more than one row");
      return;
    }
    // A wrong size is recorded but the entry is still stored below. That way the index is not also
    // reported as unnamed, and the comparison with the real table still covers it.
    if (entry.Size != ImpliedSize(index, entry)) {
      Fault(index, "size " + std::to_string(entry.Size) + " but operands imply " +
                       std::to_string(ImpliedSize(index, entry)));
    }
    if (entry.Operand1 == cotNone && entry.Operand2 != cotNone) {
      Fault(index, "second operand without a first");
    }
    slot = entry;
  }

  void AddRow(std::string_view row) {
    const std::vector<std::string_view> cells = Split(row, '|');
    // The cells are indexed by number further down, so a row with a missing or extra bar has to
    // stop here.
    if (cells.size() != 6) {
      Fault(row, "does not have six cells");
      return;
    }
    // A separate view, because TakePage shortens what it is given. The row itself stays whole for
    // the fault messages.
    std::string_view opcodes = cells[0];
    const int page = TakePage(opcodes);
    const std::optional<Range> range = ParseRange(row, opcodes, page);
    if (!range) return;
    // The remaining cells are all parsed before any result is tested, so a row with several bad
    // cells reports each of them at once. Only the range had to come first, since its count
    // decides how many values a cell must give.
    const std::optional<TCPUOperation> operation = Operation(row, cells[1]);
    const auto operands1 = Cell(row, cells[2], range->Count);
    const auto operands2 = Cell(row, cells[3], range->Count);
    const auto sizes = Cell(row, cells[4], range->Count);
    const auto cycles = Cell(row, cells[5], range->Count);
    if (!operation || !operands1 || !operands2 || !sizes || !cycles) return;
    for (std::size_t i = 0; i < static_cast<std::size_t>(range->Count); ++i) {
      const auto operand1 = Operand(row, (*operands1)[i]);
      const auto operand2 = Operand(row, (*operands2)[i]);
      const auto size = Number(row, (*sizes)[i]);
      const auto cycle = Number(row, (*cycles)[i]);
      // Entries already put for this row stay in place. The rest of its opcodes remain empty, so
      // unless another row names them they are reported a second time as named by no row.
      if (!operand1 || !operand2 || !size || !cycle) return;
      // In the row "CE 40-47" the step i = 4 lands on 320 + 4 = 324, that is CE 44: LD [IX+nn],A
      // with size 3 and 4 cycles.
      Put(range->First + static_cast<int>(i), {*size, *cycle, *operation, *operand1, *operand2});
    }
  }

  // Takes one page prefix for the whole comma-separated list, so ranges on different pages need
  // rows of their own. Size and cycles are shared by all ranges of the row.
  void AddBadRow(std::string_view row) {
    const std::vector<std::string_view> cells = Split(row, '|');
    if (cells.size() != 3) {
      Fault(row, "does not have three cells");
      return;
    }
    std::string_view opcodes = cells[0];
    const int page = TakePage(opcodes);
    const std::optional<std::int32_t> size = Number(row, cells[1]);
    const std::optional<std::int32_t> cycles = Number(row, cells[2]);
    if (!size || !cycles) return;
    for (std::string_view text : Split(opcodes, ',')) {
      const std::optional<Range> range = ParseRange(row, text, page);
      if (!range) return;
      // "CE 64-67" fills indices 356 to 359. Put also applies its duplicate check here, so an
      // opcode listed as bad and described in kRows is reported.
      for (int index = range->First; index < range->First + range->Count; ++index) {
        Put(index, {*size, *cycles, coBAD, cotNone, cotNone});
      }
    }
  }

  // An empty slot means that no row has named the index yet. Put uses this to detect duplicates
  // and the constructor to find gaps.
  std::array<std::optional<Expected>, kInstructionCount> entries_;
  std::vector<std::string> faults_;
};

// A name for an enumeration value that may lie outside its text table.
template <std::size_t N>
std::string Text(const std::array<std::string_view, N>& texts, int value) {
  // The table under test may hold a value with no text, and the failure message must not read past
  // the array while reporting it. Such a value prints as its number, for example "#70". The sign
  // is tested first because a negative value would turn into a huge one in the cast.
  if (value < 0 || static_cast<std::size_t>(value) >= N) return "#" + std::to_string(value);
  return "\"" + std::string(texts[static_cast<std::size_t>(value)]) + "\"";
}

TEST(InstructionTableCrossCheck, MnemonicsAreTheOperationNames) {
  for (int value = 0; value < kOperationCount; ++value) {
    EXPECT_EQ(Mnemonics[static_cast<std::size_t>(value)],
              kMnemonicTexts[static_cast<std::size_t>(value)])
        << "operation " << value;
  }
  // The loop compares two lists by position and says nothing about the enumerators themselves.
  // These lines tie some of them to their texts, so they would show an enumeration shifted against
  // both lists.
  EXPECT_EQ(Mnemonics[coPUSH_ALL], "PUSH_ALL");
  EXPECT_EQ(Mnemonics[coADDw], "ADDw");
  EXPECT_EQ(Mnemonics[coBAD], "BAD");
  EXPECT_EQ(Mnemonics[coTRAP], "TRAP");
}

TEST(InstructionTableCrossCheck, OperandTemplatesAreTheKindsTexts) {
  for (int value = 0; value < kOperandCount; ++value) {
    EXPECT_EQ(OperandTemplates[static_cast<std::size_t>(value)],
              kTemplateTexts[static_cast<std::size_t>(value)])
        << "operand kind " << value;
  }
  // Same purpose as the named checks for the mnemonics. The one for cotRefBRIm8 matters in
  // particular, since ImpliedSize uses that kind as the upper limit for one-byte values.
  EXPECT_EQ(OperandTemplates[cotRefIX_Im8], "[IX+nn]");
  EXPECT_EQ(OperandTemplates[cotRefBRIm8], "[BR:nn]");
  EXPECT_EQ(OperandTemplates[cotRefIY_L], "[IY+L]");
  EXPECT_EQ(OperandTemplates[cotNone], "");
  EXPECT_EQ(OperandTemplates[cotNF3], "NF3");
}

TEST(InstructionTableCrossCheck, RowsNameEveryIndexExactlyOnce) {
  const Transcription expected;
  // Each fault becomes a non-fatal failure of its own, so the whole list is printed in one run.
  // The test passes when the list is empty.
  for (const std::string& fault : expected.Faults()) ADD_FAILURE() << fault;
}

TEST(InstructionTableCrossCheck, EveryEntryMatchesItsRow) {
  const Transcription expected;
  const InstructionTable table;
  int agreeing = 0;
  for (int index = 0; index < kInstructionCount; ++index) {
    // An index without a row has nothing to compare with. Skipping it does not hide it, because it
    // is then missing from the count checked at the end.
    if (!expected[index]) continue;
    const Expected& want = *expected[index];
    const TCPUMicroCode& have = table[index];
    const std::string name = IndexName(index);
    // Worked out apart from the expectations below, which report a mismatch but return no result
    // that could be counted.
    const bool same = have.Operation == want.Operation && have.Operand1 == want.Operand1 &&
                      have.Operand2 == want.Operand2 && have.Size == want.Size &&
                      have.Cycles == want.Cycles;
    // The values are compared as int so that a failure shows plain numbers, with the names added
    // by Text. The braces make the compiler reject the conversion if it could lose part of the
    // value.
    EXPECT_EQ(int{have.Operation}, int{want.Operation})
        << name << " Operation: " << Text(Mnemonics, have.Operation) << " instead of "
        << Text(Mnemonics, want.Operation);
    EXPECT_EQ(int{have.Operand1}, int{want.Operand1})
        << name << " Operand1: " << Text(OperandTemplates, have.Operand1) << " instead of "
        << Text(OperandTemplates, want.Operand1);
    EXPECT_EQ(int{have.Operand2}, int{want.Operand2})
        << name << " Operand2: " << Text(OperandTemplates, have.Operand2) << " instead of "
        << Text(OperandTemplates, want.Operand2);
    EXPECT_EQ(have.Size, want.Size) << name << " Size";
    EXPECT_EQ(have.Cycles, want.Cycles) << name << " Cycles";
    if (same) ++agreeing;
  }
  // Guards against passing by comparing too little: with no rows expanded, every index would be
  // skipped and no expectation above would run.
  EXPECT_EQ(agreeing, kInstructionCount);
}

}  // namespace
}  // namespace quillon
