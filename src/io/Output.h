// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/Error.h"

// Where a report leaves the program: the standard output and saved files. Bytes are gathered in
// one large buffer and handed to the system in big blocks; a write that fails is remembered, so
// the code that produces the bytes never has to look at each write.
namespace quillon {

class OutputStream {
 public:
  // A stream onto an open file descriptor, which it does not close.
  explicit OutputStream(int descriptor, std::size_t capacity = std::size_t{1} << 18);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.size() > capacity_ - used_) {
      WriteLarge(bytes);
      return;
    }
    std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
    used_ += bytes.size();
  }
  void Put(char c) {
    if (used_ == capacity_) Drain();
    buffer_[used_++] = c;
  }
  // Room for up to `size` bytes (at most the buffer's capacity) to be built in place, at End();
  // Commit then takes the `count` of them that were.
  char* Room(std::size_t size) {
    if (size > capacity_ - used_) Drain();
    return End();
  }
  char* End() { return buffer_.get() + used_; }
  void Commit(std::size_t count) { used_ += count; }

  // Hands what is gathered to the system; false once any write has failed. After a failure
  // nothing more is written.
  bool Flush();
  bool Failed() const { return error_ != 0; }
  // The failure was that the reading end of a pipe has been closed.
  bool PipeClosed() const;
  // The system's description of the failure, e.g. "No space left on device".
  std::string FailureText() const;
  // The system's number of the failure (errno); 0 while none has happened.
  int FailureNumber() const { return error_; }

 private:
  void WriteLarge(std::string_view bytes);
  void Drain();
  void WriteOut(const char* bytes, std::size_t count);

  int descriptor_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

// The program's standard output, taken byte for byte (no line end translation).
OutputStream& StandardOutput();
// A stream that drops whatever is written to it: for a report whose lines are wanted only as
// they are made.
OutputStream& NoOutput();

// From now on a write into a pipe whose reader has gone fails with "Broken pipe" instead of
// ending the program: for the window, whose report outlives any reader that quits.
void TakeBrokenPipesAsErrors();

// A save that failed. Its text is "Unable to create file \"path\"" where the file could not be
// made or opened for writing (a missing folder, a directory, a file or folder the user may not
// write, a refused link), and otherwise the system's description of the failure ("No space left
// on device", "Broken pipe"). Reason() is the system's description in both cases.
class SaveError : public Error {
 public:
  SaveError(std::string path, int error, bool notCreated);
  // With the system's description given as text (Windows describes its own error codes).
  SaveError(std::string path, std::string reason, bool notCreated);

  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }
  bool NotCreated() const { return notCreated_; }

 private:
  std::string path_;
  std::string reason_;
  bool notCreated_;
};

// What a file is whatever its names: its device and inode number (on Windows its volume's serial
// number and its file index there).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` names, links followed; none where nothing can be looked
// at there.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The identity of the file that the standard output writes, when that is a regular file.
std::optional<FileIdentity> StandardOutputFile();

// The reasons of a save refused before anything is written.
inline constexpr char kInputOfTheRun[] = "it is an input of this run";
inline constexpr char kLockedFile[] = "the file is locked by another program";

// How a save goes, besides its bytes.
struct SaveOptions {
  // The files that the report is made from: a target that is one of them, by whatever name, is
  // refused with `inputReason` before anything is written.
  std::vector<FileIdentity> inputs;
  std::string inputReason = kInputOfTheRun;
  // Called now and then while the save waits, at most about two seconds, for a lock that another
  // program holds: a window repaints there.
  std::function<void()> waiting;
};

// Saves the bytes that `content` writes as the file at `path`, or throws a SaveError. `content`
// runs once at most, and only once the file is ready to take its bytes: it may make them as it
// writes them.
//
// Symbolic links are followed as the system's own open would follow them with its protections on,
// whatever the machine's settings say: in a folder that everyone may write and that keeps names
// to their owners (sticky, as the system's temporary folder), a link, a file or a FIFO that
// belongs neither to the user nor to the folder's owner is refused. At most 40 links are followed.
// A link stays a link; the file it leads to gets the report.
//
// A regular file with a single name, or a new file, is replaced whole: the bytes go to a temporary
// file of an unpredictable name beside it, which only the user may read while it is written, and
// which then takes the old file's owner, group, mode, ACL and extended attributes (as far as the
// user may give them) before it is flushed to the disk and renamed over it; a new file gets the
// mode and ACL that its folder gives a file made with mode 0666. A failure, running out of memory
// or a signal that ends the program leaves the old file as it was and no temporary behind. A file
// the user may not write is refused.
//
// A file with more than one name, a FIFO, a device or terminal, a file whose owner or group the
// user could not give to a new file, and a file in a folder that takes no new file are written in
// place, holding an exclusive lock on it so that two saves never mix; a lock that another program
// holds for more than about two seconds refuses the save (kLockedFile). So is a file that a mount
// binds over its name. A FIFO that nobody reads fails at once ("No such device or address"); a
// reader that quits early gives "Broken pipe". A name of one of the program's own open files
// (/dev/stdout, /dev/fd/N) writes through that file as it was opened, appending where it appends.
void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content,
              const SaveOptions& options = {});

}  // namespace quillon
