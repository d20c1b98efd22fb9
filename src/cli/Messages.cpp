// SPDX-License-Identifier: MIT
#include "cli/Messages.h"

#include <iostream>

#include "cpu/Hex.h"

namespace quillon::cli {

std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code != 0x7F) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      line += "\\x";
      line.append(&kHexPairs[2 * std::size_t{code}], 2);
    }
  }
  return line;
}

void Say(std::string_view line) {
  std::cerr << "quillon-report: " << OneLine(line) << "\n";
}

std::string SaveFailure(const SaveError& e) {
  if (e.NotCreated()) return std::string(e.what()) + ": " + e.Reason();
  return e.Path() + ": " + e.Reason();
}

}  // namespace quillon::cli
