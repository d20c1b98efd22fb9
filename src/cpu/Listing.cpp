// SPDX-License-Identifier: MIT
#include "cpu/Listing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace quillon {

namespace {

// A listing of a whole code block makes some 45,000 lines, so a line is built in one pass into a
// buffer on the stack and handed over with a single copy. The fixed pieces of a line (address,
// bytes, mnemonic, operand templates and numbers) take at most kFixed characters between two
// labels; only a label can be longer, and a label that would crowd them out moves what the buffer
// holds into a string first.
class LineText {
 public:
  void Put(char c) { buffer_[size_++] = c; }
  void Put(std::string_view text) {
    for (const char c : text) buffer_[size_++] = c;
  }
  // A short piece held in 16 bytes, of which `size` count: copied whole, so the copy has no loop.
  void PutPiece(const char* piece, std::size_t size) {
    std::memcpy(buffer_.data() + size_, piece, 16);
    size_ += size;
  }
  void PutLabel(std::string_view label) {
    if (size_ + label.size() > kCapacity - kFixed) {
      Spill();
      if (label.size() > kCapacity - kFixed) {
        spilled_.append(label);
        return;
      }
    }
    Put(label);
  }
  void Blanks(std::size_t count) {
    for (; count > 0; --count) buffer_[size_++] = ' ';
  }
  // `value` as exactly `digits` upper-case hexadecimal digits.
  void Hex(std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      buffer_[size_++] = kDigits[(value >> shift) & 15];
    }
  }
  std::size_t Size() const { return spilled_.size() + size_; }
  // The address the last address operand named, or -1, and where its text lies in the line.
  std::int32_t named = -1;
  std::size_t namedStart = 0;
  std::size_t namedSize = 0;
  void ShrinkTo(std::size_t size) {
    if (size >= spilled_.size()) {
      size_ = size - spilled_.size();
    } else {
      spilled_.resize(size);
      size_ = 0;
    }
  }

  void MoveTo(std::string& line) {
    if (spilled_.empty()) {
      line.assign(buffer_.data(), size_);
    } else {
      Spill();
      line.swap(spilled_);
    }
  }

 private:
  static constexpr char kDigits[] = "0123456789ABCDEF";
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kFixed = 80;  // the fixed pieces, and room for a piece's 16 bytes

  void Spill() {
    spilled_.append(buffer_.data(), size_);
    size_ = 0;
  }

  std::array<char, kCapacity> buffer_;
  std::size_t size_ = 0;
  std::string spilled_;
};

// A short text in the 16 bytes that LineText::PutPiece copies at once.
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

// Each byte value as two hexadecimal digits and a blank: one piece of the bytes column.
const std::array<Piece, 256> kBytePieces = [] {
  std::array<Piece, 256> pieces{};
  for (std::size_t value = 0; value < pieces.size(); ++value) {
    const char text[] = {"0123456789ABCDEF"[value >> 4], "0123456789ABCDEF"[value & 15], ' '};
    pieces[value] = MakePiece(std::string_view(text, 3));
  }
  return pieces;
}();

// JRS, JRL, JP, DJR, CARS and CARL: their value is a displacement from the instruction, shown as
// the address it reaches.
bool IsRelativeBranch(TCPUOperation operation) {
  return operation >= coJRS && operation <= coCARL;
}

// An address as its label, or as four hexadecimal digits and "H".
void PutAddress(LineText& out, const LabelTable& labels, std::uint16_t address) {
  out.named = address;
  out.namedStart = out.Size();
  const std::string& label = labels.Lookup(address);
  if (!label.empty()) {
    out.PutLabel(label);
  } else {
    out.Hex(address, 4);
    out.Put('H');
  }
  out.namedSize = out.Size() - out.namedStart;
}

void PutOperand(LineText& out, const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                std::int32_t address, std::int32_t offset) {
  if (kind == cotNone) return;
  const OperandPieces& pieces = kOperandPieces[kind];
  if (pieces.width == 0) {
    out.PutPiece(pieces.before.text, pieces.before.size);
    return;
  }
  std::int32_t value = pieces.width == 2 ? cpu.image.ReadImageWord(address + offset)
                                         : cpu.image.ReadImageByte(address + offset);
  out.PutPiece(pieces.before.text, pieces.before.size);
  if (kind == cotRefIm16) {
    // An absolute address: the value itself, whatever the operation.
    PutAddress(out, cpu.labels, static_cast<std::uint16_t>(value));
  } else if (IsRelativeBranch(operation)) {
    if (pieces.width == 1) value = static_cast<std::int8_t>(value);
    // Behind the 0xCE prefix the short forms reach one byte further.
    if ((operation == coJRS || operation == coCARS) && cpu.image.ReadImageByte(address) == 0xCE) {
      value += 1;
    }
    // A two-byte value wraps like a signed 16-bit displacement; the target stays in 64 KiB.
    PutAddress(out, cpu.labels, static_cast<std::uint16_t>(address + value + pieces.width));
  } else {
    out.Put('#');
    out.Hex(static_cast<std::uint32_t>(value), 2 * pieces.width);
    out.Put('H');
  }
  out.PutPiece(pieces.after.text, pieces.after.size);
}

// "%-4s %s%s": the mnemonic in four columns, a blank, the first operand, and ", " and the second
// when it is not empty.
void PutInstruction(LineText& out, const Disassembler& cpu, const TCPUMicroCode& entry,
                    std::int32_t address) {
  const Piece& mnemonic = kMnemonicFields[entry.Operation];
  out.PutPiece(mnemonic.text, mnemonic.size);
  PutOperand(out, cpu, entry.Operation, entry.Operand1, address, entry.Offset1);
  const std::size_t beforeSecond = out.Size();
  out.Put(", ");
  PutOperand(out, cpu, entry.Operation, entry.Operand2, address, entry.Offset2);
  if (out.Size() == beforeSecond + 2) out.ShrinkTo(beforeSecond);
}

}  // namespace

std::string FormatOperand(const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                          std::int32_t address, std::int32_t offset) {
  LineText out;
  PutOperand(out, cpu, operation, kind, address, offset);
  std::string text;
  out.MoveTo(text);
  return text;
}

std::string FormatInstruction(const Disassembler& cpu, const TCPUMicroCode& entry,
                              std::int32_t address) {
  LineText out;
  PutInstruction(out, cpu, entry, address);
  std::string text;
  out.MoveTo(text);
  return text;
}

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, std::string& line,
                             ListingParts* parts) {
  // The opcode read checks the address before the label table is looked at.
  const TCPUMicroCode& entry = cpu.table[cpu.image.OpcodeIndex(address)];
  LineText out;
  const std::string& label = cpu.labels.Lookup(static_cast<std::uint16_t>(address));
  if (!label.empty()) {
    out.PutLabel(label);
    out.Put(':');
  }
  // "%4x %-12s%s": the address in four columns without leading zeros (it has at most four
  // digits), a blank, the bytes column in twelve columns, the instruction.
  int digits = 1;
  while (digits < 4 && (address >> (4 * digits)) != 0) ++digits;
  out.Blanks(static_cast<std::size_t>(4 - digits));
  out.Hex(static_cast<std::uint32_t>(address), digits);
  out.Put(' ');
  for (std::int32_t i = 0; i < entry.Size; ++i) {
    const Piece& byte = kBytePieces[static_cast<std::size_t>(cpu.image.ReadImageByte(address + i))];
    out.PutPiece(byte.text, byte.size);
  }
  static constexpr Piece kBlanks = MakePiece("            ");
  out.PutPiece(kBlanks.text, static_cast<std::size_t>(12 - 3 * entry.Size));
  const std::size_t instructionStart = out.Size();
  PutInstruction(out, cpu, entry, address);
  if (parts != nullptr) {
    *parts = {label.empty() ? 0 : label.size(),
              instructionStart + kMnemonicFields[entry.Operation].size,
              &entry,
              out.named,
              out.namedStart,
              out.namedSize};
  }
  // Only a complete line replaces the caller's: a failed read above leaves it as it was.
  out.MoveTo(line);
  return address + entry.Size;
}

}  // namespace quillon
