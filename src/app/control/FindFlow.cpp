// SPDX-License-Identifier: MIT
#include "app/control/FindFlow.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <optional>

#include "app/control/ByteControl.h"
#include "app/control/FindBar.h"
#include "app/control/JumpControl.h"
#include "app/model/LineBytes.h"
#include "app/view/ReportView.h"

namespace quillon {

// Drives one find bar for two jobs, finding text or bytes and going to a place. The bar's signals
// come in through Edited, Entered and Close; text goes to the search object and byte sequences to
// the view's LineBytes, and the result returns as a selection in the view and a status in the bar.
// Everything that changes the bar relies on Open having made it, so calls that can come earlier
// check for null first. Text matches are refreshed before they are stepped through, and byte
// matches are searched for again only while marked stale.
bool FindFlow::Shown() const {
  return bar_ != nullptr && bar_->isVisible();
}

bool FindFlow::Finding() const {
  return bar_ != nullptr && bar_->Finding();
}

int FindFlow::CoveredRows() const {
  if (!Shown()) return 0;
  // The bar's geometry is in the view's coordinates, so the viewport's offset is taken off.
  const int bottom = bar_->geometry().bottom() + 1 - view_.viewport()->y();
  const int height = view_.LineHeight();
  // Rounded up, as a row half under the bar counts as covered: with a bottom of 30 and rows of 16,
  // (30 + 15) / 16 gives 2.
  return std::max(0, (bottom + height - 1) / height);
}

void FindFlow::Place(const QRect& area) {
  if (bar_ != nullptr) bar_->Place(area);
}

void FindFlow::Open(bool find) {
  if (bar_ == nullptr) {
    bar_ = new FindBar(&view_);
    // A Place that came before the bar existed was dropped, so the new bar gets its area here.
    bar_->Place(view_.viewport()->geometry());
    QObject::connect(bar_, &FindBar::Edited, &view_, [this] { Edited(); });
    QObject::connect(bar_, &FindBar::Entered, &view_,
                     [this](bool backwards) { Entered(backwards); });
    QObject::connect(bar_, &FindBar::CloseRequested, &view_, [this] { Close(); });
  }
  // Every edit searches from here and not from the last match shown, so typing a longer word does
  // not drift down the report.
  searchOrigin_ = view_.Selection().Range().first;
  bar_->Open(find ? FindBar::Mode::Find : FindBar::Mode::GoTo, find ? search_.Text() : QString(),
             search_.MatchCase());
  // Setting a line edit's text from code does not emit textEdited, so Edited does not run for the
  // old search text; its matches are refreshed here.
  if (find && !search_.Text().isEmpty()) {
    search_.Refresh(view_.ShownReport());
    view_.viewport()->update();
  }
}

void FindFlow::Close() {
  // The keyboard first, straight back to the report: the bar hidden with the keyboard in it would
  // hand it to the next control of the window for a moment.
  view_.setFocus(Qt::OtherFocusReason);
  bar_->hide();
  view_.viewport()->update();
}

bool FindFlow::KeyPress(QKeyEvent* event) {
  // Takes Escape pressed in the report; with the keyboard in the bar, the bar's own filter sends
  // CloseRequested instead.
  if (event->key() != Qt::Key_Escape || !Shown()) return InputController::KeyPress(event);
  Close();
  return true;
}

void FindFlow::Appended(std::size_t first) {
  // The search is told only when a report is shown, but the byte matches go stale either way.
  if (view_.ShownReport() != nullptr) search_.Appended(*view_.ShownReport(), first, Finding());
  bytesStale_ = true;
  if (Finding()) ShowCount();
}

void FindFlow::Cleared() {
  // An empty report has no matches; the open find bar says so at once.
  search_.Cleared(Finding());
  bytesStale_ = true;
  if (Finding()) ShowCount();
}

void FindFlow::ShowCount() {
  if (bytes_) {
    // Found anew at the next step.
    bar_->SetStatus(QString());
    return;
  }
  if (search_.Text().isEmpty()) {
    bar_->SetStatus(QString());
    return;
  }
  const std::size_t count = search_.Matches().size();
  if (count == 0) {
    bar_->SetStatus(ReportView::tr("Not found"));
    return;
  }
  const auto [from, to] = view_.Selection().Range();
  // The index counts from 0, the status from 1: index 2 of 7 matches reads "3 of 7".
  if (const std::optional<std::size_t> selected = search_.MatchOf(from, to)) {
    bar_->SetStatus(ReportView::tr("%1 of %2").arg(*selected + 1).arg(count));
  } else {
    bar_->SetStatus(count == 1 ? ReportView::tr("1 match")
                               : ReportView::tr("%1 matches").arg(count));
  }
}

void FindFlow::Edited() {
  // A place is looked up only at Enter; typing just takes away an earlier "Not found".
  if (bar_->CurrentMode() != FindBar::Mode::Find) {
    bar_->SetStatus(QString());
    return;
  }
  // Each change searches at once, from where the search began.
  search_.Set(bar_->Text(), bar_->MatchCase());
  bytes_ = bar_->Bytes();
  if (bytes_) {
    // The bytes wanted may have changed though the report has not, so the old matches cannot be
    // kept.
    bytesStale_ = true;
    // On false the status is already set, and the selection stays as it was.
    if (RefreshBytes()) {
      LineBytes& bytes = *view_.Bytes().Lines();
      if (bytes.ByteMatchCount() == 0) {
        bar_->SetStatus(ReportView::tr("Not found"));
        view_.Select(searchOrigin_, searchOrigin_);
      } else {
        ShowByteMatch(bytes.StepByteMatch(searchOrigin_, false));
      }
    }
    view_.viewport()->update();
    return;
  }
  search_.Refresh(view_.ShownReport());
  if (search_.Text().isEmpty()) {
    bar_->SetStatus(QString());
  } else if (search_.Matches().empty()) {
    bar_->SetStatus(ReportView::tr("Not found"));
    view_.Select(searchOrigin_, searchOrigin_);
  } else {
    // With no match from the origin on, the search wraps to match 0, which exists because the list
    // is not empty here.
    ShowMatch(search_.FirstFrom(searchOrigin_).value_or(0));
  }
  view_.viewport()->update();
}

void FindFlow::Entered(bool backwards) {
  if (bar_->CurrentMode() == FindBar::Mode::Find) {
    Step(backwards);
    return;
  }
  // The bar closes only when the place was found; otherwise it stays open with its text, ready to
  // be corrected.
  if (view_.Jumps().GoTo(bar_->Text())) {
    Close();
  } else {
    bar_->SetStatus(ReportView::tr("Not found"));
  }
}

void FindFlow::ShowMatch(std::size_t index) {
  const auto [from, to] = search_.Span(index);
  // A match out of sight comes to a third of the way down, with the lines around it in sight.
  // The rows under the bar are out of sight too.
  const auto top = static_cast<std::size_t>(view_.verticalScrollBar()->value());
  if (from.line < top + static_cast<std::size_t>(CoveredRows()) ||
      from.line >= top + static_cast<std::size_t>(view_.VisibleRows()))
    view_.ShowLine(from.line);
  view_.EnsureVisible(to);
  view_.Select(from, to);
  bar_->SetStatus(ReportView::tr("%1 of %2").arg(index + 1).arg(search_.Matches().size()));
}

void FindFlow::FindAgain(bool backwards) {
  // Search text is set only in Edited, so text that is not empty also proves that the bar exists,
  // which Step needs.
  if (search_.Text().isEmpty()) {
    OpenFind();
    return;
  }
  Step(backwards);
}

bool FindFlow::RefreshBytes() {
  LineBytes* bytes = view_.Bytes().Lines();
  const std::optional<std::string> wanted = LineBytes::ParseBytes(search_.Text());
  // Tested before the parse result, so an empty field shows no hint about digit pairs.
  if (search_.Text().trimmed().isEmpty() || bytes == nullptr) {
    bar_->SetStatus(QString());
    return false;
  }
  if (!wanted) {
    bar_->SetStatus(ReportView::tr("Hex digit pairs, as CE 67"));
    return false;
  }
  // Repeated steps reuse the matches found before, until an edit or a change of the report marks
  // them stale.
  if (bytesStale_) bytes->FindBytes(*wanted);
  bytesStale_ = false;
  return true;
}

void FindFlow::ShowByteMatch(std::size_t index) {
  const LineBytes& bytes = *view_.Bytes().Lines();
  const ReportPosition place = bytes.PlaceOfByteMatch(index);
  const auto top = static_cast<std::size_t>(view_.verticalScrollBar()->value());
  if (place.line < top + static_cast<std::size_t>(CoveredRows()) ||
      place.line >= top + static_cast<std::size_t>(view_.VisibleRows()))
    view_.ShowLine(place.line);
  view_.Select(place, place);
  bar_->SetStatus(ReportView::tr("%1 of %2").arg(index + 1).arg(bytes.ByteMatchCount()));
}

void FindFlow::Step(bool backwards) {
  if (search_.Text().isEmpty()) return;
  if (bytes_) {
    if (!RefreshBytes()) return;
    const LineBytes& bytes = *view_.Bytes().Lines();
    if (bytes.ByteMatchCount() == 0) {
      bar_->SetStatus(ReportView::tr("Not found"));
      return;
    }
    // ShowByteMatch leaves the caret on the match it shows, so the next step goes on from there.
    ShowByteMatch(bytes.StepByteMatch(view_.Caret(), backwards));
    return;
  }
  search_.Refresh(view_.ShownReport());
  if (search_.Matches().empty()) {
    bar_->SetStatus(ReportView::tr("Not found"));
    return;
  }
  // The first match after the selection's start, or the last before it, wrapping around.
  ShowMatch(search_.Step(view_.Selection().Range().first, backwards));
  view_.viewport()->update();
}

}  // namespace quillon
