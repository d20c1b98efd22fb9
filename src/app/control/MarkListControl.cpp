// SPDX-License-Identifier: MIT
#include "app/control/MarkListControl.h"

#include <utility>

#include "app/control/JumpControl.h"
#include "app/view/ReportView.h"
#include "app/window/ReportLists.h"

namespace quillon {

// Runs the one list that a derived control lays over the report, from making it to the jump its
// chosen row leads to. MakeList must come before ShowList, which uses list_ unchecked, while
// HideList, Place and CloseShownList may come at any time.
void MarkListControl::HideList() {
  if (list_ != nullptr) list_->hide();
}

void MarkListControl::Place(const QRect& area) {
  if (list_ != nullptr) list_->Place(area);
}

// `lineOf` is kept by the connection, so what it captures must live as long as the list can send a
// choice.
void MarkListControl::MakeList(const QString& name, QAbstractItemModel* rows, bool filtered,
                               std::function<std::optional<std::size_t>(int row)> lineOf) {
  list_ = new ReportList(&view_, name, rows, filtered);
  QObject::connect(list_, &ReportList::Chosen, &view_, [this, lineOf = std::move(lineOf)](int row) {
    const std::optional<std::size_t> line = lineOf(row);
    // A row without a line leaves the list open and the caret in place.
    if (!line) return;
    CloseList();
    view_.Jumps().JumpTo(*line);
  });
  QObject::connect(list_, &ReportList::Closed, &view_, [this] { CloseList(); });
}

void MarkListControl::ShowList(const QString& title) {
  list_->Place(view_.viewport()->geometry());
  list_->Open(title);
}

void MarkListControl::CloseShownList() {
  if (list_ != nullptr && list_->isVisible()) CloseList();
}

void MarkListControl::CloseList() {
  // The keyboard first, straight back to the report (see JumpControl::CloseList).
  view_.setFocus(Qt::OtherFocusReason);
  list_->hide();
  view_.viewport()->update();
}

std::size_t MarkListControl::CaretLine() const {
  return view_.Caret().line;
}

void MarkListControl::Note(const QString& text) {
  view_.ShowNote(text);
}

}  // namespace quillon
