// SPDX-License-Identifier: MIT
#pragma once

#include "app/control/MarkListControl.h"

namespace quillon {

class ChangesModel;
class ReportChanges;

// The changes since the last load: Ctrl+Shift+D lists them (Enter goes to the chosen one's line,
// into the history), F7 and Shift+F7 go to the next and previous one, and each changed line has
// the change bar at its left edge until the next reload or Clear.
class ChangeControl : public MarkListControl {
 public:
  explicit ChangeControl(ReportView& view) : MarkListControl(view) {}

  // The changes to show; they must outlive the view.
  void SetChanges(const ReportChanges* changes);
  // The changes were found anew, or forgotten.
  void ChangesFound();
  // Whether there are changes to go to.
  bool Any() const;
  void OpenList();
  // The caret to the next change after its line, or backwards to the previous one, wrapping
  // around, as a jump.
  void Step(bool backwards);
  // The report was emptied.
  void Cleared();

 private:
  const ReportChanges* changes_ = nullptr;
  // Made with the list.
  ChangesModel* rows_ = nullptr;
};

}  // namespace quillon
