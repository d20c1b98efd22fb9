// SPDX-License-Identifier: MIT
#include "io/Files.h"

#include <algorithm>

#include "io/Error.h"

namespace quillon {

TFByte::TFByte(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

void TFByte::Refill() {
  filled_ = file_->Read(buffer_.get(), kFileBufferSize);
  next_ = 0;
  if (filled_ == 0) throw Error("Read past end of file");
}

TextFile::TextFile(std::unique_ptr<InputFile> file, std::uint64_t limit)
    : file_(std::move(file)), left_(limit) {}

bool TextFile::Fill() {
  if (next_ < filled_) return true;
  filled_ = file_->Read(buffer_.get(), kFileBufferSize);
  next_ = 0;
  if (filled_ > left_) throw Error("File too large");
  left_ -= filled_;
  return filled_ > 0;
}

bool TextFile::AtEnd() {
  return !Fill();
}

std::string TextFile::ReadLine() {
  std::string line;
  while (Fill()) {
    const auto* begin = buffer_.get() + next_;
    const auto* end = buffer_.get() + filled_;
    const auto* stop =
        std::find_if(begin, end, [](std::uint8_t c) { return c == '\r' || c == '\n'; });
    line.append(begin, stop);
    next_ += static_cast<std::size_t>(stop - begin);
    if (stop == end) continue;
    const bool carriageReturn = *stop == '\r';
    ++next_;
    if (carriageReturn && Fill() && buffer_[next_] == '\n') ++next_;
    break;
  }
  return line;
}

}  // namespace quillon
