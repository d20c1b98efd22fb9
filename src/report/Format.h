// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/Text.h"  // how the report's bytes are read as text where they are shown

// The text of every kind of report line, one pure function per kind. Widths count bytes: the
// report is 8-bit text and its columns line up in a fixed-pitch font, whatever the bytes are.
namespace quillon {

// `value` in upper-case hexadecimal with at least `digits` digits; never cut.
std::string Hex(std::uint64_t value, int digits);

// `value` in decimal with leading zeros up to `width` characters; never cut.
std::string PadNumber(std::int64_t value, int width);

// `text` with blanks in front up to `width` bytes; never cut.
std::string PadLeft(std::string_view text, std::size_t width);

// "0x" + hex(position, 4) + " (" + PadNumber(position, 5) + ") : " + name in 40 columns + " = " +
// value in 5 columns + " (0x" + hex(value, valueDigits) + ")".
std::string FieldLine(std::uint64_t position, std::string_view name, unsigned value,
                      int valueDigits);

// "0x" + hex(position, 4) + " (" + PadNumber(position, 5) + ") : " + bytes text in 40 columns.
std::string DumpLine(std::uint64_t position, std::string_view bytesText);
// The same line written at `out`, which has room for kDumpLineRoom bytes, for a bytes text of at
// most 48 bytes (sixteen bytes); returns its length.
inline constexpr std::size_t kDumpLineRoom = 96;
std::size_t PutDumpLine(char* out, std::uint64_t position, std::string_view bytesText);
// Where the bytes text of a field or dump line at `position` begins: after "0x0012 (00018) : ".
std::size_t PositionPrefixSize(std::uint64_t position);
// A position as field and dump lines show it: "0x0012 (00018)".
std::string PositionText(std::uint64_t position);

// 41 blanks + "Absolute address = " + address in 5 columns + " (0x" + hex(address, 4) + ")".
std::string AbsoluteAddressLine(std::uint32_t address);

// PadNumber(lineNumber, 2) + " " + name in 40 columns + " = " + text.
std::string SettingLine(std::int64_t lineNumber, std::string_view name, std::string_view text);

// The rule over a part of a section: "-- " + title + " " + `dashes` dashes.
struct Rule {
  std::string title;
  std::size_t dashes;
};

// A rule whose line is 64 characters long.
Rule FixedRule(std::string_view title);
// A rule titled `before` + PadNumber(number, digits) + `after`. Its dashes are counted for a
// number of exactly `digits` digits, so the line is 64 characters long then; a longer number
// makes it longer.
Rule NumberedRule(std::string_view before, std::int64_t number, int digits, std::string_view after);
std::string RuleLine(const Rule& rule);

// The title of the rule over the specific header of code and database files.
inline constexpr std::string_view kSpecificHeaderTitle = "Specific Header block";

// "** " + title + " **": the line that opens an analysis.
std::string TitleLine(std::string_view title);

// label + "=" + value: one line of a descriptor's summary.
std::string SummaryLine(std::string_view label, std::string_view value);

// The two lines that open every file section.
std::string FileNameLine(std::string_view path);
std::string FileSizeLine(std::uint64_t size);

}  // namespace quillon
