// SPDX-License-Identifier: MIT
#include "report/Format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "cpu/Hex.h"

namespace quillon {

namespace {

// Writes `value` in `Base` with at least `digits` digits, leading zeros added, at `out`; returns
// the end of what it wrote. The base is a constant, so that dividing by it is cheap.
template <unsigned Base>
char* PutDigits(char* out, std::uint64_t value, int digits) {
  int count = 1;
  // Counting starts at one so that zero still gets a digit; 255 in base 16 divides once and counts
  // two.
  for (std::uint64_t rest = value; rest >= Base; rest /= Base) ++count;
  count = std::max(count, digits);
  // Filled from the last place backwards; once `value` has run down to zero, the places left
  // become leading zeros.
  for (int i = count - 1; i >= 0; --i, value /= Base) out[i] = kHexDigits[value % Base];
  return out + count;
}

// The prefix shared by field and dump lines: "0x" + hex(position, 4) + " (" + decimal + ") : ",
// at most 44 bytes. A code block dump makes thousands of them, so it is written digit by digit.
char* PutPositionPrefix(char* out, std::uint64_t position) {
  *out++ = '0';
  *out++ = 'x';
  out = PutDigits<16>(out, position, 4);
  *out++ = ' ';
  *out++ = '(';
  out = PutDigits<10>(out, position, 5);
  // Four bytes only, so the literal's terminating NUL is not copied.
  std::memcpy(out, ") : ", 4);
  return out + 4;
}

}  // namespace

std::string Hex(std::uint64_t value, int digits) {
  // Sixteen digits hold any 64-bit value, but `digits` must not exceed 24: nothing here checks it
  // against this room.
  char text[24];
  return std::string(text, PutDigits<16>(text, value, digits));
}

// A negative number skips the padding: -5 at width 4 stays "-5", while 5 becomes "0005".
std::string PadNumber(std::int64_t value, int width) {
  return value < 0 ? std::to_string(value) : fmt::format("{:0{}}", value, width);
}

std::string PadLeft(std::string_view text, std::size_t width) {
  std::string result;
  // The sizes are unsigned, so without this test the subtraction would wrap for a text longer than
  // `width`.
  if (text.size() < width) result.assign(width - text.size(), ' ');
  result.append(text);
  return result;
}

std::string FieldLine(std::uint64_t position, std::string_view name, unsigned value,
                      int valueDigits) {
  // The longest prefix fills this exactly: 2 + 16 hexadecimal digits + 2 + 20 decimal digits + 4.
  char prefix[44];
  std::string line(prefix, PutPositionPrefix(prefix, position));
  line += PadLeft(name, 40);
  fmt::format_to(std::back_inserter(line), " = {:>5} (0x{:0{}X})", value, value, valueDigits);
  return line;
}

// No terminating NUL is written, so a caller needs the returned length. At most a 44-byte prefix
// and a 48-byte text take 92 of the 96 bytes.
std::size_t PutDumpLine(char* out, std::uint64_t position, std::string_view bytesText) {
  char* end = PutPositionPrefix(out, position);
  end = std::copy(bytesText.begin(), bytesText.end(), end);
  if (bytesText.size() < 40) end = std::fill_n(end, 40 - bytesText.size(), ' ');
  return static_cast<std::size_t>(end - out);
}

std::size_t PositionPrefixSize(std::uint64_t position) {
  char prefix[44];
  return static_cast<std::size_t>(PutPositionPrefix(prefix, position) - prefix);
}

std::string PositionText(std::uint64_t position) {
  char prefix[44];
  // Without the " : " that follows it in a line.
  return std::string(prefix, PutPositionPrefix(prefix, position) - 3);
}

std::string DumpLine(std::uint64_t position, std::string_view bytesText) {
  char line[kDumpLineRoom];
  return std::string(line, PutDumpLine(line, position, bytesText));
}

std::string AbsoluteAddressLine(std::uint32_t address) {
  // 41 blanks and the 16 characters of the label make 57, as do the 17-byte prefix of a small
  // position and the 40-byte name in a field line, so the equals signs line up.
  return fmt::format("{:41}Absolute address = {:>5} (0x{:04X})", "", address, address);
}

std::string SettingLine(std::int64_t lineNumber, std::string_view name, std::string_view text) {
  std::string line = PadNumber(lineNumber, 2);
  line += ' ';
  line += PadLeft(name, 40);
  line += " = ";
  line += text;
  return line;
}

Rule FixedRule(std::string_view title) {
  constexpr std::size_t kRoom = 64 - 4;  // the line less "-- " and the blank after the title
  // A title of 21 characters gets 39 dashes: 3 + 21 + 1 + 39 = 64. One of 60 or more gets none,
  // where the unsigned difference could wrap.
  return {std::string(title), title.size() < kRoom ? kRoom - title.size() : 0};
}

Rule NumberedRule(std::string_view before, std::int64_t number, int digits,
                  std::string_view after) {
  // Zeros stand in for the number, so the dashes depend on `digits` and not on the number's real
  // length. `digits` must not be negative, as the cast would make it huge.
  const std::string nominal =
      std::string(before) + std::string(static_cast<std::size_t>(digits), '0') + std::string(after);
  return {std::string(before) + PadNumber(number, digits) + std::string(after),
          FixedRule(nominal).dashes};
}

std::string RuleLine(const Rule& rule) {
  std::string line = "-- ";
  line += rule.title;
  line += ' ';
  line.append(rule.dashes, '-');
  return line;
}

std::string TitleLine(std::string_view title) {
  std::string line = "** ";
  line += title;
  line += " **";
  return line;
}

std::string SummaryLine(std::string_view label, std::string_view value) {
  std::string line(label);
  line += '=';
  line += value;
  return line;
}

std::string FileNameLine(std::string_view path) {
  std::string line = "==[FILENAME: ";
  line += path;
  line += "]=======";
  return line;
}

std::string FileSizeLine(std::uint64_t size) {
  return "File size in bytes: " + std::to_string(size);
}

}  // namespace quillon
