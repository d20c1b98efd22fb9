// SPDX-License-Identifier: MIT
#include "report/Report.h"

#include <algorithm>

namespace quillon {

void Report::AddBlock(std::size_t size) {
  // A line longer than kBlockSize gets a block of exactly its size; what the block before had left
  // stays unused.
  const std::size_t capacity = std::max(kBlockSize, size);
  blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
}

void Report::Store(std::string_view line) {
  std::copy(line.begin(), line.end(), LineRoom(line.size()));
  AppendBuilt(line.size());
}

void Report::Clear() {
  // Views handed out by Line point into these blocks and dangle from here on.
  blocks_.clear();
  blocks_.shrink_to_fit();
  lines_.clear();
  lines_.shrink_to_fit();
  characters_ = 0;
  streamed_ = 0;
}

std::string Report::Text(std::string_view lineEnd, std::size_t first) const {
  std::string result;
  // Also keeps the subtraction below from wrapping.
  if (first >= lines_.size()) return result;
  // characters_ counts the lines before `first` too, so this may reserve too much, not too little.
  result.reserve(characters_ + (lines_.size() - first) * lineEnd.size());
  for (std::size_t i = first; i < lines_.size(); ++i) {
    result.append(lines_[i]);
    result.append(lineEnd);
  }
  return result;
}

void Report::WriteTo(OutputStream& out, std::string_view lineEnd) const {
  // Streamed lines were not kept, so they are absent here.
  for (const std::string_view line : lines_) {
    out.Write(line);
    out.Write(lineEnd);
  }
}

}  // namespace quillon
