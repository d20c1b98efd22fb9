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
#include "cpu/Instruction.h"
#include "cpu/InstructionTable.h"
#include "cpu/LabelTable.h"

// One line of the disassembly listing, formatted from the decoded instruction.
namespace quillon {

// What a listing reads: the code image, the prepared instruction table and the labels.
struct Disassembler {
  const CodeImage& image;
  const InstructionTable& table;
  const LabelTable& labels;
};

// Where the parts of a listing line lie in its text, as columns from its start.
struct ListingSpans {
  std::size_t labelSize = 0;       // the label of the instruction's address, before its ':'
  std::size_t mnemonicColumn = 0;  // where the mnemonic begins
  std::size_t operandsColumn = 0;  // where the operands begin; they run to the line's end
  // Where the operands name the instruction's target, when it has one: its label or "XXXXH".
  std::size_t targetColumn = 0;
  std::size_t targetSize = 0;
};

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
    spans = {};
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

  // Where the parts of the line lie in it, once it is built.
  ListingSpans spans;

 private:
  static constexpr std::size_t kFixed = 80;  // the fixed pieces, and room for a piece's 16 bytes

  void Spill();

  char own_[kRoom];
  char* room_;
  std::size_t size_ = 0;
  std::string spilled_;
};

// Builds in `line` the listing line of `instruction` in the names of `labels`, and learns where
// its parts lie in `line.spans`.
void ListingFormat(const Instruction& instruction, const LabelTable& labels, ListingLine& line);

// Decodes the instruction at `address` and builds its listing line in `line`; returns the address
// of the next instruction, not reduced modulo 65536. An instruction that needs a byte outside the
// image fails with the image's error.
std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, ListingLine& line);
// The same, and `decoded` learns the instruction.
std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, ListingLine& line,
                             Instruction& decoded);

}  // namespace quillon
