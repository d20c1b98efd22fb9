// SPDX-License-Identifier: MIT
// Saving on POSIX systems. The path is looked up one name at a time on descriptors of its folders,
// so that the rules for links are this program's own and every decision about the file is made
// on the file that is then written, not on a name that someone may change in between.
#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "io/Output.h"
#include "io/SaveSteps.h"

namespace quillon {

namespace save {

long WriteSome(int descriptor, const char* bytes, std::size_t count) {
  return ::write(descriptor, bytes, std::min<std::size_t>(count, SSIZE_MAX));
}

bool FinishLine(int) {
  return true;  // every byte is written as it comes
}

}  // namespace save

namespace {

// The system follows at most this many links in one lookup.
constexpr int kMaxLinks = 40;

// The system's lookups, opens and writes that a signal interrupts are made again.
template <class Call>
auto Retried(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  bool Valid() const { return descriptor_ >= 0; }
  int Get() const { return descriptor_; }
  // Closes the descriptor; returns 0, or the error with which closing failed.
  int Close() { return ::close(std::exchange(descriptor_, -1)) == 0 ? 0 : errno; }

 private:
  int descriptor_ = -1;
};

// A folder of the path, held open, with what it was when it was opened.
struct Folder {
  Descriptor descriptor;
  struct stat status {};
};

int OpenFolder(int at, const char* name, Folder& folder) {
  folder.descriptor =
      Descriptor(Retried([&] { return ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!folder.descriptor.Valid() || ::fstat(folder.descriptor.Get(), &folder.status) != 0)
    return errno;
  return 0;
}

// Whether a link, file or FIFO of `owner` in `folder` may be used, as the system's protections
// rule it: in a folder that everyone may write and that keeps names to their owners, only what
// belongs to the user or to the folder's owner.
bool MayUse(const struct stat& folder, uid_t owner) {
  const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || owner == ::geteuid() || owner == folder.st_uid;
}

// Adds the names of `path` to `pending`, the next name to look up last. A path ending in "/"
// names a folder, so that its last name is ".".
void AddNames(std::vector<std::string>& pending, std::string_view path) {
  if (path.empty() || path.back() == '/') pending.emplace_back(".");
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > start) pending.emplace_back(path.substr(start, end - start));
    end = slash == std::string_view::npos ? 0 : slash;
  }
}

// Where the file to save is: its folder and its name there, and whether that name is one of the
// system's own links (/proc/self/fd/1, behind /dev/stdout) that name an open file, which only the
// system can follow.
struct Place {
  Folder folder;
  std::string name;
  bool systemLink = false;
};

// Reads the link that `link` is open on into `target`; returns 0 or the error. (The system's own
// links tell no length, so the text is read until it fits.)
int ReadLink(int link, std::string& target) {
  for (std::size_t size = 256;; size *= 2) {
    target.resize(size);
    const ssize_t length = ::readlinkat(link, "", target.data(), size);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) < size) {
      target.resize(static_cast<std::size_t>(length));
      return target.empty() ? ENOENT : 0;
    }
  }
}

// Looks `path` up name by name; returns 0 or the error that stops it.
int Find(const std::string& path, Place& place) {
  std::vector<std::string> pending;
  AddNames(pending, path);
  if (const int error = OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".", place.folder))
    return error;
  int links = 0;
  while (true) {
    place.name = std::move(pending.back());
    pending.pop_back();
    const int at = place.folder.descriptor.Get();
    Descriptor entry(
        Retried([&] { return ::openat(at, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    struct stat status {};
    if (!entry.Valid()) return errno == ENOENT && pending.empty() ? 0 : errno;
    if (::fstat(entry.Get(), &status) != 0) return errno;
    if (S_ISLNK(status.st_mode)) {
      if (!MayUse(place.folder.status, status.st_uid)) return EACCES;
      if (++links > kMaxLinks) return ELOOP;
      struct statfs system {};
      if (pending.empty() && ::fstatfs(at, &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
        place.systemLink = true;
        return 0;
      }
      std::string target;
      if (const int error = ReadLink(entry.Get(), target)) return error;
      AddNames(pending, target);
      if (target.front() == '/') {
        if (const int error = OpenFolder(AT_FDCWD, "/", place.folder)) return error;
      }
      continue;
    }
    if (pending.empty()) return 0;
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    place.folder = Folder{std::move(entry), status};
  }
}

// The temporary being written, for the handler of a signal that ends the program: it may touch
// nothing but such plain static data.
volatile std::sig_atomic_t temporaryFolder = -1;
char temporaryName[32];

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (temporaryFolder >= 0) ::unlinkat(temporaryFolder, temporaryName, 0);
  // The handler was reset as it was called: the signal, raised again, ends the program once the
  // handler returns.
  ::raise(signal);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While a save runs: a pipe whose reader has gone and a file grown past the process's limit fail
// the write instead of ending the program, and a signal that ends it removes the temporary first.
// A signal that is ignored stays ignored, and one the program handles itself stays handled.
class SaveSignals {
 public:
  SaveSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &pipe_);
    ::sigaction(SIGXFSZ, &ignore, &size_);
    struct sigaction remove {};
    remove.sa_handler = RemoveTemporaryAndEnd;
    remove.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &ending_[i]);
      if (ending_[i].sa_handler == SIG_DFL) ::sigaction(kEndingSignals[i], &remove, nullptr);
    }
  }
  ~SaveSignals() {
    ::sigaction(SIGPIPE, &pipe_, nullptr);
    ::sigaction(SIGXFSZ, &size_, nullptr);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      ::sigaction(kEndingSignals[i], &ending_[i], nullptr);
  }
  SaveSignals(const SaveSignals&) = delete;
  SaveSignals& operator=(const SaveSignals&) = delete;

 private:
  struct sigaction pipe_ {};
  struct sigaction size_ {};
  struct sigaction ending_[std::size(kEndingSignals)]{};
};

// Holds back the signals that end the program while the temporary's name changes hands.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A temporary file of an unpredictable name in a folder, created for this user alone (mode 0600)
// and removed again unless it has been renamed.
class Temporary {
 public:
  // Creates it; false with errno set when the folder takes no new file.
  bool Create(int folder) {
    static std::random_device random;
    const EndingSignalsHeld held;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::uint64_t number = (std::uint64_t{random()} << 32) ^ random();
      std::snprintf(name_, sizeof name_, ".quillon-%016llx.tmp",
                    static_cast<unsigned long long>(number));
      // O_EXCL makes the name ours alone: whatever is already there, a link included, is neither
      // opened nor followed.
      file = Descriptor(Retried([&] {
        return ::openat(folder, name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      }));
      if (file.Valid()) {
        folder_ = folder;
        std::copy(std::begin(name_), std::end(name_), temporaryName);
        temporaryFolder = folder;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  // Renames it to `name` in its folder; returns 0 or the error.
  int RenameTo(const std::string& name) {
    const EndingSignalsHeld held;
    if (::renameat(folder_, name_, folder_, name.c_str()) != 0) return errno;
    folder_ = -1;
    temporaryFolder = -1;
    return 0;
  }
  ~Temporary() {
    if (folder_ < 0) return;
    const EndingSignalsHeld held;
    ::unlinkat(folder_, name_, 0);
    temporaryFolder = -1;
  }

  Descriptor file;

 private:
  int folder_ = -1;
  char name_[sizeof temporaryName] = {};
};

// Writes everything `content` produces into `descriptor`; returns 0 or the error.
int WriteAll(int descriptor, const std::function<void(OutputStream&)>& content) {
  OutputStream out(descriptor, std::size_t{1} << 20);
  content(out);
  out.Flush();
  return out.FailureNumber();
}

// Gives the temporary the old file's owner and group where they differ from its own; false when
// the user may not.
bool KeepOwner(int temporary, const struct stat& old) {
  struct stat made {};
  if (::fstat(temporary, &made) != 0) return false;
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
  return ::fchown(temporary, old.st_uid, old.st_gid) == 0;
}

// The system's libraries for ACLs and extended attributes, loaded when a save first keeps a file's
// permissions: most runs of the program write to their standard output alone, and loading two
// libraries at every start would cost them more than the save does.
struct PermissionLibraries {
  decltype(&::acl_extended_fd) aclExtendedFd = nullptr;
  decltype(&::acl_get_fd) aclGetFd = nullptr;
  decltype(&::acl_set_fd) aclSetFd = nullptr;
  decltype(&::acl_free) aclFree = nullptr;
  decltype(&::attr_copy_fd) attrCopyFd = nullptr;

  bool Loaded() const { return aclExtendedFd && aclGetFd && aclSetFd && aclFree && attrCopyFd; }
};

template <class Function>
void Resolve(void* library, const char* name, Function& function) {
  if (library != nullptr) function = reinterpret_cast<Function>(::dlsym(library, name));
}

// The libraries' functions, or nullptr when either library cannot be loaded. They stay loaded
// until the program ends.
const PermissionLibraries* LoadPermissionLibraries() {
  static const PermissionLibraries libraries = [] {
    PermissionLibraries loaded;
    void* acl = ::dlopen("libacl.so.1", RTLD_NOW | RTLD_LOCAL);
    void* attr = ::dlopen("libattr.so.1", RTLD_NOW | RTLD_LOCAL);
    Resolve(acl, "acl_extended_fd", loaded.aclExtendedFd);
    Resolve(acl, "acl_get_fd", loaded.aclGetFd);
    Resolve(acl, "acl_set_fd", loaded.aclSetFd);
    Resolve(acl, "acl_free", loaded.aclFree);
    Resolve(attr, "attr_copy_fd", loaded.attrCopyFd);
    return loaded;
  }();
  return libraries.Loaded() ? &libraries : nullptr;
}

// Gives the temporary the old file's mode, ACL and extended attributes; returns 0 or the error.
// Attributes that the user may not set are left out, as copying tools leave them. Without the
// libraries that keep them nothing is saved (ELIBACC).
int KeepPermissions(const std::string& path, int old, int temporary, mode_t mode) {
  if (::fchmod(temporary, mode & 07777) != 0) return errno;
  const PermissionLibraries* libraries = LoadPermissionLibraries();
  if (libraries == nullptr) return ELIBACC;
  if (libraries->aclExtendedFd(old) == 1) {
    const acl_t acl = libraries->aclGetFd(old);
    if (acl == nullptr) return errno;
    const int set = libraries->aclSetFd(temporary, acl);
    const int error = errno;
    libraries->aclFree(acl);
    if (set != 0) return error;
  }
  // Without an error context the library reports nothing of what it leaves out.
  libraries->attrCopyFd(path.c_str(), old, path.c_str(), temporary, nullptr, nullptr);
  return 0;
}

// The mode that creating a file of mode 0666 gives it: the process's file mode mask applied.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Replaces the file `place` names (or makes it, when `old` is none) with a temporary written
// beside it. False, with nothing changed, when the file is to be written in place instead.
bool ReplaceWhole(const std::string& path, const Place& place, const Descriptor* old,
                  const struct stat* oldStatus, const std::function<void(OutputStream&)>& content) {
  const int folder = place.folder.descriptor.Get();
  Temporary temporary;
  if (!temporary.Create(folder)) {
    if (old != nullptr && (errno == EACCES || errno == EPERM)) return false;
    throw SaveError(path, errno, true);
  }
  const int file = temporary.file.Get();
  if (old != nullptr && !KeepOwner(file, *oldStatus)) return false;
  if (const int error = WriteAll(file, content)) throw SaveError(path, error, false);
  const int kept = old != nullptr ? KeepPermissions(path, old->Get(), file, oldStatus->st_mode)
                                  : (::fchmod(file, NewFileMode()) == 0 ? 0 : errno);
  if (kept != 0) throw SaveError(path, kept, false);
  if (::fsync(file) != 0) throw SaveError(path, errno, false);
  if (const int error = temporary.file.Close()) throw SaveError(path, error, false);
  if (const int error = temporary.RenameTo(place.name)) throw SaveError(path, error, false);
  // The rename itself reaches the disk once the folder that holds it is flushed.
  const Descriptor flushed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (flushed.Valid()) ::fsync(flushed.Get());
  return true;
}

// Writes the report into the open file itself, under an exclusive lock, so that a second save of
// the same file waits until this one is done.
void WriteInPlace(const std::string& path, Descriptor& file, const struct stat& status,
                  const std::function<void(OutputStream&)>& content) {
  const int descriptor = file.Get();
  // Opened without waiting for a FIFO's reader; from now on writes wait for it to take the bytes.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  Retried([&] { return ::flock(descriptor, LOCK_EX); });
  const bool regular = S_ISREG(status.st_mode);
  if (regular && ::ftruncate(descriptor, 0) != 0) throw SaveError(path, errno, false);
  if (const int error = WriteAll(descriptor, content)) throw SaveError(path, error, false);
  if (regular && ::fsync(descriptor) != 0) throw SaveError(path, errno, false);
  if (const int error = file.Close()) throw SaveError(path, error, false);
}

}  // namespace

OutputStream& StandardOutput() {
  // A file that grows past the process's file size limit makes the system end the process, by
  // default, before the write can fail: standard output would end without a word. Writes that
  // fail are handled, so the signal is turned off.
  static const bool once = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  static_cast<void>(once);
  static OutputStream out(1, std::size_t{1} << 16);
  return out;
}

void TakeBrokenPipesAsErrors() {
  std::signal(SIGPIPE, SIG_IGN);
}

void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content) {
  const SaveSignals signals;
  if (path.empty() || path.find('\0') != std::string::npos) throw SaveError(path, ENOENT, true);
  // A name that becomes a link between its lookup and its opening is looked up again.
  for (int attempt = 0;; ++attempt) {
    Place place;
    if (const int error = Find(path, place)) throw SaveError(path, error, true);
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor file(Retried([&] {
      return ::openat(place.folder.descriptor.Get(), place.name.c_str(),
                      place.systemLink ? flags : flags | O_NOFOLLOW);
    }));
    if (!file.Valid()) {
      if (errno == ENOENT && !place.systemLink) {
        ReplaceWhole(path, place, nullptr, nullptr, content);
        return;
      }
      if (errno == ELOOP && !place.systemLink && attempt < 8) continue;
      // A FIFO that nobody reads is there, and may be written once someone does.
      throw SaveError(path, errno, errno != ENXIO);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) throw SaveError(path, errno, true);
    const bool regular = S_ISREG(status.st_mode);
    if ((regular || S_ISFIFO(status.st_mode)) && !place.systemLink &&
        !MayUse(place.folder.status, status.st_uid))
      throw SaveError(path, EACCES, true);
    // Replacing a file with other names would part them from it, and a FIFO or a device is meant
    // to receive the bytes itself.
    if (regular && status.st_nlink == 1 && !place.systemLink &&
        ReplaceWhole(path, place, &file, &status, content))
      return;
    WriteInPlace(path, file, status, content);
    return;
  }
}

}  // namespace quillon
