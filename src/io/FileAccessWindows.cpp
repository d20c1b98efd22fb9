// SPDX-License-Identifier: MIT
// Opening files on Windows, which takes paths as wide characters.
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "io/NativePath.h"

namespace quillon {

// Converts a UTF-8 path to the wide characters Windows opens files by, then asks the open file
// itself, not its name, whether it is regular and how long.
std::optional<std::filesystem::path> SystemPath(const std::string& path) {
  // MultiByteToWideChar fails on a length of zero, which would pass for invalid UTF-8.
  if (path.empty()) return std::filesystem::path();
  const int length = static_cast<int>(path.size());
  // This first call only counts: the bytes C3 A9 need one wide character, malformed UTF-8 gives 0.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(), size);
  return std::filesystem::path(std::move(wide));
}

std::FILE* OpenNative(const std::string& path, bool, OpenedFile& opened) {
  std::FILE* file = _wfopen(NativePath(path).c_str(), L"rb");
  struct _stat64 status {};
  if (file != nullptr && _fstat64(_fileno(file), &status) == 0) {
    opened.regular = (status.st_mode & _S_IFMT) == _S_IFREG;
    opened.directory = (status.st_mode & _S_IFMT) == _S_IFDIR;
    opened.size = opened.regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  }
  return file;
}

}  // namespace quillon
