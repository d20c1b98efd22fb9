#include "cpu/Listing.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillon {

namespace {

// A listing line is made in two passes: every byte it needs is read first, which is where a read
// outside the image fails, and then the text is written in one piece into the caller's string.
// Listing a block thus reuses one string and allocates nothing per line.

// Where an operand template holds its value: "nnnn" for two bytes, else "nn" for one.
struct Placeholder {
  std::size_t at = 0;
  int width = 0;  // value bytes; 0 when the template has no placeholder
};

const std::array<Placeholder, kOperandCount>& Placeholders() {
  static const std::array<Placeholder, kOperandCount> placeholders = [] {
    std::array<Placeholder, kOperandCount> found{};
    for (int kind = 0; kind < kOperandCount; ++kind) {
      const std::string_view pattern = OperandTemplates[static_cast<std::size_t>(kind)];
      if (const std::size_t at = pattern.find("nnnn"); at != std::string_view::npos) {
        found[static_cast<std::size_t>(kind)] = {at, 2};
      } else if (const std::size_t at1 = pattern.find("nn"); at1 != std::string_view::npos) {
        found[static_cast<std::size_t>(kind)] = {at1, 1};
      }
    }
    return found;
  }();
  return placeholders;
}

// JRS, JRL, JP, DJR, CARS and CARL: their value is a displacement from the instruction, or a
// target, shown as an address.
bool IsRelativeBranch(TCPUOperation operation) {
  return operation >= coJRS && operation <= coCARL;
}

// One operand with its value read: the template around the placeholder and the value's text.
struct Operand {
  std::string_view before;  // the whole template when it has no placeholder
  std::string_view after;
  enum class Value { None, Immediate, Address } value = Value::None;
  std::uint32_t number = 0;  // the immediate value, or the address when it has no label
  int digits = 0;            // hexadecimal digits of an immediate
  std::string_view label;    // the address's label

  std::size_t Length() const {
    std::size_t length = before.size() + after.size();
    switch (value) {
      case Value::None:
        break;
      case Value::Immediate:
        length += 2 + static_cast<std::size_t>(digits);  // "#" digits "H"
        break;
      case Value::Address:
        length += label.empty() ? 5 : label.size();  // four digits and "H", or the label
        break;
    }
    return length;
  }
};

Operand ReadOperand(const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                    std::int32_t address, std::int32_t offset) {
  Operand operand;
  if (kind == cotNone) return operand;
  const std::string_view pattern = OperandTemplates[kind];
  const Placeholder placeholder = Placeholders()[kind];
  if (placeholder.width == 0) {
    operand.before = pattern;
    return operand;
  }
  operand.before = pattern.substr(0, placeholder.at);
  operand.after = pattern.substr(placeholder.at + 2 * static_cast<std::size_t>(placeholder.width));
  std::int32_t value = placeholder.width == 2 ? cpu.image.ReadImageWord(address + offset)
                                              : cpu.image.ReadImageByte(address + offset);
  if (kind != cotRefIm16 && !IsRelativeBranch(operation)) {
    operand.value = Operand::Value::Immediate;
    operand.number = static_cast<std::uint32_t>(value);
    operand.digits = 2 * placeholder.width;
    return operand;
  }
  std::uint16_t target = static_cast<std::uint16_t>(value);
  if (kind != cotRefIm16) {
    if (placeholder.width == 1) value = static_cast<std::int8_t>(value);
    // Behind the 0xCE prefix the short forms count from the byte after the prefix's opcode.
    if ((operation == coJRS || operation == coCARS) && cpu.image.ReadImageByte(address) == 0xCE) {
      value += 1;
    }
    // A two-byte value wraps like a signed 16-bit displacement; the target stays inside 64 KiB.
    target = static_cast<std::uint16_t>((address + value + placeholder.width) & 0xFFFF);
  }
  operand.value = Operand::Value::Address;
  operand.label = cpu.labels.Lookup(target);
  operand.number = target;
  return operand;
}

char* Write(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

char* WriteBlanks(char* out, std::size_t count) {
  return std::fill_n(out, count, ' ');
}

// `value` as `digits` upper-case hexadecimal digits, leading zeros kept.
char* WriteHex(char* out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  return out + digits;
}

char* WriteOperand(char* out, const Operand& operand) {
  out = Write(out, operand.before);
  switch (operand.value) {
    case Operand::Value::None:
      break;
    case Operand::Value::Immediate:
      *out++ = '#';
      out = WriteHex(out, operand.number, operand.digits);
      *out++ = 'H';
      break;
    case Operand::Value::Address:
      if (!operand.label.empty()) {
        out = Write(out, operand.label);
      } else {
        out = WriteHex(out, operand.number, 4);
        *out++ = 'H';
      }
      break;
  }
  return Write(out, operand.after);
}

// An instruction's text, "%-4s %s%s": the mnemonic in four columns, a blank, the first operand
// and ", " + the second when it is not empty.
struct Instruction {
  std::string_view mnemonic;
  Operand first;
  Operand second;

  std::size_t Length() const {
    const std::size_t secondLength = second.Length();
    return std::max<std::size_t>(mnemonic.size(), 4) + 1 + first.Length() +
           (secondLength == 0 ? 0 : 2 + secondLength);
  }
};

Instruction ReadInstruction(const Disassembler& cpu, const TCPUMicroCode& entry,
                            std::int32_t address) {
  Instruction instruction{Mnemonics[entry.Operation], {}, {}};
  instruction.first = ReadOperand(cpu, entry.Operation, entry.Operand1, address, entry.Offset1);
  instruction.second = ReadOperand(cpu, entry.Operation, entry.Operand2, address, entry.Offset2);
  return instruction;
}

char* WriteInstruction(char* out, const Instruction& instruction) {
  out = Write(out, instruction.mnemonic);
  if (instruction.mnemonic.size() < 4) out = WriteBlanks(out, 4 - instruction.mnemonic.size());
  *out++ = ' ';
  out = WriteOperand(out, instruction.first);
  if (instruction.second.Length() != 0) {
    out = Write(out, ", ");
    out = WriteOperand(out, instruction.second);
  }
  return out;
}

}  // namespace

std::string FormatOperand(const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                          std::int32_t address, std::int32_t offset) {
  const Operand operand = ReadOperand(cpu, operation, kind, address, offset);
  std::string text(operand.Length(), ' ');
  WriteOperand(text.data(), operand);
  return text;
}

std::string FormatInstruction(const Disassembler& cpu, const TCPUMicroCode& entry,
                              std::int32_t address) {
  const Instruction instruction = ReadInstruction(cpu, entry, address);
  std::string text(instruction.Length(), ' ');
  WriteInstruction(text.data(), instruction);
  return text;
}

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, std::string& line) {
  // The opcode read checks the address before the label table is looked at.
  const TCPUMicroCode& entry = cpu.table[cpu.image.OpcodeIndex(address)];
  for (std::int32_t i = 0; i < entry.Size; ++i) cpu.image.ReadImageByte(address + i);
  const Instruction instruction = ReadInstruction(cpu, entry, address);
  const std::string& label = cpu.labels.Lookup(static_cast<std::uint16_t>(address));

  // "%4x %-12s%s": the address in four columns without leading zeros (it has at most four
  // digits), a blank, the bytes column in twelve columns, the instruction.
  const auto bytesWidth = std::max<std::size_t>(12, 3 * static_cast<std::size_t>(entry.Size));
  line.resize((label.empty() ? 0 : label.size() + 1) + 5 + bytesWidth + instruction.Length());
  char* out = line.data();
  if (!label.empty()) {
    out = Write(out, label);
    *out++ = ':';
  }
  int digits = 1;
  while (digits < 4 && (address >> (4 * digits)) != 0) ++digits;
  out = WriteBlanks(out, static_cast<std::size_t>(4 - digits));
  out = WriteHex(out, static_cast<std::uint32_t>(address), digits);
  *out++ = ' ';
  char* const bytesEnd = out + bytesWidth;
  for (std::int32_t i = 0; i < entry.Size; ++i) {
    out = WriteHex(out, static_cast<std::uint32_t>(cpu.image.ReadImageByte(address + i)), 2);
    *out++ = ' ';
  }
  out = WriteBlanks(out, static_cast<std::size_t>(bytesEnd - out));
  WriteInstruction(out, instruction);
  return address + entry.Size;
}

}  // namespace quillon
