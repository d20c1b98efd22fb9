// SPDX-License-Identifier: MIT
#include "report/Report.h"

#include <algorithm>

namespace quillon {

void Report::Store(std::string_view line) {
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < line.size()) {
    blocks_.emplace_back().reserve(std::max(kBlockSize, line.size()));
  }
  std::string& block = blocks_.back();
  const std::size_t start = block.size();
  block.append(line);  // within the reserved capacity: the block's characters stay where they are
  lines_.emplace_back(block.data() + start, line.size());
  characters_ += line.size();
}

void Report::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  lines_.clear();
  lines_.shrink_to_fit();
  characters_ = 0;
}

std::string Report::Text(std::string_view lineEnd, std::size_t first) const {
  std::string result;
  if (first >= lines_.size()) return result;
  result.reserve(characters_ + (lines_.size() - first) * lineEnd.size());
  for (std::size_t i = first; i < lines_.size(); ++i) {
    result.append(lines_[i]);
    result.append(lineEnd);
  }
  return result;
}

void Report::WriteTo(OutputStream& out, std::string_view lineEnd) const {
  for (const std::string_view line : lines_) {
    out.Write(line);
    out.Write(lineEnd);
  }
}

}  // namespace quillon
