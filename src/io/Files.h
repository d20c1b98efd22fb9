// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/FileAccess.h"

namespace quillon {

// The bytes a reader takes from its file at once; left as they are until the file fills them.
inline constexpr std::size_t kFileBufferSize = 16384;
inline std::unique_ptr<std::uint8_t[]> NewFileBuffer() {
  return std::make_unique_for_overwrite<std::uint8_t[]>(kFileBufferSize);
}

// The bytes a text file reader takes from its file at once: a label file of 65,536 entries in
// sixteen reads.
inline constexpr std::size_t kTextBufferSize = 65536;

// A binary companion file read byte by byte from its start. Its position is the number of bytes
// read so far; reading when no byte is left fails with "Read past end of file".
class TFByte {
 public:
  explicit TFByte(std::unique_ptr<InputFile> file);

  std::uint64_t Size() const { return file_->Size(); }
  std::uint64_t Position() const { return position_; }
  std::uint8_t ReadByte() {
    if (next_ == filled_) Refill();
    ++position_;
    return buffer_[next_++];
  }
  // Reads between 1 and `count` (at least 1) bytes into `bytes`, as many as are at hand; returns
  // how many. Fails as ReadByte does when no byte is left.
  std::size_t ReadSome(std::uint8_t* bytes, std::size_t count) {
    if (next_ == filled_) Refill();
    const std::size_t got = std::min(count, filled_ - next_);
    std::copy_n(buffer_.get() + next_, got, bytes);
    next_ += got;
    position_ += got;
    return got;
  }

 private:
  // Reads the next part of the file into the buffer; fails with "Read past end of file" at its
  // end.
  void Refill();

  std::unique_ptr<InputFile> file_;
  std::unique_ptr<std::uint8_t[]> buffer_ = NewFileBuffer();
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t position_ = 0;
};

// A text file read line by line. A line ends at CR, at LF or at CR LF; the end characters are not
// part of its text. Reading at the end of the file gives the empty text. A file longer than
// `limit` bytes (a device that never ends, say) fails with "File too large" once that much is read.
class TextFile {
 public:
  explicit TextFile(std::unique_ptr<InputFile> file, std::uint64_t limit = UINT64_MAX);

  std::uint64_t Size() const { return file_->Size(); }
  bool AtEnd() { return !Fill(); }
  // The next line. Its text lies in the reader's buffer and lasts until the next ReadLine or
  // AtEnd; only a line that runs across two reads of the file is copied.
  std::string_view ReadLine();

 private:
  // Makes sure that an unread byte is at hand, reading the next part of the file when none is;
  // false at the end of the file.
  bool Fill();
  // Where the line from `next_` ends in the buffer: its CR or LF, or `filled_` if it goes on in
  // the next read.
  std::size_t LineEnd();
  // The first `c` at or after `next_` in the buffer, or `filled_` if there is none.
  std::size_t Next(char c) const;

  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kTextBufferSize);
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  // The first CR and the first LF at or after `next_` as last looked for, each `filled_` if there
  // is none. Each is looked for again only once the reader has passed it, so a file of LF line
  // ends is searched for a CR once per read, not once per line.
  std::size_t carriageReturn_ = 0;
  std::size_t lineFeed_ = 0;
  // The last line ended with the buffer's last byte, a CR: an LF that the next read starts with
  // belongs to it.
  bool lineFeedPending_ = false;
  std::string joined_;  // a line that runs across two reads
  std::uint64_t left_;  // of the limit
};

// How much of a file that the user names (a descriptor, a label file) is read at most.
inline constexpr std::uint64_t kNamedFileLimit = std::uint64_t{16} << 20;

}  // namespace quillon
