// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace quillon {

// A path held as UTF-8 bytes, as the system takes it: on Windows it has to become wide characters.
inline std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace quillon
