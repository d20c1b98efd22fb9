// SPDX-License-Identifier: MIT
#include "cpu/LabelTable.h"

#include <stdexcept>

namespace quillon {

namespace {

// The value of each character as a hexadecimal digit, or -1: looked up rather than tested, since
// the digits and letters of addresses come in no order a branch could foresee.
constexpr std::array<std::int8_t, 256> kHexDigit = [] {
  std::array<std::int8_t, 256> digits{};
  digits.fill(-1);
  for (int i = 0; i < 10; ++i) digits['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    digits['A' + i] = static_cast<std::int8_t>(10 + i);
    digits['a' + i] = static_cast<std::int8_t>(10 + i);
  }
  return digits;
}();

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

void LabelTable::Set(std::uint16_t address, std::string_view name) {
  std::uint16_t& page = pageOf_[address >> 8];
  if (page == 0) {
    if (name.empty()) return;
    // Room for every page at once (taken from the system only as pages come), so that no page is
    // ever copied.
    pages_.reserve(256);
    pages_.emplace_back();
    page = static_cast<std::uint16_t>(pages_.size());
  }
  Place& place = pages_[page - 1][address & 255];
  if (name.size() > place.size) {
    // Places count in 32 bits, as a container that would pass its largest size.
    if (names_.size() + name.size() > UINT32_MAX) throw std::length_error("LabelTable");
    place.start = static_cast<std::uint32_t>(names_.size());
    names_ += name;
  } else {
    name.copy(names_.data() + place.start, name.size());
  }
  place.size = static_cast<std::uint32_t>(name.size());
}

std::optional<LabelEntry> LabelTable::ParseEntry(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view digits = line.substr(equals + 1, 5);
  if (digits.empty()) return std::nullopt;
  std::uint32_t address = 0;
  for (const char c : digits) {
    const int digit = kHexDigit[static_cast<unsigned char>(c)];
    if (digit < 0) return std::nullopt;
    address = address * 16 + static_cast<std::uint32_t>(digit);
  }
  if (address >= 65536) return std::nullopt;
  std::size_t first = 0;
  std::size_t last = equals;
  while (first < last && IsBlankOrControl(line[first])) ++first;
  while (last > first && IsBlankOrControl(line[last - 1])) --last;
  return LabelEntry{static_cast<std::uint16_t>(address), line.substr(first, last - first)};
}

bool LabelTable::ReadEntry(std::string_view line) {
  const std::optional<LabelEntry> entry = ParseEntry(line);
  if (entry) Set(entry->address, entry->name);
  return entry.has_value();
}

}  // namespace quillon
