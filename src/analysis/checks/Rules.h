// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string_view>

// The rules a build is checked against, as data: each rule's id, its default severity, what it
// tells and the broken example build that shows it.
namespace quillon {

enum class Severity { Error, Warning, Info, Off };

// "error", "warning", "info" or "off".
std::string_view SeverityName(Severity severity);
// The severity a rules file names, compared without case; none for any other text.
std::optional<Severity> SeverityNamed(std::string_view text);

struct RuleInfo {
  std::string_view id;
  Severity severity;  // by default; Off for a rule that a rules file turns on
  std::string_view explanation;
  // The folder under examples/broken/ whose build trips it.
  std::string_view example;
};

// Every rule, those on by default first.
std::span<const RuleInfo> Rules();

// The rule of `id`, compared without case, or null.
const RuleInfo* FindRule(std::string_view id);

// The ids of the rules, as the checks name them.
namespace rule {
inline constexpr std::string_view kTableRecord = "table-record";
inline constexpr std::string_view kBlockPastFFFF = "block-past-ffff";
inline constexpr std::string_view kInstructionPastBlock = "instruction-past-block";
inline constexpr std::string_view kCommonStateOverlap = "common-state-overlap";
inline constexpr std::string_view kBadOpcode = "bad-opcode";
inline constexpr std::string_view kDatabaseFit = "database-fit";
inline constexpr std::string_view kTrailingBytes = "trailing-bytes";
inline constexpr std::string_view kLabelSyntax = "label-syntax";
inline constexpr std::string_view kLabelTwice = "label-twice";
inline constexpr std::string_view kLabelInsideInstruction = "label-inside-instruction";
inline constexpr std::string_view kTargetInsideInstruction = "target-inside-instruction";
inline constexpr std::string_view kTargetBeyondBlock = "target-beyond-block";
inline constexpr std::string_view kTargetUnnamed = "target-unnamed";
inline constexpr std::string_view kBadOnPath = "bad-on-path";
inline constexpr std::string_view kUnreached = "unreached";
inline constexpr std::string_view kSettingsTexts = "settings-texts";
inline constexpr std::string_view kSettingsDatabase = "settings-database";
inline constexpr std::string_view kSettingsStates = "settings-states";
inline constexpr std::string_view kSettingsTasks = "settings-tasks";
inline constexpr std::string_view kBudgetCommon = "budget-common";
inline constexpr std::string_view kBudgetState = "budget-state";
inline constexpr std::string_view kBudgetTask = "budget-task";
inline constexpr std::string_view kBudgetStateAreaEnd = "budget-state-area-end";
inline constexpr std::string_view kBudgetReserved = "budget-reserved";
inline constexpr std::string_view kRulesFile = "rules-file";
}  // namespace rule

}  // namespace quillon
