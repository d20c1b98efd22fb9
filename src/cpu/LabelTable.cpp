// SPDX-License-Identifier: MIT
#include "cpu/LabelTable.h"

namespace quillon {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

void LabelTable::Set(std::uint16_t address, std::string_view name) {
  labelled_[address] = !name.empty();
  std::uint16_t& page = pageOf_[address >> 8];
  if (page == 0) {
    if (name.empty()) return;
    // Room for every page at once (taken from the system only as pages come), so that no page is
    // ever moved.
    pages_.reserve(256);
    pages_.emplace_back();
    page = static_cast<std::uint16_t>(pages_.size());
  }
  pages_[page - 1][address & 255].assign(name);
}

bool LabelTable::ReadEntry(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view digits = line.substr(equals + 1, 5);
  if (digits.empty()) return false;
  std::uint32_t address = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    address = address * 16 + static_cast<std::uint32_t>(digit);
  }
  if (address >= 65536) return false;
  std::size_t first = 0;
  std::size_t last = equals;
  while (first < last && IsBlankOrControl(line[first])) ++first;
  while (last > first && IsBlankOrControl(line[last - 1])) --last;
  Set(static_cast<std::uint16_t>(address), line.substr(first, last - first));
  return true;
}

}  // namespace quillon
