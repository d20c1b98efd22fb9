// SPDX-License-Identifier: MIT
#include "app/control/ByteControl.h"

#include <optional>

#include "app/control/JumpControl.h"
#include "app/model/LineBytes.h"
#include "app/view/ReportView.h"

namespace quillon {

// Ties the caret to a LineBytes: a caret move updates its marks and the status text, and Jump
// sends the caret to the counterpart of its place through the jump control. Until SetBytes has
// given it a non-null pointer, the other methods do nothing and CanJump is false.
void ByteControl::SetBytes(LineBytes* bytes) {
  bytes_ = bytes;
  view_.AddMarks(bytes);
  view_.ShowStatus(QString());
}

void ByteControl::CaretMoved() {
  if (bytes_ == nullptr) return;
  const std::size_t line = view_.Caret().line;
  if (bytes_->CaretOn(line)) view_.MarksChanged();
  view_.ShowStatus(line < view_.LineCount() ? bytes_->Status(line) : QString());
}

bool ByteControl::CanJump() const {
  return bytes_ != nullptr && view_.Caret().line < view_.LineCount() &&
         bytes_->Counterpart(view_.Caret()).has_value();
}

void ByteControl::Jump() {
  if (bytes_ == nullptr || view_.Caret().line >= view_.LineCount()) return;
  const std::optional<ReportView::Position> place = bytes_->Counterpart(view_.Caret());
  if (!place) {
    view_.ShowNote(ReportView::tr("No bytes or listing line to go to here"));
    return;
  }
  view_.Jumps().JumpTo(*place);
}

void ByteControl::Cleared() {
  if (bytes_ == nullptr) return;
  bytes_->Clear();
  view_.ShowStatus(QString());
}

}  // namespace quillon
