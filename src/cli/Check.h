// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>

#include "analysis/checks/Finding.h"
#include "cli/Arguments.h"
#include "io/Output.h"

namespace quillon::cli {

// The findings as --format github writes them: one workflow command a line (error → ::error,
// warning → ::warning, info → ::notice), file= always, line= for a text file, and the place of a
// binary file in the message; then the summary line.
std::string GithubFindings(std::span<const Finding> findings);

// quillon-report --check: the analyses of the FILEs without report lines, and a finding a line
// (text, JSON Lines or GitHub workflow commands) with a summary, on standard output or saved to
// the output file. Returns 0 when no finding is an error, 1 when one is, 2 when an analysis or the
// rules file failed. The output file is saved with `saving`.
int RunCheck(const Arguments& arguments, const SaveOptions& saving);

}  // namespace quillon::cli
