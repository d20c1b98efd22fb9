#include "cpu/Listing.h"

#include <fmt/format.h>

#include <string_view>

namespace quillon {

namespace {

// A listing line is built in one stack buffer, so listing a whole block allocates nothing per line.
using LineBuffer = fmt::memory_buffer;

// JRS, JRL, JP, DJR, CARS and CARL: their value is a displacement from the instruction, or a
// target, shown as an address.
bool IsRelativeBranch(TCPUOperation operation) {
  return operation >= coJRS && operation <= coCARL;
}

void AppendText(LineBuffer& out, std::string_view text) {
  out.append(text);
}

// `value` as `digits` upper-case hexadecimal digits, leading zeros kept.
void AppendHex(LineBuffer& out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(kDigits[(value >> shift) & 0xF]);
}

// An address as its label, or as four hexadecimal digits and "H".
void AppendAddress(LineBuffer& out, const LabelTable& labels, std::uint16_t address) {
  const std::string& label = labels.Lookup(address);
  if (!label.empty()) {
    AppendText(out, label);
    return;
  }
  AppendHex(out, address, 4);
  out.push_back('H');
}

void AppendOperand(LineBuffer& out, const Disassembler& cpu, TCPUOperation operation,
                   TCPUOperand kind, std::int32_t address, std::int32_t offset) {
  if (kind == cotNone) return;
  const std::string_view pattern = OperandTemplates[kind];
  int width = 2;
  std::size_t placeholder = pattern.find("nnnn");
  if (placeholder == std::string_view::npos) {
    width = 1;
    placeholder = pattern.find("nn");
  }
  if (placeholder == std::string_view::npos) {
    AppendText(out, pattern);
    return;
  }
  std::int32_t value = width == 2 ? cpu.image.ReadImageWord(address + offset)
                                  : cpu.image.ReadImageByte(address + offset);
  AppendText(out, pattern.substr(0, placeholder));
  if (kind == cotRefIm16) {
    AppendAddress(out, cpu.labels, static_cast<std::uint16_t>(value));
  } else if (IsRelativeBranch(operation)) {
    if (width == 1) value = static_cast<std::int8_t>(value);
    // Behind the 0xCE prefix the short forms count from the byte after the prefix's opcode.
    if ((operation == coJRS || operation == coCARS) && cpu.image.ReadImageByte(address) == 0xCE) {
      value += 1;
    }
    // A two-byte value wraps like a signed 16-bit displacement; the target stays inside 64 KiB.
    AppendAddress(out, cpu.labels, static_cast<std::uint16_t>((address + value + width) & 0xFFFF));
  } else {
    out.push_back('#');
    AppendHex(out, static_cast<std::uint32_t>(value), 2 * width);
    out.push_back('H');
  }
  AppendText(out, pattern.substr(placeholder + 2 * static_cast<std::size_t>(width)));
}

// "%-4s %s%s": the mnemonic in four columns, a blank, the first operand and ", " + the second.
void AppendInstruction(LineBuffer& out, const Disassembler& cpu, const TCPUMicroCode& entry,
                       std::int32_t address) {
  const std::string_view mnemonic = Mnemonics[entry.Operation];
  AppendText(out, mnemonic);
  for (std::size_t i = mnemonic.size(); i < 4; ++i) out.push_back(' ');
  out.push_back(' ');
  AppendOperand(out, cpu, entry.Operation, entry.Operand1, address, entry.Offset1);
  const std::size_t separator = out.size();
  AppendText(out, ", ");
  AppendOperand(out, cpu, entry.Operation, entry.Operand2, address, entry.Offset2);
  if (out.size() == separator + 2) out.resize(separator);
}

}  // namespace

std::string FormatOperand(const Disassembler& cpu, TCPUOperation operation, TCPUOperand kind,
                          std::int32_t address, std::int32_t offset) {
  LineBuffer out;
  AppendOperand(out, cpu, operation, kind, address, offset);
  return fmt::to_string(out);
}

std::string FormatInstruction(const Disassembler& cpu, const TCPUMicroCode& entry,
                              std::int32_t address) {
  LineBuffer out;
  AppendInstruction(out, cpu, entry, address);
  return fmt::to_string(out);
}

std::int32_t DisassembleLine(const Disassembler& cpu, std::int32_t address, std::string& line) {
  // The opcode read checks the address before the label table is looked at.
  const TCPUMicroCode& entry = cpu.table[cpu.image.OpcodeIndex(address)];
  LineBuffer out;
  const std::string& label = cpu.labels.Lookup(static_cast<std::uint16_t>(address));
  if (!label.empty()) {
    AppendText(out, label);
    out.push_back(':');
  }
  // "%4x %-12s%s": the address in four columns without leading zeros, the bytes column in twelve.
  fmt::format_to(fmt::appender(out), "{:4X} ", address);
  const std::size_t bytesStart = out.size();
  for (std::int32_t i = 0; i < entry.Size; ++i) {
    AppendHex(out, static_cast<std::uint32_t>(cpu.image.ReadImageByte(address + i)), 2);
    out.push_back(' ');
  }
  while (out.size() < bytesStart + 12) out.push_back(' ');
  AppendInstruction(out, cpu, entry, address);
  line.assign(out.data(), out.size());
  return address + entry.Size;
}

}  // namespace quillon
