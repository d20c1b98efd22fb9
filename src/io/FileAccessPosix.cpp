// SPDX-License-Identifier: MIT
// Opening files on POSIX systems, which take the path's bytes as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "io/NativePath.h"

namespace quillon {

std::optional<std::filesystem::path> SystemPath(const std::string& path) {
  return std::filesystem::path(path);
}

std::FILE* OpenNative(const std::string& path, bool noWait, OpenedFile& opened) {
  const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0);
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (::fstat(descriptor, &status) == 0) {
    opened.regular = S_ISREG(status.st_mode);
    opened.directory = S_ISDIR(status.st_mode);
    opened.size = opened.regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  }
  // From now on reads wait for bytes, as reads of a file do.
  if (noWait) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return file;
}

}  // namespace quillon
