// SPDX-License-Identifier: MIT
#pragma once

// What the output streams share with each system's own file. Inside src/io only: each
// system's own calls are in OutputPosix.cpp and OutputWindows.cpp.
#include <cstddef>

namespace quillon::save {

// The one call on file descriptors that every stream needs: -1 with errno set on failure.
long WriteSome(int descriptor, const char* bytes, std::size_t count);

}  // namespace quillon::save
