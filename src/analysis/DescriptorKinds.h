// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "analysis/Session.h"
#include "io/FileAccess.h"

// The kinds of descriptor by their extension: ".app" a wristapp, ".tsk" a periodic task. The one
// list of them, which the analyses do not include.
namespace quillon {

// The analysis that a descriptor's extension selects, compared without regard to case; none for
// an extension of no known kind.
Analysis AnalysisFor(const std::string& path);

// The files that the analysis of the descriptor at `path` reads, by the names it opens them: the
// descriptor, its settings file and the companion files it names (those only where the descriptor
// is a regular file that can be read). None for an extension of no known kind. Some of them may
// not be there.
std::vector<std::string> FilesOf(const FileSystem& files, const std::string& path);

}  // namespace quillon
