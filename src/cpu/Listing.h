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
// Where the pieces of a listing line lie in it, and what its instruction names.
struct ListingParts {
  std::size_t labelSize = 0;      // the label that starts the line, 0 when there is none
  std::size_t operandsStart = 0;  // the operands run from here to the line's end
  const TCPUMicroCode* entry = nullptr;
  std::int32_t target = -1;     // the address a jump, call or absolute memory operand names, or -1
  std::size_t targetStart = 0;  // where the target's text (label or "nnnnH") lies in the line
  std::size_t targetSize = 0;
};

// Replaces `line` with the listing line of the instruction at `address`; returns the address of
// the next instruction, not reduced modulo 65536. `parts`, when given, learns the line's pieces.
std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, std::string& line,
                             ListingParts* parts = nullptr);

}  // namespace quillon
