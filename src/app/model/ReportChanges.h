// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/LineMarks.h"
#include "app/model/ListingIndex.h"
#include "app/model/ReportLoads.h"

namespace quillon {

// What changed since the last load of the same build: the differences that the comparison finds
// between each load a reload replaced and the load made anew in its place, each with the line it
// is on now (a removed one: the line after the place it left). A block's counts line is no change
// of its own. They are the rows of the changes list, the steps of F7 and Shift+F7 and the change
// bars at the lines' left edge.
class ReportChanges : public LineMarkSource {
 public:
  struct Change {
    std::uint32_t line = 0;
    bool removed = false;  // marked on the top edge of `line`
    std::string block;     // the file and the block it is in: "WATCH.COD COMMON"
    std::string kind;      // inserted, removed, changed, or the name of a value
    // What was and what is, as the report's bytes show them; empty where there is none.
    std::string oldText, newText;
  };

  // Compares `before` with `after` load by load in order; the lines are those of `after`, whose
  // listing lines `listing` holds.
  void Compare(const std::vector<ReportLoad>& before, const std::vector<ReportLoad>& after,
               const ListingIndex& listing);
  void Clear() { changes_.clear(); }

  // In report order.
  const std::vector<Change>& Changes() const { return changes_; }
  // The first change on a line after `line`, or the last on a line before it, wrapping around;
  // none without changes.
  std::optional<std::size_t> Next(std::size_t line) const;
  std::optional<std::size_t> Previous(std::size_t line) const;

  void AddMarks(std::size_t line, LineMarks& marks) const override;

 private:
  std::vector<Change> changes_;
};

}  // namespace quillon
