// SPDX-License-Identifier: MIT
// The streams and the parts of saving that are the same on every system.
#include "io/Output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "io/SaveSteps.h"

namespace quillon {

// Gathers report bytes in a buffer and passes them to the descriptor, keeping the first write
// error in error_ for the caller to ask about after Flush. Both Drain and WriteLarge go through
// WriteOut, which does nothing once error_ is set or when the descriptor is negative. SaveError
// carries a failed save's path and reason.
OutputStream::OutputStream(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity), buffer_(new char[capacity]) {}

// Called only when the bytes exceed the free room. With capacity 10 and 7 used, 15 bytes fill 3
// places, and the other 12 bypass the emptied buffer; a rest below 10 would be buffered.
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
  // Emptied even after a failure, so writers always find room.
  used_ = 0;
}

void OutputStream::WriteOut(const char* bytes, std::size_t count) {
  if (descriptor_ < 0) return;  // the stream that keeps nothing
  while (count > 0 && error_ == 0) {
    const long written = save::WriteSome(descriptor_, bytes, count);
    if (written < 0) {
      // An interrupted write is retried; any other error ends the loop through error_.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

bool OutputStream::Flush() {
  Drain();
  if (error_ == 0 && descriptor_ >= 0 && !save::FinishLine(descriptor_)) error_ = errno;
  return error_ == 0;
}

bool OutputStream::PipeClosed() const {
  return error_ == EPIPE;
}

std::string OutputStream::FailureText() const {
  return std::strerror(error_);
}

SaveError::SaveError(std::string path, int error, bool notCreated)
    : SaveError(std::move(path), std::string(std::strerror(error)), notCreated) {}

SaveError::SaveError(std::string path, std::string reason, bool notCreated)
    : Error(notCreated ? "Unable to create file \"" + path + "\"" : reason),
      path_(std::move(path)),
      reason_(std::move(reason)),
      notCreated_(notCreated) {}

OutputStream& NoOutput() {
  static OutputStream out(-1);
  return out;
}

}  // namespace quillon
