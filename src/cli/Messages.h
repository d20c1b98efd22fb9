// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "io/Output.h"

// What quillon-report tells on standard error, and the flush of standard output that tells its
// failure there.
namespace quillon::cli {

// `text` as one line of standard error: each control character shown as \n, \r, \t or \xHH (the
// 8-bit controls too, in UTF-8 or as a byte that is not UTF-8), so that a file name can neither
// start a line of its own nor move the terminal's cursor.
std::string OneLine(std::string_view text);

// Tells `line` on standard error, after the program's name, as one line.
void Say(std::string_view line);

// Why a save failed: the file could not be made, and why ("Unable to create file \"PATH\":
// Permission denied"); or the file and what failed ("PATH: No space left on device").
std::string SaveFailure(const SaveError& e);

// Writes out what the standard output holds. A closed pipe ends the program quietly, as the
// reader wanted no more; any other failure with its message. Returns whether all went out.
bool FlushStandardOutput();

}  // namespace quillon::cli
