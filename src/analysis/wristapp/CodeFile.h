// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "analysis/Session.h"

namespace quillon {

// The wristapp's code file step: reports `directory` + `codeName` (header, address table and
// code block records), copies the COMMON block into the image at the background address and each
// STATE block at the state manager address, dumping and listing each as the options ask; ends
// with an empty line.
void ReportCodeFile(Session& session, const std::string& directory, const std::string& codeName);

}  // namespace quillon
