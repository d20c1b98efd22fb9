// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace quillon {

// The digits of every number the report writes, upper case: "0123456789ABCDEF".
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each byte value as its two hexadecimal digits, from 2 * value on.
inline constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t value = 0; value < 256; ++value) {
    pairs[2 * value] = kHexDigits[value >> 4];
    pairs[2 * value + 1] = kHexDigits[value & 15];
  }
  return pairs;
}();

}  // namespace quillon
