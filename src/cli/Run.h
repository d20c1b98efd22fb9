// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Session.h"
#include "cli/Arguments.h"
#include "io/Output.h"

namespace quillon::cli {

// A fresh session with the options asked for, its messages to standard error.
std::unique_ptr<Session> NewSession(const Arguments& arguments);

// Loads the label file at `path` into `session`: one `given` on the command line must open, the
// default one may be missing (a warning says so). Returns whether the run goes on.
bool LoadLabels(Session& session, const std::string& path, bool given);

// How the run's output is saved so that no file that the run reads is written over: `otherInputs`,
// each FILE with the files its descriptor names, the label files and the rules file. None, told on
// standard error, when the output is the standard output and that is one of them. A descriptor
// that is not a regular file (a FIFO), which can be read only once, is read here whole, and the
// sessions' analyses read those bytes.
std::optional<SaveOptions> PrepareOutput(const Arguments& arguments,
                                         const std::vector<std::string>& otherInputs = {});

// The report of each FILE in turn, in one session or, with --separate, in one each, written to
// standard output or into the output file (saved with `saving`) as it grows. `session` has its
// labels loaded. Returns the exit status.
int RunReport(const Arguments& arguments, std::unique_ptr<Session> session,
              const SaveOptions& saving);

}  // namespace quillon::cli
