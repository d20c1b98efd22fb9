// SPDX-License-Identifier: MIT
// Opening files on Windows, which takes paths as wide characters.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "io/NativePath.h"

namespace quillon {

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
