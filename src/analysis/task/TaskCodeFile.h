// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "analysis/Session.h"

namespace quillon {

// Where every code block of a periodic task runs: each block overlays the one before.
inline constexpr std::int32_t TaskCodeLoadAddress = 0xF31A;

// The periodic task's code file step: reports `directory` + `codeName` (header, task mask, the
// four block addresses and the SECOND, MINUTE, HOUR and DAY block records), copying each block
// into the image at TaskCodeLoadAddress and dumping and listing it as the options ask.
void ReportTaskCodeFile(Session& session, const std::string& directory,
                        const std::string& codeName);

}  // namespace quillon
