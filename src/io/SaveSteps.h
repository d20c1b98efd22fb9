// SPDX-License-Identifier: MIT
#pragma once

// What the output streams share with each system's own file. Inside src/io only: each
// system's own calls are in OutputPosix.cpp and OutputWindows.cpp.
#include <cstddef>

namespace quillon::save {

// The one call on file descriptors that every stream needs: -1 with errno set on failure.
long WriteSome(int descriptor, const char* bytes, std::size_t count);

// Writes what the stream holds back of an unfinished line (a console, on Windows, shows each line
// whole); false, with errno set, when that fails.
bool FinishLine(int descriptor);

// Windows only: when standard error is a console, std::cerr writes there as WriteSome does.
void ShowErrorsInConsole();

}  // namespace quillon::save
