// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/checks/Rules.h"
#include "io/FileAccess.h"

namespace quillon {

// What a rules file sets: rules' severities and the budgets, each budget a rule of its own.
struct RuleSettings {
  std::map<std::string, Severity, std::less<>> severities;        // by rule id, in lower case
  std::optional<std::uint32_t> common, state, task;               // bytes of code
  std::optional<std::uint32_t> stateAreaEnd;                      // an address
  std::vector<std::pair<std::uint32_t, std::uint32_t>> reserved;  // first and last address

  // The severity of `id` under these settings: the file's, else the rule's default; a budget's
  // rule is on, as an error, once its budget is set.
  Severity SeverityOf(std::string_view id) const;
};

// A line of a rules file that is none of a section head, a known key with a valid value, a
// comment or a blank.
struct RulesMistake {
  std::int64_t line;    // counted from 1
  std::string message;  // what is wrong with it
};

struct RulesFile {
  RuleSettings settings;  // what the good lines set
  std::vector<RulesMistake> mistakes;
};

// Reads a rules file's text:
//   [rules]    rule-id = error | warning | info | off
//   [budgets]  common | state | task = bytes (decimal); state-area-end = address (hex);
//              reserved = FIRST-LAST[, FIRST-LAST...] (hex)
// Sections, keys and values are compared without case; ";" starts a comment.
RulesFile ParseRules(std::string_view text);

// Reads the rules file at `path`. Fails with "Unable to open file \"path\"" when it cannot be
// opened; a failure while it is read names `path` as its companion.
RulesFile ReadRulesFile(const FileSystem& files, const std::string& path,
                        Opening how = Opening::AsNamed);

}  // namespace quillon
