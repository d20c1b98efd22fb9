// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Builders of the bytes of the watch program's files, for tests that lay them out field by field.
namespace quillon::testing {

inline std::string Bytes(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (const unsigned value : values) bytes += static_cast<char>(value);
  return bytes;
}

// A word as the files store it: low byte first.
inline std::string Word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A code block record: its size word, the reserved byte and the code.
inline std::string CodeRecord(const std::string& code) {
  return Word(static_cast<unsigned>(code.size()) + 3) + '\0' + code;
}

// A settings file's text: each line followed by `lineEnd`.
inline std::string TextLines(const std::vector<std::string>& lines,
                             std::string_view lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

}  // namespace quillon::testing
