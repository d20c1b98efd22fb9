// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "analysis/Session.h"
#include "cli/Arguments.h"

namespace quillon::cli {

// quillon-report --compare OLD NEW: analyses OLD in `oldSession`, whose labels are loaded, and NEW
// in a fresh session with the same labels, and writes what differs, one line each (or one JSON
// object each with --format jsonl), to standard output or the output file; errors go to standard
// error. Returns the exit status.
int RunCompare(const Arguments& arguments, Session& oldSession);

}  // namespace quillon::cli
