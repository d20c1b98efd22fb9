// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// What the report view paints on a line besides its text; never part of its text, a copy or a
// save. Where each mark goes:
// - `references`: "← N" at the line's end, how many listing lines name its address, "← N?" when
//   `referencesMaybe`: some of them name it from COMMON, where another state may be loaded;
// - `finding`: a short mark after that, what a check found on the line;
// - `change`: a bar at the line's left edge, for a line that changed since the last load, or a
//   mark on its top edge where a line was removed just before it;
// - `dimmed`: the line's text drawn quiet, for a run of code that no path reaches;
// - `tinted`: runs of cells [first, last) tinted behind the text, for a line's bytes.
struct LineMarks {
  enum class Change : std::uint8_t { None, Changed, RemovedBefore };
  struct Cells {
    std::size_t first;
    std::size_t last;
  };

  std::uint32_t references = 0;
  bool referencesMaybe = false;
  std::string finding;  // UTF-8
  Change change = Change::None;
  bool dimmed = false;
  std::vector<Cells> tinted;

  // Empty again, keeping what was allocated, for the next line.
  void Clear() {
    references = 0;
    referencesMaybe = false;
    finding.clear();
    change = Change::None;
    dimmed = false;
    tinted.clear();
  }
};

// One kind of mark: the view asks each of its sources, for every line it paints, to add its marks.
// A source that changes its marks asks the view to paint them (ReportView::MarksChanged).
class LineMarkSource {
 public:
  virtual ~LineMarkSource() = default;
  // Adds this source's marks on `line` to `marks`; called for lines in sight only, so it must
  // cost a look-up, never a search.
  virtual void AddMarks(std::size_t line, LineMarks& marks) const = 0;
};

}  // namespace quillon
