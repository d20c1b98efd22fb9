// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// 41 blanks + "Absolute address = " + address in 5 columns + " (0x" + hex(address, 4) + ")".
std::string AbsoluteAddressLine(std::uint32_t address);

// PadNumber(lineNumber, 2) + " " + name in 40 columns + " = " + text.
std::string SettingLine(std::int64_t lineNumber, std::string_view name, std::string_view text);

// The rule over the specific header of code and database files; like every rule line of a
// section, 64 characters long.
inline constexpr std::string_view kSpecificHeaderRule =
    "-- Specific Header block ---------------------------------------";
static_assert(kSpecificHeaderRule.size() == 64);

// The two lines that open every companion file section.
std::string FileNameLine(std::string_view path);
std::string FileSizeLine(std::uint64_t size);

}  // namespace quillon
