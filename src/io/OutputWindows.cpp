// SPDX-License-Identifier: MIT
// Writing and saving on Windows.
#define NOMINMAX  // std::min, not the macro of windows.h
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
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
  return ::_write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
bool SyncToDisk(int descriptor) {
  return ::_commit(descriptor) == 0;
}
bool CloseDescriptor(int descriptor) {
  return ::_close(descriptor) == 0;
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
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
int OpenForWriting(const fs::path& path, bool truncate) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT | (truncate ? _O_TRUNC : 0));
}
bool KeepPermissions(int, const fs::file_status&) {
  return true;
}
bool RenameOver(const fs::path& from, const fs::path& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void SyncFolder(const fs::path&) {}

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

}  // namespace

OutputStream& StandardOutput() {
  static const int binary = _setmode(_fileno(stdout), _O_BINARY);
  (void)binary;
  static OutputStream out(1, std::size_t{1} << 16);
  return out;
}

// Windows has no signal for a pipe without a reader: the write fails.
void TakeBrokenPipesAsErrors() {}

void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content) {
  const SaveError failure(path, EIO, true);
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
