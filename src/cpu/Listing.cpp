// SPDX-License-Identifier: MIT
#include "cpu/Listing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "cpu/Hex.h"

namespace quillon {

namespace {

// A short text in the 16 bytes that ListingLine::PutPiece copies at once.
struct Piece {
  char text[16] = {};
  std::size_t size = 0;
};

constexpr Piece MakePiece(std::string_view text) {
  Piece piece;
  for (std::size_t i = 0; i < text.size(); ++i) piece.text[i] = text[i];
  piece.size = text.size();
  return piece;
}

// An operand template cut at its placeholder ("nnnn" for two value bytes, else "nn" for one); a
// template without one is all `before`.
struct OperandPieces {
  Piece before;
  Piece after;
  int width = 0;  // value bytes; 0 when the template has no placeholder
};

constexpr OperandPieces CutTemplate(std::string_view pattern) {
  for (const int width : {2, 1}) {
    const std::size_t at = pattern.find(width == 2 ? "nnnn" : "nn");
    if (at != std::string_view::npos) {
      return {MakePiece(pattern.substr(0, at)),
              MakePiece(pattern.substr(at + 2 * static_cast<std::size_t>(width))), width};
    }
  }
  return {MakePiece(pattern), {}, 0};
}

constexpr std::array<OperandPieces, kOperandCount> kOperandPieces = [] {
  std::array<OperandPieces, kOperandCount> pieces{};
  for (std::size_t kind = 0; kind < pieces.size(); ++kind) {
    pieces[kind] = CutTemplate(OperandTemplates[kind]);
  }
  return pieces;
}();

// An operand reads as many value bytes as its placeholder shows.
constexpr bool PiecesReadTheValueBytes() {
  for (int kind = 0; kind < kOperandCount; ++kind) {
    if (kOperandPieces[static_cast<std::size_t>(kind)].width !=
        ValueBytes(static_cast<TCPUOperand>(kind)))
      return false;
  }
  return true;
}
static_assert(PiecesReadTheValueBytes());

// "%-4s ": each mnemonic filled with blanks to four characters, and one blank. A mnemonic too
// long for a piece stops the build here.
constexpr std::array<Piece, kOperationCount> kMnemonicFields = [] {
  std::array<Piece, kOperationCount> fields{};
  for (std::size_t operation = 0; operation < fields.size(); ++operation) {
    Piece& field = fields[operation];
    for (const char c : Mnemonics[operation]) field.text[field.size++] = c;
    while (field.size < 4) field.text[field.size++] = ' ';
    field.text[field.size++] = ' ';
  }
  return fields;
}();

// Each byte value as two hexadecimal digits and a blank: one piece of the bytes column; and
// three blanks where the instruction has no more bytes.
constexpr std::size_t kNoByte = 256;
const std::array<Piece, 257> kBytePieces = [] {
  std::array<Piece, 257> pieces{};
  for (std::size_t value = 0; value < kNoByte; ++value) {
    const char text[] = {kHexPairs[2 * value], kHexPairs[2 * value + 1], ' '};
    pieces[value] = MakePiece(std::string_view(text, 3));
  }
  pieces[kNoByte] = MakePiece("   ");
  return pieces;
}();

// The pieces of a line are written at a cursor `at` that each step takes and returns, so that it
// stays in a register: the line's own end is set only where a label may have to move the line
// (ListingLine::PutLong).
char* PutPiece(char* at, const Piece& piece) {
  std::memcpy(at, piece.text, 16);
  return at + piece.size;
}

// `value` as exactly `digits` (2 or 4) upper-case hexadecimal digits.
char* PutHex(char* at, std::uint32_t value, int digits) {
  if (digits == 4) {
    std::memcpy(at, &kHexPairs[2 * ((value >> 8) & 255)], 2);
    at += 2;
  }
  std::memcpy(at, &kHexPairs[2 * (value & 255)], 2);
  return at + 2;
}

// An address as its label, or as four hexadecimal digits and "H"; the line's spans learn where
// it lies.
char* PutAddress(ListingLine& out, char* at, const LabelTable& labels, std::uint16_t address) {
  out.SetEnd(at);
  out.spans.targetColumn = out.Size();
  const std::string_view label = labels.Lookup(address);
  if (!label.empty()) {
    out.PutLong(label);
    at = out.End();
  } else {
    at = PutHex(at, address, 4);
    *at++ = 'H';
  }
  out.spans.targetSize =
      out.Size() - out.spans.targetColumn + static_cast<std::size_t>(at - out.End());
  return at;
}

// An operand: its template, with its value in place of the placeholder when it has one. Most
// operands are a register or a condition: their template alone, copied at once. (cotNone's
// template is empty.)
QUILLON_ALWAYS_INLINE char* PutOperand(ListingLine& out, char* at, const LabelTable& labels,
                                       const Operand& operand) {
  const OperandPieces& pieces = kOperandPieces[operand.kind];
  at = PutPiece(at, pieces.before);
  if (pieces.width == 0) return at;
  if (operand.address) {
    at = PutAddress(out, at, labels, operand.value);
  } else {
    *at++ = '#';
    at = PutHex(at, operand.value, 2 * pieces.width);
    *at++ = 'H';
  }
  return PutPiece(at, pieces.after);
}

// The listing line of `instruction`: the one body of ListingFormat and of DisassembleLine, where
// it is inlined into the decode.
QUILLON_ALWAYS_INLINE void Format(const Instruction& instruction, const LabelTable& labels,
                                  ListingLine& out) {
  out.Clear();
  const auto address = static_cast<std::uint32_t>(instruction.address);
  const std::string_view label = labels.Lookup(static_cast<std::uint16_t>(address));
  if (!label.empty()) {
    out.PutLong(label);
    out.Put(':');
    out.spans.labelSize = label.size();
  }
  // "%4x %-12s%s": the address in four columns without leading zeros (it has at most four
  // digits), a blank, the bytes column in twelve columns, the instruction.
  char* at = out.End();
  PutHex(at, address, 4);
  if (address < 0x1000) at[0] = ' ';
  if (address < 0x100) at[1] = ' ';
  if (address < 0x10) at[2] = ' ';
  at[4] = ' ';
  at += 5;
  // Four places of three columns, each a byte or blanks: filled alike, so that the number of
  // bytes decides no branch.
  const auto place = [&](std::int32_t i) {
    const std::size_t piece =
        i < instruction.size ? instruction.code[static_cast<std::size_t>(i)] : kNoByte;
    std::memcpy(at + 3 * i, kBytePieces[piece].text, 16);
  };
  place(0);
  place(1);
  place(2);
  place(3);
  at += 12;
  // "%-4s %s%s": the mnemonic in four columns and a blank, the first operand, and ", " and the
  // second when it is not empty.
  const std::size_t column = out.Size() + static_cast<std::size_t>(at - out.End());
  out.spans.mnemonicColumn = column;
  at = PutPiece(at, kMnemonicFields[instruction.operation]);
  out.spans.operandsColumn = column + kMnemonicFields[instruction.operation].size;
  at = PutOperand(out, at, labels, instruction.operands[0]);
  const OperandPieces& second = kOperandPieces[instruction.operands[1].kind];
  if (second.width != 0 || second.before.size != 0) {
    static constexpr Piece kComma = MakePiece(", ");
    at = PutPiece(at, kComma);
    at = PutOperand(out, at, labels, instruction.operands[1]);
  }
  out.SetEnd(at);
}

}  // namespace

void ListingFormat(const Instruction& instruction, const LabelTable& labels, ListingLine& line) {
  Format(instruction, labels, line);
}

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, ListingLine& line) {
  const Instruction instruction = Decode(cpu.image, cpu.table, address);
  Format(instruction, cpu.labels, line);
  return instruction.Next();
}

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, ListingLine& line,
                             Instruction& decoded) {
  // Formatted from a copy of its own: the line's bytes could alias `decoded`, which would then be
  // read again after each of them.
  const Instruction instruction = Decode(cpu.image, cpu.table, address);
  Format(instruction, cpu.labels, line);
  decoded = instruction;
  return instruction.Next();
}

void ListingLine::PutLong(std::string_view text) {
  if (size_ + text.size() > kRoom - kFixed) {
    Spill();
    if (text.size() > kRoom - kFixed) {
      spilled_.append(text);
      return;
    }
  }
  Put(text);
}

std::string_view ListingLine::Text() {
  if (spilled_.empty()) return {room_, size_};
  Spill();
  return spilled_;
}

void ListingLine::Spill() {
  spilled_.append(room_, size_);
  size_ = 0;
}

}  // namespace quillon
