// SPDX-License-Identifier: MIT
#include "analysis/checks/Finding.h"

#include <fmt/format.h>

namespace quillon {

std::string FindingPlace(const Finding& finding) {
  std::string place;
  const auto add = [&place](std::string_view part) {
    if (!place.empty()) place += ' ';
    place += part;
  };
  if (finding.offset >= 0) add(fmt::format("0x{:04X}", finding.offset));
  if (finding.line >= 0) add(fmt::format("line {}", finding.line));
  if (!finding.block.empty()) add(finding.block);
  if (finding.address >= 0) add(fmt::format("{:04X}", finding.address));
  return place;
}

std::string_view FindingSeverityName(Severity severity) {
  return severity == Severity::Info ? "note" : SeverityName(severity);
}

std::string FindingLine(const Finding& finding) {
  const std::string place = FindingPlace(finding);
  return fmt::format("{}: {}{}{} [{}]: {}", finding.file, place, place.empty() ? "" : ": ",
                     FindingSeverityName(finding.severity), finding.rule, finding.message);
}

std::string FindingsSummary(std::span<const Finding> findings) {
  if (findings.empty()) return "no findings";
  std::size_t counts[3] = {};
  for (const Finding& finding : findings)
    if (finding.severity != Severity::Off) ++counts[static_cast<int>(finding.severity)];
  const auto count = [](std::size_t n, std::string_view word) {
    return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
  };
  return count(counts[0], "error") + ", " + count(counts[1], "warning") + ", " +
         count(counts[2], "note");
}

}  // namespace quillon
