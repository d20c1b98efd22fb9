// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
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
    stream_->Put('\n');
  }
  void Clear();

  // From now on each line goes to `out`, followed by LF, as it is appended and is not kept: for a
  // front end that writes the report out as it grows rather than holding it.
  void StreamTo(OutputStream* out) { stream_ = out; }

  std::size_t LineCount() const { return lines_.size(); }
  std::string_view Line(std::size_t index) const { return lines_[index]; }

  // The lines from `first` on, each followed by `lineEnd`, as one text.
  std::string Text(std::string_view lineEnd, std::size_t first = 0) const;
  // All lines, each followed by `lineEnd`, written to `out` straight from where they are kept:
  // what the save command writes.
  void WriteTo(OutputStream& out, std::string_view lineEnd) const;

 private:
  void Store(std::string_view line);

  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  std::vector<std::string> blocks_;  // each filled only up to the capacity it was given
  std::deque<std::string_view> lines_;
  std::size_t characters_ = 0;
  OutputStream* stream_ = nullptr;
};

}  // namespace quillon
