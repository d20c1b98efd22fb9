// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "analysis/checks/Rules.h"

namespace quillon {

// What a check found in a build: where, under which rule, and what was expected and found.
struct Finding {
  std::string file;           // as the report names it: the FILE's folder and the companion's name
  bool textFile = false;      // a descriptor, settings, label or rules file: its place is a line
  std::int64_t offset = -1;   // in a binary file, or -1
  std::int64_t line = -1;     // in a text file, counted from 1, or -1
  std::string block;          // the block it lies in, or empty
  std::int32_t address = -1;  // the watch address, or -1
  std::string_view rule;      // the rule's id
  Severity severity = Severity::Error;
  std::string message;
  int load = 0;                  // the load, counted from 1; 0 for the label and rules files
  std::string descriptor;        // the load's descriptor, as given; empty with load 0
  std::int64_t reportLine = -1;  // the report line it belongs to, counted from 0, or -1
};

// Where a finding lies, as its line shows it: "0x000D", "line 3", "STATE 01 1402", "0x0012
// COMMON"; empty when it names only its file.
std::string FindingPlace(const Finding& finding);

// "FILE: PLACE: SEVERITY [RULE]: MESSAGE", the place left out when there is none. "info" shows
// as "note".
std::string FindingLine(const Finding& finding);
// The same, appended to `text`.
void AppendFindingLine(std::string& text, const Finding& finding);

// "2 errors, 1 warning, 0 notes", or "no findings".
std::string FindingsSummary(std::span<const Finding> findings);

// The severity as a finding's line shows it: "error", "warning" or "note".
std::string_view FindingSeverityName(Severity severity);

}  // namespace quillon
