// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

namespace quillon {

class ChangesModel;
class ReportChanges;
class ReportList;
class ReportView;

// The changes since the last load: Ctrl+Shift+D lists them (Enter goes to the chosen one's line,
// into the history), F7 and Shift+F7 go to the next and previous one, and each changed line has
// the change bar at its left edge until the next reload or Clear.
class ChangeControl {
 public:
  explicit ChangeControl(ReportView& view) : view_(view) {}

  // The changes to show; they must outlive the view.
  void SetChanges(const ReportChanges* changes);
  // The changes were found anew, or forgotten.
  void ChangesFound();
  // Whether there are changes to go to.
  bool Any() const;
  void OpenList();
  // Hides the list, for another list to open.
  void HideList();
  // The caret to the next change after its line, or backwards to the previous one, wrapping
  // around, as a jump.
  void Step(bool backwards);
  // The report was emptied.
  void Cleared();
  // The viewport's area, in the view's coordinates, for the list to lie over.
  void Place(const QRect& area);

 private:
  void CloseList();

  ReportView& view_;
  const ReportChanges* changes_ = nullptr;
  // Made when first asked for.
  ReportList* list_ = nullptr;
  ChangesModel* rows_ = nullptr;
};

}  // namespace quillon
