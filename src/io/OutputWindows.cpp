// SPDX-License-Identifier: MIT
// Writing and saving on Windows.
#define NOMINMAX  // std::min, not the macro of windows.h
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "io/NativePath.h"
#include "io/Output.h"
#include "io/SaveSteps.h"
#include "io/Text.h"

namespace quillon {

namespace {

// A console that standard output or error is. A console shows characters, not bytes, and reads
// bytes in its code page (437 in a Western `cmd`), so each line's bytes are read by the one rule
// of text (UTF-8 where valid, else each byte as Latin-1) and shown as Unicode. A line is read
// whole: its bytes wait here until its line feed or the end of the output.
class Console {
 public:
  explicit Console(HANDLE handle) : handle_(handle) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // false, with errno set, when the console refuses the text.
  bool Take(std::string_view bytes) {
    pending_.append(bytes);
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos) return true;
    std::string_view lines(pending_.data(), end + 1);
    bool shown = true;
    while (shown && !lines.empty()) {
      const std::size_t lineEnd = lines.find('\n') + 1;
      shown = Show(lines.substr(0, lineEnd));
      lines.remove_prefix(lineEnd);
    }
    pending_.erase(0, end + 1);
    return shown;
  }
  // Shows the unfinished line that waits.
  bool Finish() {
    const bool shown = pending_.empty() || Show(pending_);
    pending_.clear();
    return shown;
  }

 private:
  bool Show(std::string_view line) {
    const std::string utf8 = TextToUtf8(line);
    std::wstring wide(utf8.size(), L'\0');  // never more UTF-16 units than UTF-8 bytes
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    const wchar_t* next = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const auto piece = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
      if (!::WriteConsoleW(handle_, next, piece, &written, nullptr) || written == 0) {
        errno = EIO;
        return false;
      }
      next += written;
      left -= written;
    }
    return true;
  }

  HANDLE handle_;
  std::string pending_;
};

std::unique_ptr<Console> ConsoleAt(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_CHAR ||
      !::GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return std::make_unique<Console>(handle);
}

// The console that standard output (1) or error (2) is; none for a file, a pipe or a device.
// Never destroyed, as std::cerr, which may write to it, is flushed after every static object is
// gone.
Console* ConsoleOf(int descriptor) {
  static Console* const out = ConsoleAt(1).release();
  static Console* const err = ConsoleAt(2).release();
  return descriptor == 1 ? out : descriptor == 2 ? err : nullptr;
}

// What std::cerr writes, handed to the console of standard error.
class ConsoleErrorBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return ConsoleOf(2)->Take(std::string_view(&byte, 1)) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return ConsoleOf(2)->Take(std::string_view(bytes, static_cast<std::size_t>(count))) ? count : 0;
  }
};

}  // namespace

namespace save {

long WriteSome(int descriptor, const char* bytes, std::size_t count) {
  if (Console* console = ConsoleOf(descriptor)) {
    return console->Take(std::string_view(bytes, count)) ? static_cast<long>(count) : -1;
  }
  return ::_write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}

bool FinishLine(int descriptor) {
  Console* console = ConsoleOf(descriptor);
  return console == nullptr || console->Finish();
}

void ShowErrorsInConsole() {
  if (ConsoleOf(2) == nullptr) return;
  static ConsoleErrorBuffer* const buffer = new ConsoleErrorBuffer;  // never destroyed, as above
  std::cerr.rdbuf(buffer);
}

}  // namespace save

namespace {

namespace fs = std::filesystem;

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
    ::_close(descriptor);
    throw;
  }
  written = (!sync || ::_commit(descriptor) == 0) && written;
  return ::_close(descriptor) == 0 && written;
}

// The system's description of one of its error codes, in UTF-8, without the line end it ends in.
std::string Describe(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string utf8;
  if (length > 0) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                          nullptr);
  }
  ::LocalFree(text);
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
    utf8.pop_back();
  if (utf8.empty()) utf8 = "Error " + std::to_string(code);
  return utf8;
}

SaveError Failure(const std::string& path, DWORD code) {
  return SaveError(path, Describe(code), true);
}

// Another program that has the file open, even with delete sharing, can hold up a rename for a
// moment (a virus scanner, an indexer): such a failure is tried again for about a second.
bool Blocked(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
         code == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Writes everything into the open `handle`, which it closes, flushed to the disk when `sync`.
// Returns whether all of it succeeded (with errno set where not).
bool WriteAndCloseHandle(HANDLE handle, bool sync,
                         const std::function<void(OutputStream&)>& content) {
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return false;
  }
  return WriteAndClose(descriptor, sync, content);
}

// The bytes go to a new temporary beside `target`, which then takes its place: ReplaceFileW over
// an old file (which keeps the old file's attributes and ACL), a rename for a new one. Returns
// ERROR_SUCCESS, or the code of the failure that ended it; `written` tells whether `content` had
// been written by then (a temporary that cannot be made leaves it unwritten).
DWORD ReplaceWhole(const std::string& path, const fs::path& target, bool exists,
                   const std::function<void(OutputStream&)>& content, bool& written) {
  written = false;
  fs::path temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = TemporaryBeside(target);
    handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
      return ::GetLastError();
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return ERROR_FILE_EXISTS;
  written = true;
  try {
    if (!WriteAndCloseHandle(handle, true, content)) throw SaveError(path, errno, false);
  } catch (...) {
    ::DeleteFileW(temporary.c_str());
    throw;
  }
  DWORD code = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Whether another program's open of the old file would let it go (ReplaceFileW itself may
    // leave a backup behind when it finds out too late).
    if (exists) {
      const HANDLE old = ::CreateFileW(target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      code = ::GetLastError();
      if (old == INVALID_HANDLE_VALUE) {
        if (!Blocked(code)) break;
        ::Sleep(50);
        continue;
      }
      ::CloseHandle(old);
    }
    const bool moved =
        exists ? ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (moved) return ERROR_SUCCESS;
    code = ::GetLastError();
    if (!Blocked(code)) break;
    ::Sleep(50);
  }
  ::DeleteFileW(temporary.c_str());
  return code;
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The identity of the file that `handle` is open on; none for a device or a pipe.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &information))
    return std::nullopt;
  return IdentityFrom(information);
}

// How long a save waits for a lock that another program holds, and how often it looks again.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(20);

// Locks the whole file that `handle` is open on for this save alone, waiting for another
// program's lock at most kLockWait; false when it was held all that time.
bool LockWhole(HANDLE handle, const SaveOptions& options) {
  const auto end = std::chrono::steady_clock::now() + kLockWait;
  while (true) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole))
      return true;
    const DWORD code = ::GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) return true;  // no locks here
    if (std::chrono::steady_clock::now() >= end) return false;
    if (options.waiting) options.waiting();
    std::this_thread::sleep_for(kLockRetry);
  }
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const std::optional<fs::path> native = SystemPath(path);
  if (!native || path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  // Opened for no access at all, so that nothing is waited for and nobody's sharing refuses it.
  const HANDLE handle =
      ::CreateFileW(native->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  ::CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> StandardOutputFile() {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return std::nullopt;
  return IdentityOfHandle(handle);
}

OutputStream& StandardOutput() {
  static const int binary = _setmode(_fileno(stdout), _O_BINARY);
  (void)binary;
  static OutputStream out(1, std::size_t{1} << 16);
  return out;
}

// Windows has no signal for a pipe without a reader: the write fails.
void TakeBrokenPipesAsErrors() {}

void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content,
              const SaveOptions& options) {
  if (path.empty() || path.find('\0') != std::string::npos) throw Failure(path, ERROR_INVALID_NAME);
  const std::optional<fs::path> native = SystemPath(path);
  if (!native) throw Failure(path, ERROR_INVALID_NAME);
  std::optional<fs::path> target = FollowLinks(*native);
  if (!target) throw Failure(path, ERROR_CANT_RESOLVE_FILENAME);
  // ReplaceFileW wants the folder of the file to be named.
  std::error_code ec;
  target = fs::absolute(*target, ec);
  if (ec) throw Failure(path, ERROR_INVALID_NAME);

  // The file as it is, opened for writing as any other program would open it: a read-only file,
  // a folder or a file the user may not write is refused here.
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = ::CreateFileW(target->c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) throw Failure(path, code);
    bool written = false;
    if (const DWORD failed = ReplaceWhole(path, *target, false, content, written)) {
      throw Failure(path, failed);
    }
    return;
  }
  // A device (NUL, CON) or a pipe takes the bytes itself, and replacing a file with other names
  // would part them from it: those are written in place.
  const bool regular = ::GetFileType(handle) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION information{};
  if (regular && !::GetFileInformationByHandle(handle, &information)) {
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    throw Failure(path, code);
  }
  // The read-only attribute says the file is not to be written, whoever the user is.
  if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    ::CloseHandle(handle);
    throw Failure(path, ERROR_ACCESS_DENIED);
  }
  if (regular && std::find(options.inputs.begin(), options.inputs.end(),
                           IdentityFrom(information)) != options.inputs.end()) {
    ::CloseHandle(handle);
    throw SaveError(path, options.inputReason, true);
  }
  const bool single = regular && information.nNumberOfLinks == 1;
  if (single) {
    ::CloseHandle(handle);
    bool written = false;
    const DWORD failed = ReplaceWhole(path, *target, true, content, written);
    if (failed == ERROR_SUCCESS) return;
    // In a folder that takes no new file, the file itself may still be written; a report written
    // once and then held up is not written again.
    if (written || failed != ERROR_ACCESS_DENIED) throw Failure(path, failed);
    handle = ::CreateFileW(target->c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw Failure(path, ::GetLastError());
  }
  if (regular && !LockWhole(handle, options)) {
    ::CloseHandle(handle);
    throw SaveError(path, kLockedFile, true);
  }
  if (regular && !::SetEndOfFile(handle)) {
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    throw Failure(path, code);
  }
  if (!WriteAndCloseHandle(handle, regular, content)) throw SaveError(path, errno, false);
}

}  // namespace quillon
