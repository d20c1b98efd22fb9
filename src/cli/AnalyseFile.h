// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "analysis/Session.h"

namespace quillon::cli {

// How the analysis of one FILE ended.
struct Outcome {
  bool done = true;                      // analysed to its end
  std::string line;                      // otherwise what standard error tells after "FILE: "
  std::string message;                   // and the error's own message, with its full stop
  std::optional<std::string> companion;  // and the companion file it names, if any
  // Where it ended: the section (the descriptor's for a FILE refused) and the block, if any.
  SectionRole section = SectionRole::Descriptor;
  std::string block;
};

// Analyses `path` in `session` as quillon-report does: a FILE that is not there is refused
// before anything is appended, one that is no descriptor is passed over, and an error keeps the
// lines appended before it. Running out of memory (std::bad_alloc) passes out: it ends the run.
Outcome AnalyseFile(Session& session, const std::string& path);

}  // namespace quillon::cli
