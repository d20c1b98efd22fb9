// SPDX-License-Identifier: MIT
#include "cli/Messages.h"

#include <algorithm>
#include <iostream>

#include "cpu/Hex.h"
#include "report/Format.h"

namespace quillon::cli {

std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  const auto escape = [&line](unsigned char code) {
    line += "\\x";
    line.append(&kHexPairs[2 * std::size_t{code}], 2);
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (code >= 0x80) {
      // The 8-bit controls, as a byte 80 to 9F that is not UTF-8 or as U+0080 to U+009F in
      // UTF-8 (C2 80 to C2 9F), are escaped; every other character is kept whole.
      const std::size_t length = std::max<std::size_t>(Utf8Length(text, i), 1);
      const auto next = length == 2 ? static_cast<unsigned char>(text[i + 1]) : 0xFF;
      if (length == 1 && code < 0xA0) {
        escape(code);
      } else if (code == 0xC2 && next < 0xA0) {
        escape(code);
        escape(next);
      } else {
        line.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    if (code >= 0x20 && code != 0x7F) {
      line += text[i];
    } else if (code == '\n') {
      line += "\\n";
    } else if (code == '\r') {
      line += "\\r";
    } else if (code == '\t') {
      line += "\\t";
    } else {
      escape(code);
    }
    ++i;
  }
  return line;
}

void Say(std::string_view line) {
  std::cerr << "quillon-report: " << OneLine(line) << "\n";
}

bool FlushStandardOutput() {
  OutputStream& out = StandardOutput();
  if (out.Flush()) return true;
  if (!out.PipeClosed()) Say("standard output: " + out.FailureText());
  return false;
}

std::string SaveFailure(const SaveError& e) {
  if (e.NotCreated()) return std::string(e.what()) + ": " + e.Reason();
  return e.Path() + ": " + e.Reason();
}

}  // namespace quillon::cli
