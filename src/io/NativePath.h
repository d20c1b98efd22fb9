// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace quillon {

// The path that `path`, held as UTF-8 bytes, names as the system takes it: on POSIX the bytes as
// they are; on Windows wide characters, and none where the bytes are not UTF-8, since no file has
// such a name there (FileAccessPosix.cpp, FileAccessWindows.cpp).
std::optional<std::filesystem::path> SystemPath(const std::string& path);
// As SystemPath; throws "Invalid filename" where `path` names no file.
std::filesystem::path NativePath(const std::string& path);

// What an open file is, as the open file itself tells.
struct OpenedFile {
  bool regular = false;
  bool directory = false;
  std::uint64_t size = 0;  // of a regular file
  bool refused = false;    // with `noWait`: not opened, as it is no regular file
};

// Opens the file at `path`, held as UTF-8 bytes, for reading its bytes; null with errno set on
// failure (FileAccessPosix.cpp, FileAccessWindows.cpp). With `noWait`, opening a FIFO does not
// wait for its writer (its reads still wait for bytes), and on POSIX what is no regular file is
// not opened at all (`opened.refused`, a null result). `opened` tells what was opened.
std::FILE* OpenNative(const std::string& path, bool noWait, OpenedFile& opened);

}  // namespace quillon
