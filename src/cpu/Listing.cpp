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

// JRS, JRL, JP, DJR, CARS and CARL: their value is a displacement from the instruction, shown as
// the address it reaches.
bool IsRelativeBranch(TCPUOperation operation) {
  return operation >= coJRS && operation <= coCARL;
}

// An address as its label, or as four hexadecimal digits and "H"; it is given by the `width` value
// bytes at `offset` in the instruction.
char* PutAddress(ListingLine& out, char* at, const LabelTable& labels, std::uint16_t address,
                 std::int32_t offset, int width) {
  out.SetEnd(at);
  out.named = address;
  out.namedValueAt = offset;
  out.namedValueSize = width;
  out.namedStart = out.Size();
  const std::string_view label = labels.Lookup(address);
  out.namedLabel = label;
  if (!label.empty()) {
    out.PutLong(label);
    at = out.End();
  } else {
    at = PutHex(at, address, 4);
    *at++ = 'H';
  }
  out.namedSize = out.Size() - out.namedStart + static_cast<std::size_t>(at - out.End());
  return at;
}

// The value of an operand whose template has a placeholder, and the template's rest.
char* PutOperandValue(ListingLine& out, char* at, const Disassembler& cpu, TCPUOperation operation,
                      TCPUOperand kind, std::int32_t address, std::int32_t offset) {
  const OperandPieces& pieces = kOperandPieces[kind];
  std::int32_t value = pieces.width == 2 ? cpu.image.ReadImageWord(address + offset)
                                         : cpu.image.ReadImageByte(address + offset);
  at = PutPiece(at, pieces.before);
  if (kind == cotRefIm16) {
    // An absolute address: the value itself, whatever the operation.
    at = PutAddress(out, at, cpu.labels, static_cast<std::uint16_t>(value), offset, pieces.width);
  } else if (IsRelativeBranch(operation)) {
    if (pieces.width == 1) value = static_cast<std::int8_t>(value);
    // Behind the 0xCE prefix the short forms reach one byte further.
    if ((operation == coJRS || operation == coCARS) && cpu.image.ReadImageByte(address) == 0xCE) {
      value += 1;
    }
    // A two-byte value wraps like a signed 16-bit displacement; the target stays in 64 KiB.
    at = PutAddress(out, at, cpu.labels, static_cast<std::uint16_t>(address + value + pieces.width),
                    offset, pieces.width);
    out.namedRelative = true;
  } else {
    *at++ = '#';
    at = PutHex(at, static_cast<std::uint32_t>(value), 2 * pieces.width);
    *at++ = 'H';
  }
  return PutPiece(at, pieces.after);
}

// Most operands are a register or a condition: their template alone, copied at once. (cotNone's
// template is empty.)
char* PutOperand(ListingLine& out, char* at, const Disassembler& cpu, TCPUOperation operation,
                 TCPUOperand kind, std::int32_t address, std::int32_t offset) {
  const OperandPieces& pieces = kOperandPieces[kind];
  if (pieces.width == 0) return PutPiece(at, pieces.before);
  return PutOperandValue(out, at, cpu, operation, kind, address, offset);
}

// "%s%s": the first operand, and ", " and the second when it is not empty.
char* PutOperands(ListingLine& out, char* at, const Disassembler& cpu, const TCPUMicroCode& entry,
                  std::int32_t address) {
  at = PutOperand(out, at, cpu, entry.Operation, entry.Operand1, address, entry.Offset1);
  const OperandPieces& second = kOperandPieces[entry.Operand2];
  if (second.width == 0 && second.before.size == 0) return at;  // an empty second operand
  static constexpr Piece kComma = MakePiece(", ");
  at = PutPiece(at, kComma);
  return PutOperand(out, at, cpu, entry.Operation, entry.Operand2, address, entry.Offset2);
}

// "%-4s %s": the mnemonic in four columns, a blank and the operands.
char* PutInstruction(ListingLine& out, char* at, const Disassembler& cpu,
                     const TCPUMicroCode& entry, std::int32_t address) {
  at = PutPiece(at, kMnemonicFields[entry.Operation]);
  return PutOperands(out, at, cpu, entry, address);
}

// The operands in `decoded`'s line of their own, then copied into `out` at `at`, and the other
// parts of the instruction from where they come.
void DecodeInstruction(ListingLine& out, char* at, const Disassembler& cpu,
                       const TCPUMicroCode& entry, std::int32_t address, std::string_view label,
                       DecodedInstruction& decoded) {
  ListingLine& operands = decoded.operandsLine;
  operands.Clear();
  operands.SetEnd(PutOperands(operands, operands.End(), cpu, entry, address));
  decoded.operands = operands.Text();
  out.SetEnd(at);
  out.PutLong(decoded.operands);
  decoded.entry = &entry;
  for (std::int32_t i = 0; i < entry.Size; ++i)
    decoded.code[static_cast<std::size_t>(i)] = cpu.image.ByteAt(address + i);
  decoded.label = label;
  decoded.target = operands.named;
  decoded.targetText = decoded.operands.substr(operands.namedStart, operands.namedSize);
  decoded.targetLabel = operands.namedLabel;
  decoded.targetRelative = operands.namedRelative;
  decoded.targetValueAt = operands.namedValueAt;
  decoded.targetValueSize = operands.namedValueSize;
}

}  // namespace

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

std::string FormatOperand(const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                          std::int32_t address, std::int32_t offset) {
  ListingLine out;
  out.SetEnd(PutOperand(out, out.End(), cpu, operation, kind, address, offset));
  return std::string(out.Text());
}

std::string FormatInstruction(const Disassembler& cpu, const TCPUMicroCode& entry,
                              std::int32_t address) {
  ListingLine out;
  out.SetEnd(PutInstruction(out, out.End(), cpu, entry, address));
  return std::string(out.Text());
}

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, ListingLine& out,
                             DecodedInstruction* decoded) {
  // The opcode read checks the address before the label table is looked at.
  const TCPUMicroCode& entry = cpu.table[cpu.image.OpcodeIndex(address)];
  out.Clear();
  const std::string_view label = cpu.labels.Lookup(static_cast<std::uint16_t>(address));
  if (!label.empty()) {
    out.PutLong(label);
    out.Put(':');
  }
  // "%4x %-12s%s": the address in four columns without leading zeros (it has at most four
  // digits), a blank, the bytes column in twelve columns, the instruction.
  char* at = out.End();
  PutHex(at, static_cast<std::uint32_t>(address), 4);
  if (address < 0x1000) at[0] = ' ';
  if (address < 0x100) at[1] = ' ';
  if (address < 0x10) at[2] = ' ';
  at[4] = ' ';
  at += 5;
  // Four places of three columns, each a byte or blanks: filled alike, so that the number of
  // bytes decides no branch.
  cpu.image.CheckRange(address, entry.Size);
  const auto place = [&](std::int32_t i) {
    const std::size_t piece = i < entry.Size ? cpu.image.ByteAt(address + i) : kNoByte;
    std::memcpy(at + 3 * i, kBytePieces[piece].text, 16);
  };
  place(0);
  place(1);
  place(2);
  place(3);
  at += 12;
  if (decoded != nullptr) {
    out.SetEnd(at);
    decoded->mnemonicColumn = out.Size();
    at = PutPiece(at, kMnemonicFields[entry.Operation]);
    DecodeInstruction(out, at, cpu, entry, address, label, *decoded);
  } else {
    out.SetEnd(PutInstruction(out, at, cpu, entry, address));
  }
  return address + entry.Size;
}

}  // namespace quillon
