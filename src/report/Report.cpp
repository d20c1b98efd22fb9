#include "report/Report.h"

namespace quillon {

void Report::Append(std::string_view line) {
  if (sink_) {
    sink_(line);
    return;
  }
  starts_.push_back(text_.size());
  text_.append(line);
}

void Report::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
}

std::string_view Report::Line(std::size_t index) const {
  const std::size_t begin = starts_[index];
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
  return std::string_view(text_).substr(begin, end - begin);
}

std::string Report::Text(std::string_view lineEnd, std::size_t first) const {
  std::string result;
  if (first >= starts_.size()) return result;
  result.reserve(text_.size() - starts_[first] + (starts_.size() - first) * lineEnd.size());
  for (std::size_t i = first; i < starts_.size(); ++i) {
    result.append(Line(i));
    result.append(lineEnd);
  }
  return result;
}

}  // namespace quillon
