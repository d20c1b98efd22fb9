// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

// Saves the bytes that `content` writes as the file at `path`. A symbolic link is followed to the
// file it names, and the link stays. A regular file with a single name, or a new file, is replaced
// whole: the bytes go to a temporary file of an unpredictable name created beside it, which takes
// the old file's permissions, is flushed to the disk and is then renamed over it, so a failure
// leaves the old file as it was and no temporary behind. A file with more than one name, a FIFO or
// a device, and a file that may be written in a folder that may not, are written in place. Throws
// "Unable to create file \"path\"" on any failure.
void SaveFile(const std::string& path, const std::function<void(OutputStream&)>& content);

}  // namespace quillon
