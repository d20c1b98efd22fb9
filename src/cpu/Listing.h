// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "cpu/CodeImage.h"
#include "cpu/InstructionTable.h"
#include "cpu/LabelTable.h"

// One line of the disassembly listing, built from the inside out.
namespace quillon {

// What a listing reads: the code image, the prepared instruction table and the labels.
struct Disassembler {
  const CodeImage& image;
  const InstructionTable& table;
  const LabelTable& labels;
};

std::string FormatOperand(const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                          std::int32_t address, std::int32_t offset);
std::string FormatInstruction(const Disassembler& cpu, const TCPUMicroCode& entry,
                              std::int32_t address);
// Replaces `line` with the listing line of the instruction at `address`; returns the address of
// the next instruction, not reduced modulo 65536.
std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, std::string& line);

}  // namespace quillon
