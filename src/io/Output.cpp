// SPDX-License-Identifier: MIT
#include "io/Output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "io/Error.h"
#include "io/NativePath.h"

#ifdef _WIN32
#define NOMINMAX  // std::min, not the macro of windows.h
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillon {

namespace {

namespace fs = std::filesystem;

// The few calls on file descriptors that saving needs, for each system. Each returns false (or
// -1) with errno set on failure.
#ifdef _WIN32
int CreateExclusive(const fs::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
int OpenForWriting(const fs::path& path, bool truncate) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT | (truncate ? _O_TRUNC : 0));
}
long WriteSome(int descriptor, const char* bytes, std::size_t count) {
  return ::_write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}
bool SyncToDisk(int descriptor) {
  return ::_commit(descriptor) == 0;
}
bool CloseDescriptor(int descriptor) {
  return ::_close(descriptor) == 0;
}
bool KeepPermissions(int, const fs::file_status&) {
  return true;
}
bool RenameOver(const fs::path& from, const fs::path& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void SyncFolder(const fs::path&) {}
#else
int CreateExclusive(const fs::path& path) {
  // O_EXCL makes the name ours alone: whatever is already there, a symbolic link included, is
  // neither opened nor followed.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int OpenForWriting(const fs::path& path, bool truncate) {
  return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
}
long WriteSome(int descriptor, const char* bytes, std::size_t count) {
  return ::write(descriptor, bytes, std::min<std::size_t>(count, SSIZE_MAX));
}
bool SyncToDisk(int descriptor) {
  return ::fsync(descriptor) == 0;
}
bool CloseDescriptor(int descriptor) {
  return ::close(descriptor) == 0;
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
#endif

// The file that `path` names once every symbolic link on its last part is followed, whether that
// file exists or not; none for a loop of links.
std::optional<fs::path> FollowLinks(fs::path path) {
  for (int links = 0; links < 40; ++links) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::nullopt;
}

// A name beside `target` that nobody can guess.
fs::path TemporaryBeside(const fs::path& target) {
  static std::random_device random;
  const std::uint64_t number = (std::uint64_t{random()} << 32) ^ random();
  char name[40];
  std::snprintf(name, sizeof name, ".quillon-%016llx.tmp", static_cast<unsigned long long>(number));
  return target.parent_path() / name;
}

// Writes everything `content` produces into `descriptor`, flushed to the disk when `sync`; then
// closes it. Returns whether all of it succeeded.
bool WriteAndClose(int descriptor, bool sync, const std::function<void(OutputStream&)>& content) {
  bool written = false;
  try {
    OutputStream out(descriptor, std::size_t{1} << 20);
    content(out);
    written = out.Flush();
  } catch (...) {
    CloseDescriptor(descriptor);
    throw;
  }
  written = (!sync || SyncToDisk(descriptor)) && written;
  return CloseDescriptor(descriptor) && written;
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

}  // namespace

OutputStream::OutputStream(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity), buffer_(new char[capacity]) {}

void OutputStream::WriteLarge(std::string_view bytes) {
  const std::size_t room = capacity_ - used_;
  std::copy_n(bytes.data(), room, buffer_.get() + used_);
  used_ = capacity_;
  bytes.remove_prefix(room);
  Drain();
  if (bytes.size() >= capacity_) {
    WriteOut(bytes.data(), bytes.size());
    return;
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.get());
  used_ = bytes.size();
}

void OutputStream::Drain() {
  WriteOut(buffer_.get(), used_);
  used_ = 0;
}

void OutputStream::WriteOut(const char* bytes, std::size_t count) {
  if (descriptor_ < 0) return;  // the stream that keeps nothing
  while (count > 0 && error_ == 0) {
    const long written = WriteSome(descriptor_, bytes, count);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

bool OutputStream::Flush() {
  Drain();
  return error_ == 0;
}

bool OutputStream::PipeClosed() const {
  return error_ == EPIPE;
}

std::string OutputStream::FailureText() const {
  return std::strerror(error_);
}

OutputStream& NoOutput() {
  static OutputStream out(-1);
  return out;
}

// A file that grows past the process's file size limit makes the system end the process, by
// default, before the write can fail: the saved file's temporary would stay behind and standard
// output would end without a word. Writes that fail are handled here, so the signal is turned off.
namespace {

void TakeWriteErrorsNotSignals() {
#ifndef _WIN32
  static const bool once = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  static_cast<void>(once);
#endif
}

}  // namespace

OutputStream& StandardOutput() {
#ifdef _WIN32
  static const int binary = _setmode(_fileno(stdout), _O_BINARY);
  (void)binary;
#endif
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
