// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <deque>
#include <optional>

#include "app/ListingIndex.h"
#include "app/ReportSelection.h"
#include "cpu/LabelTable.h"

namespace quillon {

// Where go to and following a jump lead, and the way back: it finds lines through the
// ListingIndex and the labels, and keeps the places the caret left by a jump.
class Navigator {
 public:
  using Position = ReportPosition;

  // Both must outlive the navigator; either may be missing, and then nothing is found through it.
  void SetListing(const ListingIndex* listing, const LabelTable* labels) {
    listing_ = listing;
    labels_ = labels;
  }

  // The line that a go-to text names in a report of `lineCount` lines: an address, a label or
  // ":N" (see ParseGoTo).
  std::optional<std::size_t> LineOfGoTo(const QString& text, std::size_t lineCount) const;
  // The line that the word [first, last) of the listing line `line`, whose text is `text`, goes
  // to as its jump target: the target's label or its four hexadecimal digits and "H".
  std::optional<std::size_t> LineOfTarget(std::size_t line, const QString& text, std::size_t first,
                                          std::size_t last) const;

  // A jump leaves `from`: Back returns there.
  void Leave(Position from);
  // The place the last jump left, forgotten as it is returned.
  std::optional<Position> Back();
  bool CanGoBack() const { return !history_.empty(); }
  // Forgets the way back, after the report was emptied.
  void Clear() { history_.clear(); }

 private:
  const ListingIndex* listing_ = nullptr;
  const LabelTable* labels_ = nullptr;
  std::deque<Position> history_;
};

}  // namespace quillon
