#include "cpu/Listing.h"

#include <array>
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
  static constexpr std::size_t kCapacity = 192;
  static constexpr std::size_t kFixed = 64;

  void Spill() {
    spilled_.append(buffer_.data(), size_);
    size_ = 0;
  }

  std::array<char, kCapacity> buffer_;
  std::size_t size_ = 0;
  std::string spilled_;
};

// Where an operand template holds its value: "nnnn" for two bytes, else "nn" for one.
struct Placeholder {
  std::size_t at = 0;
  int width = 0;  // value bytes; 0 when the template has no placeholder
};

constexpr Placeholder FindPlaceholder(std::string_view pattern) {
  if (const std::size_t at = pattern.find("nnnn"); at != std::string_view::npos) return {at, 2};
  if (const std::size_t at = pattern.find("nn"); at != std::string_view::npos) return {at, 1};
  return {};
}

const std::array<Placeholder, kOperandCount> kPlaceholders = [] {
  std::array<Placeholder, kOperandCount> found{};
  for (std::size_t kind = 0; kind < found.size(); ++kind) {
    found[kind] = FindPlaceholder(OperandTemplates[kind]);
  }
  return found;
}();

// JRS, JRL, JP, DJR, CARS and CARL: their value is a displacement from the instruction, shown as
// the address it reaches.
bool IsRelativeBranch(TCPUOperation operation) {
  return operation >= coJRS && operation <= coCARL;
}

// An address as its label, or as four hexadecimal digits and "H".
void PutAddress(LineText& out, const LabelTable& labels, std::uint16_t address) {
  const std::string& label = labels.Lookup(address);
  if (!label.empty()) {
    out.PutLabel(label);
    return;
  }
  out.Hex(address, 4);
  out.Put('H');
}

void PutOperand(LineText& out, const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                std::int32_t address, std::int32_t offset) {
  if (kind == cotNone) return;
  const std::string_view pattern = OperandTemplates[kind];
  const Placeholder placeholder = kPlaceholders[kind];
  if (placeholder.width == 0) {
    out.Put(pattern);
    return;
  }
  std::int32_t value = placeholder.width == 2 ? cpu.image.ReadImageWord(address + offset)
                                              : cpu.image.ReadImageByte(address + offset);
  out.Put(pattern.substr(0, placeholder.at));
  if (kind == cotRefIm16) {
    // An absolute address: the value itself, whatever the operation.
    PutAddress(out, cpu.labels, static_cast<std::uint16_t>(value));
  } else if (IsRelativeBranch(operation)) {
    if (placeholder.width == 1) value = static_cast<std::int8_t>(value);
    // Behind the 0xCE prefix the short forms reach one byte further.
    if ((operation == coJRS || operation == coCARS) && cpu.image.ReadImageByte(address) == 0xCE) {
      value += 1;
    }
    // A two-byte value wraps like a signed 16-bit displacement; the target stays in 64 KiB.
    PutAddress(out, cpu.labels, static_cast<std::uint16_t>(address + value + placeholder.width));
  } else {
    out.Put('#');
    out.Hex(static_cast<std::uint32_t>(value), 2 * placeholder.width);
    out.Put('H');
  }
  out.Put(pattern.substr(placeholder.at + 2 * static_cast<std::size_t>(placeholder.width)));
}

// "%-4s %s%s": the mnemonic in four columns, a blank, the first operand, and ", " and the second
// when it is not empty.
void PutInstruction(LineText& out, const Disassembler& cpu, const TCPUMicroCode& entry,
                    std::int32_t address) {
  const std::string_view mnemonic = Mnemonics[entry.Operation];
  out.Put(mnemonic);
  if (mnemonic.size() < 4) out.Blanks(4 - mnemonic.size());
  out.Put(' ');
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

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, std::string& line) {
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
    out.Hex(static_cast<std::uint32_t>(cpu.image.ReadImageByte(address + i)), 2);
    out.Put(' ');
  }
  if (entry.Size < 4) out.Blanks(static_cast<std::size_t>(12 - 3 * entry.Size));
  PutInstruction(out, cpu, entry, address);
  // Only a complete line replaces the caller's: a failed read above leaves it as it was.
  out.MoveTo(line);
  return address + entry.Size;
}

}  // namespace quillon
