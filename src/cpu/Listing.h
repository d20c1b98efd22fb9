// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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
// A listing line as it is built. A listing of a whole code block makes some 45,000 lines, so a
// line is built in one pass straight into room that the caller gives, such as the end of the
// report's output buffer, or else into room of its own. The fixed pieces of a line (address,
// bytes, mnemonic, operand templates and numbers) take at most kFixed characters between two
// labels; only a label can be longer, and a label that would crowd them out moves the line into a
// string of its own first.
class ListingLine {
 public:
  static constexpr std::size_t kRoom = 256;

  ListingLine() : room_(own_) {}
  ListingLine(const ListingLine&) = delete;
  ListingLine& operator=(const ListingLine&) = delete;

  // The next line is built in the `kRoom` bytes at `room`.
  void BuildIn(char* room) { room_ = room; }
  void Clear() {
    size_ = 0;
    spilled_.clear();
    named = -1;
    namedStart = 0;
    namedSize = 0;
    namedRelative = false;
    namedLabel = {};
    namedValueAt = 0;
    namedValueSize = 0;
  }
  void Put(char c) { room_[size_++] = c; }
  void Put(std::string_view text) {
    std::copy(text.begin(), text.end(), room_ + size_);
    size_ += text.size();
  }
  // A text of any length, such as a label: a text that would crowd out the fixed pieces after it
  // moves the line into a string of its own first.
  void PutLong(std::string_view text);
  // Where the next piece goes, at least kFixed bytes before the room's end; SetEnd takes the end
  // of what was written there.
  char* End() { return room_ + size_; }
  void SetEnd(char* end) { size_ = static_cast<std::size_t>(end - room_); }
  std::size_t Size() const { return spilled_.size() + size_; }

  // Whether the whole line lies in the room it was given, from its start.
  bool InRoom() const { return spilled_.empty(); }
  std::string_view Text();

  // The address the last address operand named, or -1, and where its text lies in the line;
  // whether it is a branch's displacement from the instruction rather than the address itself;
  // its label, or empty.
  std::int32_t named = -1;
  bool namedRelative = false;
  std::size_t namedStart = 0;
  std::size_t namedSize = 0;
  std::string_view namedLabel;
  // Where the value bytes that give it lie among the instruction's bytes, and how many.
  std::int32_t namedValueAt = 0;
  std::int32_t namedValueSize = 0;

 private:
  static constexpr std::size_t kFixed = 80;  // the fixed pieces, and room for a piece's 16 bytes

  void Spill();

  char own_[kRoom];
  char* room_;
  std::size_t size_ = 0;
  std::string spilled_;
};

// What the decode of one instruction found, each part from where it comes: the bytes from the
// image, the operation from the instruction table, the labels from the label table, and the
// operands as they are formatted, in a text of their own. Valid until the next decode into it.
struct DecodedInstruction {
  const TCPUMicroCode* entry = nullptr;
  std::array<std::uint8_t, 4> code{};  // the instruction's entry->Size bytes
  std::string_view label;              // of the instruction's address, or empty
  std::size_t mnemonicColumn = 0;      // where the mnemonic begins in the line
  std::string_view operands;
  std::int32_t target = -1;      // the address a jump, call or absolute memory operand names, or -1
  std::string_view targetText;   // where the operands name it: a part of `operands`
  std::string_view targetLabel;  // its label, or empty
  bool targetRelative = false;   // reached by a displacement from the instruction
  // Where the value bytes that give the target lie among `code`, and how many.
  std::int32_t targetValueAt = 0;
  std::int32_t targetValueSize = 0;
  ListingLine operandsLine;  // where the operands are built
};

// Builds in `line` the listing line of the instruction at `address`; returns the address of the
// next instruction, not reduced modulo 65536. `decoded`, when given, learns the instruction's
// parts. An instruction that needs a byte outside the image fails with the image's error.
std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, ListingLine& line,
                             DecodedInstruction* decoded = nullptr);

}  // namespace quillon
