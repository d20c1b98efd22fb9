#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The report: an append-only sequence of lines, kept as the exact bytes the analyses produced.
// All lines live in one contiguous buffer with an index of line starts, so appending is amortised
// constant time and a report of a million lines costs little more than its characters.
class Report {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void Append(std::string_view line);
  void Clear();

  // From now on each line goes to `sink` as it is appended and is not kept: for a front end that
  // writes the report out as it grows rather than holding it.
  void StreamTo(Sink sink) { sink_ = std::move(sink); }

  std::size_t LineCount() const { return starts_.size(); }
  std::string_view Line(std::size_t index) const;

  // The lines from `first` on, each followed by `lineEnd`: what the save command and the command
  // line write.
  std::string Text(std::string_view lineEnd, std::size_t first = 0) const;

 private:
  std::string text_;
  std::vector<std::size_t> starts_;
  Sink sink_;
};

}  // namespace quillon
