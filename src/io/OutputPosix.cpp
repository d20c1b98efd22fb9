// SPDX-License-Identifier: MIT
// Writing and saving on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>

#include "io/Error.h"
#include "io/NativePath.h"
#include "io/Output.h"
#include "io/SaveSteps.h"

namespace quillon {

namespace save {

long WriteSome(int descriptor, const char* bytes, std::size_t count) {
  return ::write(descriptor, bytes, std::min<std::size_t>(count, SSIZE_MAX));
}
bool SyncToDisk(int descriptor) {
  return ::fsync(descriptor) == 0;
}
bool CloseDescriptor(int descriptor) {
  return ::close(descriptor) == 0;
}

}  // namespace save

namespace {

namespace fs = std::filesystem;
using save::CloseDescriptor;
using save::FollowLinks;
using save::SyncToDisk;
using save::TemporaryBeside;
using save::WriteAndClose;

int CreateExclusive(const fs::path& path) {
  // O_EXCL makes the name ours alone: whatever is already there, a symbolic link included, is
  // neither opened nor followed.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int OpenForWriting(const fs::path& path, bool truncate) {
  return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
}
bool KeepPermissions(int descriptor, const fs::file_status& old) {
  return ::fchmod(descriptor, static_cast<mode_t>(old.permissions() & fs::perms::mask)) == 0;
}
bool RenameOver(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}
// The rename itself reaches the disk once the folder that holds it is flushed.
void SyncFolder(const fs::path& folder) {
  const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

enum class Replaced { Done, FolderLocked, Failed };

Replaced ReplaceWhole(const fs::path& target, const std::optional<fs::file_status>& old,
                      const std::function<void(OutputStream&)>& content) {
  fs::path temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = TemporaryBeside(target);
    descriptor = CreateExclusive(temporary);
    if (descriptor < 0 && errno != EEXIST) {
      return errno == EACCES || errno == EPERM ? Replaced::FolderLocked : Replaced::Failed;
    }
  }
  if (descriptor < 0) return Replaced::Failed;
  bool saved = false;
  try {
    saved = (!old || KeepPermissions(descriptor, *old)) && WriteAndClose(descriptor, true, content);
    saved = saved && RenameOver(temporary, target);
  } catch (...) {
    std::error_code ec;
    fs::remove(temporary, ec);
    throw;
  }
  if (!saved) {
    std::error_code ec;
    fs::remove(temporary, ec);
    return Replaced::Failed;
  }
  SyncFolder(target.parent_path());
  return Replaced::Done;
}

// A file that grows past the process's file size limit makes the system end the process, by
// default, before the write can fail: the saved file's temporary would stay behind and standard
// output would end without a word. Writes that fail are handled here, so the signal is turned off.
void TakeWriteErrorsNotSignals() {
  static const bool once = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  static_cast<void>(once);
}

}  // namespace

OutputStream& StandardOutput() {
  TakeWriteErrorsNotSignals();
  static OutputStream out(1, std::size_t{1} << 16);
  return out;
}

void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content) {
  TakeWriteErrorsNotSignals();
  const Error failure("Unable to create file \"" + path + "\"");
  if (path.empty() || path.find('\0') != std::string::npos) throw failure;
  const std::optional<fs::path> target = FollowLinks(NativePath(path));
  if (!target) throw failure;
  std::error_code ec;
  const fs::file_status status = fs::status(*target, ec);
  std::optional<fs::file_status> old;
  if (status.type() != fs::file_type::not_found) {
    if (ec || fs::is_directory(status)) throw failure;
    old = status;
  }
  // Replacing a file with other names would part them from it, and a FIFO or a device is meant
  // to receive the bytes itself.
  const bool regular = old && fs::is_regular_file(*old);
  const bool single = !old || (regular && fs::hard_link_count(*target, ec) == 1 && !ec);
  if (single) {
    switch (ReplaceWhole(*target, old, content)) {
      case Replaced::Done:
        return;
      case Replaced::FolderLocked:
        if (!old) throw failure;
        break;  // the file itself may still be writable
      case Replaced::Failed:
        throw failure;
    }
  }
  const int descriptor = OpenForWriting(*target, regular);
  if (descriptor < 0 || !WriteAndClose(descriptor, regular, content)) throw failure;
}

}  // namespace quillon
