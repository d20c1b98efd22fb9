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

namespace {

int OpenRetried(const char* path, int flags) {
  int descriptor;
  do {
    descriptor = ::open(path, flags);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Opens `path` for reading only when it is a regular file, decided on the file itself before it
// is opened (opening a device or a FIFO does things); -1 with errno set, or with `opened.refused`
// set for anything else.
int OpenRegular(const std::string& path, int flags, OpenedFile& opened) {
  const int found = OpenRetried(path.c_str(), O_PATH | O_CLOEXEC);
  if (found < 0) return -1;
  struct stat looked {};
  if (::fstat(found, &looked) != 0 || !S_ISREG(looked.st_mode)) {
    opened.directory = S_ISDIR(looked.st_mode);
    opened.refused = true;
    ::close(found);
    return -1;
  }
  // The file that was looked at, opened through the system's link to it; by its name again where
  // the system has no such links, provided it is the same file.
  int descriptor = OpenRetried(("/proc/self/fd/" + std::to_string(found)).c_str(), flags);
  if (descriptor < 0 && errno == ENOENT) {
    descriptor = OpenRetried(path.c_str(), flags);
    struct stat status {};
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || status.st_dev != looked.st_dev ||
                            status.st_ino != looked.st_ino)) {
      ::close(descriptor);
      descriptor = -1;
      errno = ENOENT;
    }
  }
  const int error = errno;
  ::close(found);
  errno = error;
  return descriptor;
}

}  // namespace

std::FILE* OpenNative(const std::string& path, bool noWait, OpenedFile& opened) {
  const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0);
  const int descriptor =
      noWait ? OpenRegular(path, flags, opened) : OpenRetried(path.c_str(), flags);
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
