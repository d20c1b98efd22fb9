// SPDX-License-Identifier: MIT
#include "analysis/checks/Finding.h"

#include <fmt/format.h>

namespace quillon {

namespace {

// Appends the place to `text`; returns whether there is one.
bool AppendPlace(std::string& text, const Finding& finding) {
  // The place is measured from here because `text` may already hold the file's name; an empty
  // `text` can't be the test for whether a space is needed.
  const std::size_t start = text.size();
  const auto separate = [&] {
    if (text.size() > start) text += ' ';
  };
  auto out = std::back_inserter(text);
  // The width is a minimum of four digits: offset 13 gives 0x000D, while 0x12345 keeps its five.
  if (finding.offset >= 0) fmt::format_to(out, "0x{:04X}", finding.offset);
  if (finding.line >= 0) {
    separate();
    fmt::format_to(out, "line {}", finding.line);
  }
  if (!finding.block.empty()) {
    separate();
    text += finding.block;
  }
  if (finding.address >= 0) {
    separate();
    fmt::format_to(out, "{:04X}", finding.address);
  }
  return text.size() > start;
}

}  // namespace

std::string FindingPlace(const Finding& finding) {
  std::string place;
  AppendPlace(place, finding);
  return place;
}

std::string_view FindingSeverityName(Severity severity) {
  return severity == Severity::Info ? "note" : SeverityName(severity);
}

void AppendFindingLine(std::string& text, const Finding& finding) {
  text += finding.file;
  text += ": ";
  // With no place the second separator is left out too, so the line reads "FILE: SEVERITY [RULE]:
  // MESSAGE".
  if (AppendPlace(text, finding)) text += ": ";
  text += FindingSeverityName(finding.severity);
  text += " [";
  text += finding.rule;
  text += "]: ";
  text += finding.message;
}

std::string FindingLine(const Finding& finding) {
  std::string line;
  AppendFindingLine(line, finding);
  return line;
}

std::string FindingsSummary(std::span<const Finding> findings) {
  if (findings.empty()) return "no findings";
  // The slots are indexed by the enum's values: Error 0, Warning 1, Info 2. Off is 3, past the end
  // of the array, so such findings must be skipped before counting.
  std::size_t counts[3] = {};
  for (const Finding& finding : findings)
    if (finding.severity != Severity::Off) ++counts[static_cast<int>(finding.severity)];
  // Only a count of exactly 1 drops the "s", so zero reads "0 errors".
  const auto count = [](std::size_t n, std::string_view word) {
    return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
  };
  return count(counts[0], "error") + ", " + count(counts[1], "warning") + ", " +
         count(counts[2], "note");
}

}  // namespace quillon
