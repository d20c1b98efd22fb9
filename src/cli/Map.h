// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "analysis/Session.h"
#include "cli/Arguments.h"
#include "io/Output.h"

namespace quillon::cli {

// --map: the memory map of each FILE's load, in the sessions RunReport would use, as text, JSON
// Lines or an SVG picture, on standard output or saved to the output file. `session` has its
// labels loaded; an output file is saved with `saving`. Returns the exit status, as for the
// report.
int RunMap(const Arguments& arguments, std::unique_ptr<Session> session, const SaveOptions& saving);

}  // namespace quillon::cli
