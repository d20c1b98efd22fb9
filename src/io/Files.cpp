// SPDX-License-Identifier: MIT
#include "io/Files.h"

#include <algorithm>
#include <cstring>

#include "io/Error.h"

namespace quillon {

// Buffers two kinds of reading over an InputFile: bytes, where running out throws, and lines,
// where it ends quietly. In both, the unread bytes lie from next_ up to filled_, and the file is
// read again once the two meet.
TFByte::TFByte(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

void TFByte::Refill() {
  filled_ = file_->Read(buffer_.get(), kFileBufferSize);
  next_ = 0;
  if (filled_ == 0) throw Error("Read past end of file");
}

TextFile::TextFile(std::unique_ptr<InputFile> file, std::uint64_t limit)
    : file_(std::move(file)), left_(limit) {}

bool TextFile::Fill() {
  while (true) {
    if (next_ == filled_) {
      filled_ = file_->Read(reinterpret_cast<std::uint8_t*>(buffer_.get()), kTextBufferSize);
      next_ = 0;
      // Checked before subtracting, so left_ cannot wrap. With a limit of 10, reads of 6 and 4
      // bytes leave 0 and pass; one byte more throws.
      if (filled_ > left_) throw Error("File too large");
      left_ -= filled_;
      if (filled_ == 0) return false;
      carriageReturn_ = Next('\r');
      lineFeed_ = Next('\n');
    }
    if (!lineFeedPending_) return true;
    lineFeedPending_ = false;
    // If this LF was all the read brought, next_ meets filled_ and the loop reads on, so no empty
    // line is made of it.
    if (buffer_[next_] == '\n') ++next_;
  }
}

std::size_t TextFile::Next(char c) const {
  const char* begin = buffer_.get() + next_;
  const auto* found = static_cast<const char*>(std::memchr(begin, c, filled_ - next_));
  return found != nullptr ? static_cast<std::size_t>(found - buffer_.get()) : filled_;
}

std::size_t TextFile::LineEnd() {
  if (carriageReturn_ < next_) carriageReturn_ = Next('\r');
  if (lineFeed_ < next_) lineFeed_ = Next('\n');
  return std::min(carriageReturn_, lineFeed_);
}

std::string_view TextFile::ReadLine() {
  joined_.clear();
  while (Fill()) {
    const std::string_view rest(buffer_.get() + next_, filled_ - next_);
    const std::size_t end = LineEnd();
    if (end == filled_) {
      // Copied, since the next Fill overwrites the buffer that rest points into.
      joined_ += rest;
      next_ = filled_;
      continue;
    }
    const std::string_view line = rest.substr(0, end - next_);
    next_ = end + 1;
    if (buffer_[end] == '\r') {
      if (next_ == filled_) {
        lineFeedPending_ = true;
      } else if (buffer_[next_] == '\n') {
        ++next_;
      }
    }
    if (joined_.empty()) return line;
    joined_ += line;
    break;
  }
  return joined_;
}

}  // namespace quillon
