// SPDX-License-Identifier: MIT
#include "app/control/ChangeControl.h"

#include <optional>

#include "app/control/FindFlow.h"
#include "app/control/FindingControl.h"
#include "app/control/JumpControl.h"
#include "app/control/MapControl.h"
#include "app/model/ReportChanges.h"
#include "app/view/ReportView.h"
#include "app/window/ChangesList.h"
#include "app/window/ReportLists.h"

namespace quillon {

// Shows a ReportChanges as marks in the view, as a list and as stops to step through. SetChanges
// comes first: without changes OpenList and Step return at once. The list and its rows are made by
// the first OpenList and then kept, so methods that can run earlier test them for null.
// ChangesFound has to follow a change to the data, since it refreshes the rows, a visible list and
// the marks.
void ChangeControl::SetChanges(const ReportChanges* changes) {
  changes_ = changes;
  view_.AddMarks(changes);
}

void ChangeControl::ChangesFound() {
  if (rows_ != nullptr) rows_->Reset();
  // A hidden list keeps its old title, as OpenList resets the rows and passes a new title when it
  // shows the list again.
  if (list_ != nullptr && list_->isVisible()) {
    list_->SetTitle(ReportView::tr("Changes since the last load: %1").arg(rows_->rowCount()));
    list_->ResetCurrent();
  }
  view_.MarksChanged();
}

bool ChangeControl::Any() const {
  return changes_ != nullptr && !changes_->Changes().empty();
}

void ChangeControl::OpenList() {
  if (changes_ == nullptr) return;
  if (list_ == nullptr) {
    rows_ = new ChangesModel(*changes_, &view_);
    MakeList(QStringLiteral("Changes"), rows_, false,
             [this](int row) -> std::optional<std::size_t> { return rows_->LineAt(row); });
    // "WATCH.COD STATE 00", "changed" or a field's name; what was and is takes the rest.
    list_->SetColumnCells({20, 22});
  }
  view_.Jumps().HideLists();
  view_.MemoryMap().Hide();
  view_.Findings().HideList();
  rows_->Reset();
  ShowList(ReportView::tr("Changes since the last load: %1").arg(rows_->rowCount()));
}

void ChangeControl::Step(bool backwards) {
  if (changes_ == nullptr) return;
  const std::optional<std::size_t> index =
      StepFromCaret(*changes_, backwards, ReportView::tr("No change since the last load"));
  // The index counts changes, not lines, so the line is looked up here; without an index the caret
  // stays.
  if (index) view_.Jumps().JumpTo(changes_->Changes()[*index].line);
}

void ChangeControl::Cleared() {
  CloseShownList();
  if (rows_ != nullptr) rows_->Reset();
}

}  // namespace quillon
