// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace quillon {

// A path held as UTF-8 bytes, as the system takes it: on Windows it has to become wide characters.
inline std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// std::fopen for a path held as UTF-8 bytes (FileAccessPosix.cpp, FileAccessWindows.cpp).
std::FILE* OpenNative(const std::string& path, const char* mode);

}  // namespace quillon
