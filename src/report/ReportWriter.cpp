// SPDX-License-Identifier: MIT
#include "report/ReportWriter.h"

#include <algorithm>
#include <charconv>

#include "io/Error.h"
#include "report/Format.h"

namespace quillon {

std::uint16_t ReportWriter::ReadByteField(TFByte& file, std::string_view name) {
  const std::uint64_t position = file.Position();
  const std::uint8_t value = file.ReadByte();
  AddLine(FieldLine(position, name, value, 2));
  return value;
}

std::uint16_t ReportWriter::ReadWordField(TFByte& file, std::string_view name) {
  const std::uint64_t position = file.Position();
  const unsigned low = file.ReadByte();
  const unsigned high = file.ReadByte();
  const auto value = static_cast<std::uint16_t>(high * 256 + low);
  AddLine(FieldLine(position, name, value, 4));
  return value;
}

void ReportWriter::ReadBlock(TFByte& file, std::int32_t address, std::uint16_t count, bool show) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const bool stored = address >= 0 && address < CodeImage::kSize;
  char pending[16 * 3];  // the bytes text of the line being filled
  std::size_t length = 0;
  std::uint64_t linePosition = file.Position();
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t value = file.ReadByte();
    if (stored) image_.Store(static_cast<std::int64_t>(address) + i, value);
    if (!show) continue;
    pending[length++] = kDigits[value >> 4];
    pending[length++] = kDigits[value & 15];
    pending[length++] = ' ';
    if (length == sizeof pending) {
      AddLine(DumpLine(linePosition, std::string_view(pending, length)));
      length = 0;
      linePosition = file.Position();
    }
  }
  if (length > 0) AddLine(DumpLine(linePosition, std::string_view(pending, length)));
}

void ReportWriter::DumpBytes(TFByte& file, std::int32_t address, std::uint16_t count) {
  ReadBlock(file, address, count, true);
}

void ReportWriter::LoadBytes(TFByte& file, std::int32_t address, std::uint16_t count) {
  ReadBlock(file, address, count, false);
}

void ReportWriter::AddAbsoluteAddress(std::uint16_t offset) {
  AddLine(AbsoluteAddressLine(static_cast<std::uint32_t>(offset) + 7));
}

void ReportWriter::ReadSettingLine(TextFile& file, std::int32_t& lineNumber,
                                   std::string_view name) {
  const std::string text = file.ReadLine();
  const std::int32_t number = lineNumber++;
  AddLine(SettingLine(number, name, text));
}

std::int32_t ReportWriter::ReadSettingCount(TextFile& file, std::int32_t& lineNumber,
                                            std::string_view name) {
  const std::string text = file.ReadLine();
  const std::int32_t number = lineNumber++;
  AddLine(SettingLine(number, name, text));
  return ParseSettingInteger(text);
}

void ReportWriter::AddTitle(std::string_view title) {
  AddLine(TitleLine(title));
}

void ReportWriter::AddRule(const Rule& rule) {
  AddLine(RuleLine(rule));
}

void ReportWriter::AddSummaryLine(std::string_view label, std::string_view value) {
  AddLine(SummaryLine(label, value));
}

void ReportWriter::AddFileName(std::string_view path) {
  AddLine(FileNameLine(path));
}

void ReportWriter::AddFileHeader(std::string_view path, std::uint64_t size) {
  AddFileName(path);
  AddLine(FileSizeLine(size));
}

std::int32_t ParseSettingInteger(std::string_view text) {
  const auto invalid = [text] {
    // A message reaches the user as a C string, which a NUL byte would cut short: it shows as a
    // blank there (the setting line keeps it).
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    return Error("\"" + shown + "\" is an invalid integer");
  };
  std::string_view rest = text;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  if (rest.starts_with('$')) {
    base = 16;
    rest.remove_prefix(1);
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  } else if (rest.starts_with('%')) {
    base = 2;
    rest.remove_prefix(1);
  } else if (rest.starts_with('&')) {
    base = 8;
    rest.remove_prefix(1);
  }
  // Only digits of the base may follow; from_chars would accept a sign of its own.
  if (rest.empty() || rest.front() == '+' || rest.front() == '-') throw invalid();
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
  if (error != std::errc() || end != rest.data() + rest.size()) throw invalid();
  if (base == 10) {
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) throw invalid();
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
  }
  // Other bases give a 32-bit pattern, taken as a signed integer.
  if (magnitude > 0xFFFFFFFFULL) throw invalid();
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0U - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace quillon
