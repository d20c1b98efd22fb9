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

void ChangeControl::SetChanges(const ReportChanges* changes) {
  changes_ = changes;
  view_.AddMarks(changes);
}

void ChangeControl::ChangesFound() {
  if (rows_ != nullptr) rows_->Reset();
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
    list_ = new ReportList(&view_, QStringLiteral("Changes"), rows_, false);
    // "WATCH.COD STATE 00", "changed" or a field's name; what was and is takes the rest.
    list_->SetColumnCells({20, 22});
    QObject::connect(list_, &ReportList::Chosen, &view_, [this](int row) {
      const std::size_t line = rows_->LineAt(row);
      CloseList();
      view_.Jumps().JumpTo(line);
    });
    QObject::connect(list_, &ReportList::Closed, &view_, [this] { CloseList(); });
  }
  view_.Jumps().HideLists();
  view_.MemoryMap().Hide();
  view_.Findings().HideList();
  rows_->Reset();
  list_->Place(view_.viewport()->geometry());
  list_->Open(ReportView::tr("Changes since the last load: %1").arg(rows_->rowCount()));
}

void ChangeControl::HideList() {
  if (list_ != nullptr) list_->hide();
}

void ChangeControl::Step(bool backwards) {
  if (changes_ == nullptr) return;
  const std::size_t line = view_.Caret().line;
  const std::optional<std::size_t> index =
      backwards ? changes_->Previous(line) : changes_->Next(line);
  if (!index) {
    view_.ShowNote(ReportView::tr("No change since the last load"));
    return;
  }
  view_.Jumps().JumpTo(changes_->Changes()[*index].line);
}

void ChangeControl::Cleared() {
  if (list_ != nullptr && list_->isVisible()) CloseList();
  if (rows_ != nullptr) rows_->Reset();
}

void ChangeControl::Place(const QRect& area) {
  if (list_ != nullptr) list_->Place(area);
}

void ChangeControl::CloseList() {
  // The keyboard first, straight back to the report (see JumpControl::CloseList).
  view_.setFocus(Qt::OtherFocusReason);
  list_->hide();
  view_.viewport()->update();
}

}  // namespace quillon
