// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace quillon {

// A path held as UTF-8 bytes, as the system takes it: on Windows it has to become wide characters.
inline std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// What an open file is, as the open file itself tells.
struct OpenedFile {
  bool regular = false;
  bool directory = false;
  std::uint64_t size = 0;  // of a regular file
};

// Opens the file at `path`, held as UTF-8 bytes, for reading its bytes; null with errno set on
// failure (FileAccessPosix.cpp, FileAccessWindows.cpp). With `noWait`, opening a FIFO does not
// wait for its writer (its reads still wait for bytes). `opened` tells what was opened.
std::FILE* OpenNative(const std::string& path, bool noWait, OpenedFile& opened);

}  // namespace quillon
