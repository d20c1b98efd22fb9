// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "analysis/Session.h"

namespace quillon::cli {

// quillon-report --compare OLD NEW: analyses each in a session from `freshSession` and appends
// to `out` what differs, one line each (or one JSON object each with `jsonLines`); errors go to
// standard error. Returns the exit status: 0 the same, 1 different, 2 an error.
int RunCompare(const std::function<std::unique_ptr<Session>()>& freshSession,
               const std::string& oldPath, const std::string& newPath, bool jsonLines,
               std::string& out);

}  // namespace quillon::cli
