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
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>
#include <thread>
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
// system can follow. Otherwise `entry` is held open on the file the name had when it was looked
// up (none for a new file), and `status` is what that file was.
struct Place {
  Folder folder;
  std::string name;
  bool systemLink = false;
  Descriptor entry;
  struct stat status {};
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
    if (pending.empty()) {
      place.entry = std::move(entry);
      place.status = status;
      return 0;
    }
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
  // handler returns (a fault, made again by the same instruction, ends it too).
  ::raise(signal);
}

// The signals whose default action ends the program, but for a broken pipe and a file grown past
// the process's limit, which a save turns into failed writes.
const std::vector<int>& EndingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> all = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                            SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                            SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
    return all;
  }();
  return signals;
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : EndingSignals()) sigaddset(&set, signal);
  return set;
}

// While a save runs: a pipe whose reader has gone and a file grown past the process's limit fail
// the write instead of ending the program, and every signal that ends it removes the temporary
// first. A signal that is ignored stays ignored, and one the program handles itself stays handled.
class SaveSignals {
 public:
  SaveSignals() : ending_(EndingSignals().size()) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &pipe_);
    ::sigaction(SIGXFSZ, &ignore, &size_);
    struct sigaction remove {};
    remove.sa_handler = RemoveTemporaryAndEnd;
    remove.sa_flags = SA_RESETHAND;
    remove.sa_mask = EndingSignalSet();  // a second signal waits until the temporary is gone
    const std::vector<int>& signals = EndingSignals();
    for (std::size_t i = 0; i < signals.size(); ++i) {
      ::sigaction(signals[i], nullptr, &ending_[i]);
      if (ending_[i].sa_handler == SIG_DFL) ::sigaction(signals[i], &remove, nullptr);
    }
  }
  ~SaveSignals() {
    ::sigaction(SIGPIPE, &pipe_, nullptr);
    ::sigaction(SIGXFSZ, &size_, nullptr);
    const std::vector<int>& signals = EndingSignals();
    for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], &ending_[i], nullptr);
  }
  SaveSignals(const SaveSignals&) = delete;
  SaveSignals& operator=(const SaveSignals&) = delete;

 private:
  struct sigaction pipe_ {};
  struct sigaction size_ {};
  std::vector<struct sigaction> ending_;
};

// Holds back the signals that end the program while the temporary's name changes hands.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t held = EndingSignalSet();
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
  decltype(&::acl_get_file) aclGetFile = nullptr;
  decltype(&::acl_get_entry) aclGetEntry = nullptr;
  decltype(&::acl_get_tag_type) aclGetTagType = nullptr;
  decltype(&::acl_get_permset) aclGetPermset = nullptr;
  decltype(&::acl_delete_perm) aclDeletePerm = nullptr;
  decltype(&::acl_set_permset) aclSetPermset = nullptr;
  decltype(&::attr_copy_fd) attrCopyFd = nullptr;

  bool Loaded() const {
    return aclExtendedFd && aclGetFd && aclSetFd && aclFree && aclGetFile && aclGetEntry &&
           aclGetTagType && aclGetPermset && aclDeletePerm && aclSetPermset && attrCopyFd;
  }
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
    Resolve(acl, "acl_get_file", loaded.aclGetFile);
    Resolve(acl, "acl_get_entry", loaded.aclGetEntry);
    Resolve(acl, "acl_get_tag_type", loaded.aclGetTagType);
    Resolve(acl, "acl_get_permset", loaded.aclGetPermset);
    Resolve(acl, "acl_delete_perm", loaded.aclDeletePerm);
    Resolve(acl, "acl_set_permset", loaded.aclSetPermset);
    Resolve(attr, "attr_copy_fd", loaded.attrCopyFd);
    return loaded;
  }();
  return libraries.Loaded() ? &libraries : nullptr;
}

// Gives the temporary the old file's mode, ACL and extended attributes; returns 0 or the error.
// Attributes that the user may not set are left out, as copying tools leave them. Without the
// libraries that keep them nothing is saved (ELIBACC).
int KeepPermissions(const std::string& path, int old, int temporary, mode_t mode) {
  const PermissionLibraries* libraries = LoadPermissionLibraries();
  if (libraries == nullptr) return ELIBACC;
  const bool oldAcl = libraries->aclExtendedFd(old) == 1;
  // The temporary took its folder's default ACL, if there is one: a file without an ACL loses it
  // before the mode, which the ACL's mask would otherwise take, is given.
  if (!oldAcl && ::fremovexattr(temporary, "system.posix_acl_access") != 0 && errno != ENODATA &&
      errno != ENOTSUP)
    return errno;
  if (::fchmod(temporary, mode & 07777) != 0) return errno;
  if (oldAcl) {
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

// The name by which the system's own links reach the file that `descriptor` is open on.
std::string ProcessLink(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// Gives the new file `temporary` in `folder` the mode and ACL that creating it with mode 0666 would
// have given it; returns 0 or the error. Where the folder has a default ACL, the file takes that
// ACL with the mode's bits applied and the process's file mode mask does not apply; elsewhere the
// mask does. (The libraries for ACLs are loaded only for a folder that has one.)
int GiveNewFilePermissions(int folder, int temporary) {
  const std::string folderLink = ProcessLink(folder);
  if (::getxattr(folderLink.c_str(), "system.posix_acl_default", nullptr, 0) <= 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(temporary, 0666 & ~mask) == 0 ? 0 : errno;
  }
  const PermissionLibraries* libraries = LoadPermissionLibraries();
  if (libraries == nullptr) return ELIBACC;
  const acl_t acl = libraries->aclGetFile(folderLink.c_str(), ACL_TYPE_DEFAULT);
  if (acl == nullptr) return errno;
  // Mode 0666 takes the execute permission from the owner's, the others' and the mask's entries
  // (the owning group's where there is no mask).
  bool masked = false;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; libraries->aclGetEntry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (libraries->aclGetTagType(entry, &tag) == 0 && tag == ACL_MASK) masked = true;
  }
  for (int which = ACL_FIRST_ENTRY; libraries->aclGetEntry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t permissions;
    if (libraries->aclGetTagType(entry, &tag) != 0 ||
        libraries->aclGetPermset(entry, &permissions) != 0)
      continue;
    if (tag == ACL_USER_OBJ || tag == ACL_OTHER || tag == (masked ? ACL_MASK : ACL_GROUP_OBJ)) {
      libraries->aclDeletePerm(permissions, ACL_EXECUTE);
      libraries->aclSetPermset(entry, permissions);
    }
  }
  const int set = libraries->aclSetFd(temporary, acl);
  const int error = errno;
  libraries->aclFree(acl);
  return set == 0 ? 0 : error;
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
                                  : GiveNewFilePermissions(folder, file);
  if (kept != 0) throw SaveError(path, kept, false);
  if (::fsync(file) != 0) throw SaveError(path, errno, false);
  if (const int error = temporary.file.Close()) throw SaveError(path, error, false);
  if (const int error = temporary.RenameTo(place.name)) throw SaveError(path, error, false);
  // The rename itself reaches the disk once the folder that holds it is flushed.
  const Descriptor flushed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (flushed.Valid()) ::fsync(flushed.Get());
  return true;
}

// How long a save waits for a lock or a lease that another program holds, and how often it looks
// again meanwhile.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(20);

// Tries `attempt` (true once done) until it succeeds or the wait for another program is over,
// calling `waiting` in between; false when it never did.
template <class Attempt>
bool WithinTheWait(const SaveOptions& options, Attempt attempt) {
  const auto end = std::chrono::steady_clock::now() + kLockWait;
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (options.waiting) options.waiting();
    std::this_thread::sleep_for(kLockRetry);
  }
  return true;
}

// Writes the report into the open file itself, under an exclusive lock, so that a second save of
// the same file waits until this one is done. A regular file is emptied first, unless it is the
// program's own open file (`own`), which is written from where it stands.
void WriteInPlace(const std::string& path, Descriptor& file, const struct stat& status, bool own,
                  const std::function<void(OutputStream&)>& content, const SaveOptions& options) {
  const int descriptor = file.Get();
  // Opened without waiting for a FIFO's reader; from now on writes wait for it to take the bytes.
  if (!own) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  const bool locked = WithinTheWait(options, [&] {
    return Retried([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) == 0 ||
           errno != EWOULDBLOCK;
  });
  if (!locked) throw SaveError(path, kLockedFile, true);
  const bool regular = S_ISREG(status.st_mode);
  if (regular && !own && ::ftruncate(descriptor, 0) != 0) throw SaveError(path, errno, false);
  if (const int error = WriteAll(descriptor, content)) throw SaveError(path, error, false);
  if (regular && ::fsync(descriptor) != 0) throw SaveError(path, errno, false);
  if (const int error = file.Close()) throw SaveError(path, error, false);
}

FileIdentity IdentityFrom(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Refuses the file that `status` tells of when it is one of the save's inputs.
void RefuseAnInput(const std::string& path, const struct stat& status, const SaveOptions& options) {
  const FileIdentity identity = IdentityFrom(status);
  if (std::find(options.inputs.begin(), options.inputs.end(), identity) != options.inputs.end())
    throw SaveError(path, options.inputReason, true);
}

// The program's own descriptor that a system link names (/proc/<this process>/fd/N, as
// /dev/stdout and /dev/fd/N lead to), or -1 for any other.
int OwnDescriptor(const Place& place) {
  if (place.name.empty() || place.name.size() > 9 ||
      place.name.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  struct stat own {};
  if (::stat("/proc/self/fd", &own) != 0 || own.st_dev != place.folder.status.st_dev ||
      own.st_ino != place.folder.status.st_ino)
    return -1;
  return std::stoi(place.name);
}

// Whether the file that `entry` is open on has a mount over its name, which no rename may
// replace.
bool MountedOver(int entry) {
  struct statx status {};
  return ::statx(entry, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) == 0 &&
         (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Saves through the program's own open file `own`, as /dev/stdout names it.
void SaveThroughOwn(const std::string& path, int own,
                    const std::function<void(OutputStream&)>& content, const SaveOptions& options) {
  const int mode = ::fcntl(own, F_GETFL);
  if (mode < 0) throw SaveError(path, errno, true);
  if ((mode & O_ACCMODE) == O_RDONLY) throw SaveError(path, EBADF, true);
  Descriptor file(::fcntl(own, F_DUPFD_CLOEXEC, 0));
  struct stat status {};
  if (!file.Valid() || ::fstat(file.Get(), &status) != 0) throw SaveError(path, errno, true);
  RefuseAnInput(path, status, options);
  WriteInPlace(path, file, status, true, content, options);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &status) != 0)
    return std::nullopt;
  return IdentityFrom(status);
}

std::optional<FileIdentity> StandardOutputFile() {
  struct stat status {};
  if (::fstat(1, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return IdentityFrom(status);
}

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

void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content,
              const SaveOptions& options) {
  const SaveSignals signals;
  if (path.empty() || path.find('\0') != std::string::npos) throw SaveError(path, ENOENT, true);
  // A name that becomes a link, or another file, between its lookup and its opening is looked up
  // again.
  for (int attempt = 0;; ++attempt) {
    const bool again = attempt < 8;
    Place place;
    if (const int error = Find(path, place)) throw SaveError(path, error, true);
    if (place.systemLink) {
      if (const int own = OwnDescriptor(place); own >= 0) {
        SaveThroughOwn(path, own, content, options);
        return;
      }
    } else if (place.entry.Valid()) {
      // Decided before the file is opened to write: a FIFO's reader sees nothing of a refusal.
      const mode_t type = place.status.st_mode & S_IFMT;
      if ((type == S_IFREG || type == S_IFIFO) && !MayUse(place.folder.status, place.status.st_uid))
        throw SaveError(path, EACCES, true);
      RefuseAnInput(path, place.status, options);
    }
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // The file that the lookup found is opened through the system's link to `place.entry`, so
    // that nothing that has taken its name since (another user's FIFO) is ever opened. Without
    // /proc it is opened by its name, and what that finds is checked against the lookup.
    bool byName = !place.entry.Valid();
    const auto open = [&](int how) {
      if (!byName) {
        Descriptor file(
            Retried([&] { return ::open(ProcessLink(place.entry.Get()).c_str(), how); }));
        if (file.Valid() || errno != ENOENT) return file;
        byName = true;
      }
      return Descriptor(Retried([&] {
        return ::openat(place.folder.descriptor.Get(), place.name.c_str(),
                        place.systemLink ? how : how | O_NOFOLLOW);
      }));
    };
    if (!place.systemLink && !place.entry.Valid()) {
      // A new file: the name is not opened, so that nothing another user puts there meanwhile (a
      // FIFO with its reader waiting) is opened to write.
      ReplaceWhole(path, place, nullptr, nullptr, content);
      return;
    }
    const bool single = place.entry.Valid() && S_ISREG(place.status.st_mode) &&
                        place.status.st_nlink == 1 && !MountedOver(place.entry.Get());
    bool replaceTried = false;
    if (single) {
      // A file replaced whole is never opened to write (which would wait for another program's
      // lease on it to end): whether the user may write it is asked, and what keeps its
      // permissions only reads it.
      if (::faccessat(place.folder.descriptor.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
        throw SaveError(path, errno, true);
      Descriptor reading = open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      struct stat status {};
      const bool read = reading.Valid() && ::fstat(reading.Get(), &status) == 0;
      if (read && (status.st_dev != place.status.st_dev || status.st_ino != place.status.st_ino)) {
        // Opened by its name, which another file has taken since: the name is looked up again
        // rather than opened to write.
        if (again) continue;
        throw SaveError(path, EAGAIN, true);
      }
      replaceTried = read && status.st_nlink == 1;
      if (replaceTried && ReplaceWhole(path, place, &reading, &status, content)) return;
    }
    Descriptor file = open(flags);
    if (!file.Valid() && errno == EWOULDBLOCK && !place.systemLink && !WithinTheWait(options, [&] {
          file = open(flags);
          return file.Valid() || errno != EWOULDBLOCK;
        }))
      throw SaveError(path, kLockedFile, true);
    if (!file.Valid()) {
      if ((errno == ELOOP || errno == ENOENT) && !place.systemLink && again) continue;
      // A FIFO that nobody reads is there, and may be written once someone does.
      throw SaveError(path, errno, errno != ENXIO);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) throw SaveError(path, errno, true);
    // Another file under the name (opened by it, without /proc), or the file found when it has
    // lost every name since, which a write would no longer reach, makes the name looked up again.
    if (!place.systemLink && (status.st_dev != place.status.st_dev ||
                              status.st_ino != place.status.st_ino || status.st_nlink == 0)) {
      if (again) continue;
      throw SaveError(path, EAGAIN, true);
    }
    RefuseAnInput(path, status, options);
    const bool regular = S_ISREG(status.st_mode);
    if ((regular || S_ISFIFO(status.st_mode)) && !place.systemLink &&
        !MayUse(place.folder.status, status.st_uid))
      throw SaveError(path, EACCES, true);
    if (single && !replaceTried && status.st_nlink == 1 &&
        ReplaceWhole(path, place, &file, &status, content))
      return;
    // A file with other names, which replacing would part from it, a FIFO or a device, which is
    // meant to receive the bytes itself, and a file that a mount binds over its name, which no
    // rename may replace, are written in place; so is a file that cannot be replaced as it is.
    WriteInPlace(path, file, status, false, content, options);
    return;
  }
}

}  // namespace quillon
