// SPDX-License-Identifier: MIT
#pragma once

// quillon-report as the tests of the command line run it: QUILLON_REPORT_EXE with the arguments
// given, in a directory of the test's.
#include <algorithm>
#include <string>
#include <vector>

#include "Child.h"
#include "Records.h"

namespace quillon::testing {

// The command line of quillon-report with `arguments`.
inline std::vector<std::string> ReportCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{QUILLON_REPORT_EXE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// Runs quillon-report with `arguments` in `directory`; JSON Lines on standard output are kept for
// the check against the schema.
inline ChildResult RunReport(const std::string& directory,
                             const std::vector<std::string>& arguments) {
  ChildResult result = RunProgram(directory, ReportCommand(arguments));
  const auto format = std::find(arguments.begin(), arguments.end(), "--format");
  if (format != arguments.end() && format + 1 != arguments.end() && format[1] == "jsonl")
    KeepRecords(result.out);
  return result;
}

}  // namespace quillon::testing
