// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>
#include <cstddef>

#include "app/control/InputController.h"
#include "app/model/ReportSearch.h"

namespace quillon {

class FindBar;
class ReportView;

// The flow between the find bar and the search: Ctrl+F opens the bar for finding, and each
// change of its text finds at once from where the search began; Enter, F3 and Shift+F3 step from
// match to match, wrapping around at the report's ends, and the bar tells "k of N", how many there
// are, or "Not found". Ctrl+G opens the same bar for going to an address, a label or a line.
// Escape closes the bar; the keyboard goes back to the report.
class FindFlow : public InputController {
 public:
  explicit FindFlow(ReportView& view) : view_(view) {}

  void OpenFind() { Open(true); }
  void OpenGoTo() { Open(false); }
  // F3 and Shift+F3: the next or previous match; with nothing to look for yet, the bar opens.
  void FindAgain(bool backwards);

  const ReportSearch& Search() const { return search_; }
  // Whether the bar is open, for finding or going to; for finding.
  bool Shown() const;
  bool Finding() const;
  // Whether the matches are up to date to be painted.
  bool MatchesShown() const { return Finding() && !bytes_ && !search_.Stale(); }
  // The rows from the view's top that the bar hides, none when it is closed.
  int CoveredRows() const;

  // The view's lines changed: from `first` on they were appended; or they all went.
  void Appended(std::size_t first);
  void Cleared();
  // The viewport's area, in the view's coordinates, for the bar to lie over.
  void Place(const QRect& area);

  bool KeyPress(QKeyEvent* event) override;

 private:
  void Open(bool find);
  void Close();
  void Edited();
  void Entered(bool backwards);
  // The count of matches: "k of N" while a match is selected, else how many there are.
  void ShowCount();
  void ShowMatch(std::size_t index);
  void Step(bool backwards);
  // A byte search: its matches found anew where they are stale; false, with the bar saying why,
  // when the text is no byte sequence.
  bool RefreshBytes();
  void ShowByteMatch(std::size_t index);

  ReportView& view_;
  ReportSearch search_;
  // Made when first asked for, so that start-up does not pay for it.
  FindBar* bar_ = nullptr;
  ReportPosition searchOrigin_;
  // The text is a byte sequence, looked for in the dumped bytes; their matches are out of date.
  bool bytes_ = false;
  bool bytesStale_ = true;
};

}  // namespace quillon
