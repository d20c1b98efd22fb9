// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "analysis/Session.h"
#include "cli/Arguments.h"

namespace quillon::cli {

// Writes out what the standard output holds. A closed pipe ends the program quietly, as the
// reader wanted no more; any other failure with its message. Returns whether all went out.
bool FlushStandardOutput();

// A fresh session with the options asked for, its messages to standard error.
std::unique_ptr<Session> NewSession(const Arguments& arguments);

// Loads the label file at `path` into `session`: one `given` on the command line must open, the
// default one may be missing (a warning says so). Returns whether the run goes on.
bool LoadLabels(Session& session, const std::string& path, bool given);

// The report of each FILE in turn, in one session or, with --separate, in one each, written to
// standard output as it grows or saved to the output file. `session` has its labels loaded.
// Returns the exit status.
int RunReport(const Arguments& arguments, std::unique_ptr<Session> session);

}  // namespace quillon::cli
