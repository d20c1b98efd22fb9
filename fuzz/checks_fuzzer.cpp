// SPDX-License-Identifier: MIT
// The rules file and the checks of the label file's lines: any text reads without an error, each
// mistake names a line of the file, and only the lines that the label file's reader takes give
// labels to the checks.
#include "Fuzz.h"
#include "analysis/checks/Checker.h"
#include "analysis/checks/RulesFile.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const RulesFile rules = ParseRules(text);
  std::int64_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) break;
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::int64_t previous = 0;
  for (const RulesMistake& mistake : rules.mistakes) {
    FUZZ_CHECK(mistake.line > previous && mistake.line <= lines + 1);
    FUZZ_CHECK(!mistake.message.empty());
    previous = mistake.line;
  }
  for (const auto& [first, last] : rules.settings.reserved) FUZZ_CHECK(first <= last);
  FUZZ_CHECK(!rules.settings.stateAreaEnd || *rules.settings.stateAreaEnd <= 0xFFFF);

  // The same text as a label file, line by line.
  Checker checker(rules.settings);
  checker.StartLabels("labels.cfg");
  std::int64_t number = 0;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    checker.OnLabelLine(line, LabelTable::ParseEntry(line));
    ++number;
    at = end + 1;
  }
  for (const Finding& finding : checker.Findings()) {
    FUZZ_CHECK(finding.line >= 1 && finding.line <= number);
    FUZZ_CHECK(finding.rule == rule::kLabelSyntax || finding.rule == rule::kLabelTwice);
  }
  return 0;
}
