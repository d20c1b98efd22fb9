// SPDX-License-Identifier: MIT
#include "analysis/checks/Rules.h"

#include <algorithm>
#include <array>

namespace quillon {

namespace {

// Holds the fixed table of rules and turns severities and rule ids to and from text. Lookups by
// name go through this comparison, so a rules file may write either in any case, while the results
// carry the spelling of the table. The table is constant and lives as long as the program, so the
// spans, pointers and string views handed out stay valid and need no owner. The severities here
// are only defaults, which RuleSettings::SeverityOf consults after the settings of a rules file.
bool SameWithoutCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Only ASCII letters are folded, by the distance of 32 between "A" (65) and "a" (97), so the
    // result does not depend on the locale and other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

using enum Severity;

// Each id must occur once, since FindRule returns the first match. Ids are kept in lower case
// because they become keys of RuleSettings::severities, which is searched by exact text. The
// budget rules are Off here, yet setting a budget turns them on as errors without a change to this
// table.
constexpr RuleInfo kRules[] = {
    {rule::kTableRecord, Error,
     "An entry of a code file's address table gives the offset where its block's record (its size "
     "word) starts",
     "table-record"},
    {rule::kBlockPastFFFF, Error,
     "A code block's bytes and its last listed instruction end at FFFFH or below",
     "block-past-ffff"},
    {rule::kInstructionPastBlock, Error,
     "The last listed instruction of a block ends within the block", "instruction-past-block"},
    {rule::kCommonStateOverlap, Error,
     "COMMON's range does not reach into the STATE area, nor the STATE area into COMMON",
     "common-state-overlap"},
    {rule::kBadOpcode, Warning, "No BAD opcode lies inside a block's listing", "bad-opcode"},
    {rule::kDatabaseFit, Error,
     "A fixed-size database's records fit its file under the chosen database structure",
     "database-fit"},
    {rule::kTrailingBytes, Warning,
     "No bytes follow the last database record, the parameter block's 28 bytes or the last code "
     "record",
     "trailing-bytes"},
    {rule::kLabelSyntax, Warning,
     "A label line whose value looks like an address gives that label and address", "label-syntax"},
    {rule::kLabelTwice, Warning, "No two labels name one address", "label-twice"},
    {rule::kLabelInsideInstruction, Warning,
     "A label does not lie inside an instruction of every block that covers its address",
     "label-inside-instruction"},
    {rule::kTargetInsideInstruction, Error,
     "A reached jump or call does not go into the middle of an instruction (of every candidate "
     "state, from COMMON)",
     "target-inside-instruction"},
    {rule::kTargetBeyondBlock, Error,
     "A reached jump or call does not go past the end of its own block into the rest of its area",
     "target-beyond-block"},
    {rule::kTargetUnnamed, Warning,
     "A reached jump or call outside every block goes to an address that a label names",
     "target-unnamed"},
    {rule::kBadOnPath, Error, "No path from a block's entry reaches a BAD opcode", "bad-on-path"},
    {rule::kUnreached, Info, "Every listed instruction lies on a path from an entry", "unreached"},
    {rule::kSettingsTexts, Off,
     "The descriptor's name, description, banners, version and password support equal the "
     "settings file's",
     "settings-texts"},
    {rule::kSettingsDatabase, Off,
     "The build settings' Database Support agrees with the descriptor's DB key",
     "settings-database"},
    {rule::kSettingsStates, Off,
     "The build settings' state groups with files agree with the code file's STATE blocks",
     "settings-states"},
    {rule::kSettingsTasks, Off,
     "The task settings' Allow ... execution lines agree with the task blocks that have code",
     "settings-tasks"},
    {rule::kBudgetCommon, Off, "COMMON holds at most the [budgets] common bytes of code",
     "budget-common"},
    {rule::kBudgetState, Off, "Each STATE block holds at most the [budgets] state bytes of code",
     "budget-state"},
    {rule::kBudgetTask, Off, "Each task block holds at most the [budgets] task bytes of code",
     "budget-task"},
    {rule::kBudgetStateAreaEnd, Off,
     "The STATE area ends at or below the [budgets] state-area-end address",
     "budget-state-area-end"},
    {rule::kBudgetReserved, Off, "No code block's bytes lie in a [budgets] reserved range",
     "budget-reserved"},
    {rule::kRulesFile, Error, "Each line of the rules file is one the window can read", ""},
};

}  // namespace

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Error:
      return "error";
    case Warning:
      return "warning";
    case Info:
      return "info";
    case Off:
      break;
  }
  // Off leaves the switch and ends here, so the function returns a name on every path.
  return "off";
}

std::optional<Severity> SeverityNamed(std::string_view text) {
  // Comparing against SeverityName keeps reading and writing in step: "WARNING" gives Warning. The
  // word "note", which a finding's line shows for Info, is not accepted.
  for (const Severity severity : {Error, Warning, Info, Off})
    if (SameWithoutCase(text, SeverityName(severity))) return severity;
  return std::nullopt;
}

std::span<const RuleInfo> Rules() {
  return kRules;
}

// A linear search of the table. The entry returned has the id in its own spelling, so a caller
// that looked up "Bad-Opcode" can go on with "bad-opcode".
const RuleInfo* FindRule(std::string_view id) {
  for (const RuleInfo& info : kRules)
    if (SameWithoutCase(info.id, id)) return &info;
  return nullptr;
}

}  // namespace quillon
