// SPDX-License-Identifier: MIT
#pragma once

#include "cli/Arguments.h"
#include "io/Output.h"

namespace quillon::cli {

// quillon-report --compare OLD NEW: analyses OLD and NEW, each in a fresh session with its label
// file, and writes what differs as it is found, one line each (or one JSON object each with
// --format jsonl), to standard output or the output file (saved with `saving`); errors go to
// standard error. Returns the exit status.
int RunCompare(const Arguments& arguments, const SaveOptions& saving);

}  // namespace quillon::cli
