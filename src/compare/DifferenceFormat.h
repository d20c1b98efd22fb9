// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "compare/Difference.h"

// A difference as the line that tells it, and as its JSON Lines record.
namespace quillon {

// "SECTION: what: old → new" in UTF-8, each text of the builds decoded on its own: its bytes as
// they are where they are UTF-8, else read as Latin-1.
std::string DifferenceText(const Difference& d);

// The record of `d`: its typed members and its text. Its members are named and typed as in the
// records of a report.
nlohmann::ordered_json DifferenceJson(const Difference& d);

}  // namespace quillon
