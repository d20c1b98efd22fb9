// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/Output.h"

namespace quillon {

// The report: an append-only sequence of lines, kept as the exact bytes the analyses produced.
// Lines are stored one after another in large blocks that are never moved or regrown, so appending
// costs the same at the millionth line as at the first and no earlier line is ever copied again.
class Report {
 public:
  void Append(std::string_view line) {
    if (stream_ == nullptr) {
      Store(line);
      return;
    }
    stream_->Write(line);
    stream_->Write(streamEnd_);
    ++streamed_;
  }
  // Room at the report's end for a line of up to `size` bytes, built there in place and then
  // appended with AppendBuilt, before anything else is appended.
  char* LineRoom(std::size_t size) {
    if (stream_ != nullptr) return stream_->Room(size + streamEnd_.size());  // and its end
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < size) AddBlock(size);
    Block& block = blocks_.back();
    return block.bytes.get() + block.size;
  }
  // Appends the line of `size` bytes built in the room of LineRoom; returns where it lies, until
  // the next append.
  std::string_view AppendBuilt(std::size_t size) {
    if (stream_ != nullptr) {
      char* const line = stream_->End();
      std::copy(streamEnd_.begin(), streamEnd_.end(), line + size);
      stream_->Commit(size + streamEnd_.size());
      ++streamed_;
      return {line, size};
    }
    Block& block = blocks_.back();
    const std::string_view line(block.bytes.get() + block.size, size);
    block.size += size;
    lines_.push_back(line);
    characters_ += size;
    return line;
  }
  void Clear();

  // From now on each line goes to `out`, followed by `lineEnd`, as it is appended and is not kept:
  // for a front end that writes the report out as it grows rather than holding it.
  void StreamTo(OutputStream* out, std::string_view lineEnd = "\n") {
    stream_ = out;
    streamEnd_ = lineEnd;
  }

  // From now on, until EndDryRun, lines are counted but neither kept nor streamed, and the writer
  // leaves out the text of dump and listing lines (their records tell no text and no digits): for
  // a pass that reads a build only for its structure. EndDryRun takes the count of lines back to
  // where BeginDryRun found it.
  void BeginDryRun() {
    dryRun_ = DryRun{stream_, streamEnd_, streamed_};
    stream_ = &NoOutput();
  }
  void EndDryRun() {
    stream_ = dryRun_->stream;
    streamEnd_ = dryRun_->streamEnd;
    streamed_ = dryRun_->streamed;
    dryRun_.reset();
  }
  bool InDryRun() const { return dryRun_.has_value(); }

  std::size_t LineCount() const { return lines_.size(); }
  // The lines appended since the report was last cleared, kept or streamed.
  std::size_t LinesAppended() const { return lines_.size() + streamed_; }
  std::string_view Line(std::size_t index) const { return lines_[index]; }

  // The lines from `first` on, each followed by `lineEnd`, as one text.
  std::string Text(std::string_view lineEnd, std::size_t first = 0) const;
  // All lines, each followed by `lineEnd`, written to `out` straight from where they are kept:
  // what the save command writes.
  void WriteTo(OutputStream& out, std::string_view lineEnd) const;

 private:
  // Lines are kept one after another in blocks that never move.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
    std::size_t capacity;
  };

  // Where the lines went before a dry run.
  struct DryRun {
    OutputStream* stream;
    std::string_view streamEnd;
    std::size_t streamed;
  };

  void Store(std::string_view line);
  void AddBlock(std::size_t size);

  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  std::vector<Block> blocks_;
  std::deque<std::string_view> lines_;
  std::size_t characters_ = 0;
  std::size_t streamed_ = 0;  // lines that went to `stream_`
  OutputStream* stream_ = nullptr;
  std::string_view streamEnd_ = "\n";
  std::optional<DryRun> dryRun_;
};

}  // namespace quillon
