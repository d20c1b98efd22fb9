// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "analysis/Session.h"

namespace quillon::cli {

// quillon-report --compare OLD NEW: analyses OLD in `oldSession` and NEW in `newSession`, both
// fresh, and appends to `out` what differs, one line each (or one JSON object each with
// `jsonLines`); errors go to standard error. Returns the exit status: 0 the same, 1 different, 2
// an error.
int RunCompare(Session& oldSession, Session& newSession, const std::string& oldPath,
               const std::string& newPath, bool jsonLines, std::string& out);

}  // namespace quillon::cli
