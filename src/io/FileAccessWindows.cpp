// SPDX-License-Identifier: MIT
// Opening files on Windows, which takes paths as wide characters.
#include <cstdio>
#include <cstring>
#include <string>

#include "io/NativePath.h"

namespace quillon {

std::FILE* OpenNative(const std::string& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(NativePath(path).c_str(), wideMode.c_str());
}

}  // namespace quillon
