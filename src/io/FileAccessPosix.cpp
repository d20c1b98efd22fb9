// SPDX-License-Identifier: MIT
// Opening files on POSIX systems, which take the path's bytes as they are.
#include <cstdio>
#include <string>

#include "io/NativePath.h"

namespace quillon {

std::FILE* OpenNative(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace quillon
