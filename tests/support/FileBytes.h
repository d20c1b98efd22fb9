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

// A wristapp's parameter block whose states run at `stateManager` and COMMON at `background`.
inline std::string ParameterBlock(unsigned stateManager, unsigned background) {
  return std::string(22, '\0') + Word(stateManager) + Word(background) + Word(0);
}

// A wristapp's code file: the header, an address table of zeros, COMMON and one record per state.
inline std::string WristAppCode(const std::string& common, const std::vector<std::string>& states) {
  const auto records = static_cast<unsigned>(1 + states.size());
  std::string code = Word(0) + Word(0) + '\x02' + Word(records);
  for (unsigned i = 0; i < records; ++i) code += Word(0);
  code += CodeRecord(common);
  for (const std::string& state : states) code += CodeRecord(state);
  return code;
}

// A periodic task's code file: the header, the task mask, an address table of zeros and the
// SECOND, MINUTE, HOUR and DAY records.
inline std::string TaskCode(const std::vector<std::string>& blocks) {
  std::string code =
      Word(0) + Word(0) + '\x0B' + Word(static_cast<unsigned>(blocks.size())) + '\x0F';
  for (std::size_t i = 0; i < blocks.size(); ++i) code += Word(0);
  for (const std::string& block : blocks) code += CodeRecord(block);
  return code;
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
