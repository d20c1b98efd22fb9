// SPDX-License-Identifier: MIT
#include "app/control/JumpControl.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/control/ChangeControl.h"
#include "app/control/FindFlow.h"
#include "app/control/FindingControl.h"
#include "app/control/MapControl.h"
#include "app/view/ReportView.h"
#include "app/window/ReportLists.h"

namespace quillon {

// Moves the caret to places in the report and shows the lists that lead there, the references and
// the outline. The navigator works out targets and keeps the places left; Land does the actual
// move for every way of going somewhere. A followed word either jumps straight to its line or
// opens the references list with its candidates, and a chosen row closes its list before it jumps.
// Both lists are made on first use, and opening either hides the other and those of the
// neighbouring controls.
JumpControl::JumpControl(ReportView& view) : view_(view) {
  view_.AddMarks(&referenceMarks_);
  view_.AddMarks(&flowMarks_);
}

// The navigator and both sets of marks get the same map, so that what the marks show agrees with
// where a jump leads.
void JumpControl::SetMap(const ReportMap* map, const LabelTable* labels) {
  navigator_.SetMap(map, labels);
  referenceMarks_.SetMap(map);
  flowMarks_.SetMap(map);
}

// A hidden outline is left alone, because OpenOutline sets its filter afresh.
void JumpControl::Appended(std::size_t) {
  // An open outline takes in the new lines' items.
  if (outline_ != nullptr && outline_->isVisible()) outlineRows_->SetFilter(outline_->FilterText());
}

// The rows are emptied even in hidden lists, as their line numbers belong to a report that is
// gone.
void JumpControl::Cleared() {
  navigator_.Clear();
  CloseLists();
  if (referenceRows_ != nullptr) referenceRows_->SetLines({});
  if (outlineRows_ != nullptr) outlineRows_->SetFilter(QString());
}

void JumpControl::Place(const QRect& area) {
  for (ReportList* list : {references_, outline_})
    if (list != nullptr) list->Place(area);
}

// Unlike CloseLists this does not give the keyboard to the report: it serves callers that are
// about to open a list of their own.
void JumpControl::HideLists() {
  for (ReportList* list : {references_, outline_})
    if (list != nullptr) list->hide();
}

// The caret is handed to the navigator before Land moves it; afterwards the place left would be
// lost.
void JumpControl::JumpTo(Position place) {
  navigator_.Leave(view_.Caret());
  Land(place);
}

// Moves without calling Leave, so Back, Forward and the section steps can use it too. The place is
// clamped first, since a remembered one need not fit the report as it is now.
void JumpControl::Land(Position place) {
  place = view_.Selection().Clamped(place);
  view_.ShowLine(place.line);
  view_.Select(place, place);
  view_.MarkLanding(place.line);
}

bool JumpControl::Back() {
  const std::optional<Position> back = navigator_.Back(view_.Caret());
  if (!back) return false;
  Land(*back);
  return true;
}

bool JumpControl::Forward() {
  const std::optional<Position> forward = navigator_.Forward(view_.Caret());
  if (!forward) return false;
  Land(*forward);
  return true;
}

bool JumpControl::NextSection() {
  const std::optional<std::size_t> line = navigator_.NextSection(view_.Caret().line);
  if (!line) return false;
  // Column 0 of the section's line, through Land and not JumpTo.
  Land(Position{*line, 0});
  return true;
}

bool JumpControl::PreviousSection() {
  const std::optional<std::size_t> line = navigator_.PreviousSection(view_.Caret().line);
  if (!line) return false;
  Land(Position{*line, 0});
  return true;
}

// False leaves the caret where it was, and the find bar then says "Not found".
bool JumpControl::GoTo(const QString& text) {
  const std::optional<std::size_t> line = navigator_.LineOfGoTo(text, view_.LineCount());
  if (!line) return false;
  JumpTo(*line);
  return true;
}

// Nothing comes back for a line past the end, so for every place in an empty report. A result may
// still lead nowhere, which is why callers also ask Leads.
std::optional<Navigator::Follow> JumpControl::FollowOf(Position place) const {
  if (place.line >= view_.LineCount()) return std::nullopt;
  const auto [first, last] = view_.Selection().WordAt(place);
  return navigator_.FollowOf(place.line, view_.LineTextAt(place.line), first, last);
}

bool JumpControl::Leads(Position place) const {
  const std::optional<Navigator::Follow> follow = FollowOf(place);
  return follow && follow->Leads();
}

// One known line is jumped to at once; several candidates are listed for the user to choose. False
// means that nothing was done, so a click can go on to its usual meaning.
bool JumpControl::FollowAt(Position place) {
  const std::optional<Navigator::Follow> follow = FollowOf(place);
  if (!follow || !follow->Leads()) return false;
  if (follow->line) {
    JumpTo(*follow->line);
  } else {
    // Whichever state is loaded: its lines to choose from.
    OpenReferences(ReportView::tr("States with code at %1: %2")
                       .arg(navigator_.NameOf(*AddressAt(place)))
                       .arg(follow->candidates.size()),
                   follow->candidates);
  }
  return true;
}

std::optional<std::uint16_t> JumpControl::AddressAt(Position place) const {
  if (place.line >= view_.LineCount()) return std::nullopt;
  const auto [first, last] = view_.Selection().WordAt(place);
  return navigator_.AddressAt(place.line, view_.LineTextAt(place.line), first, last);
}

// Tries in order: follow the word, tell the reason it cannot be followed, list the references to
// its address. The general note comes only when all three have nothing to offer.
void JumpControl::FollowOrList() {
  const Position place = view_.Caret();
  const std::optional<Navigator::Follow> follow = FollowOf(place);
  if (follow && FollowAt(place)) return;
  if (follow && !follow->reason.isEmpty()) {
    view_.ShowNote(follow->reason);
    return;
  }
  if (follow && ShowReferences(place)) return;
  view_.ShowNote(ReportView::tr("Nothing to follow here"));
}

void JumpControl::ReferencesAtCaret() {
  if (!ShowReferences(view_.Caret())) view_.ShowNote(ReportView::tr("No address here"));
}

// False means there is no address or no map, not that the address has no references: with none
// found the list still opens, its title ending in 0.
bool JumpControl::ShowReferences(Position place) {
  const std::optional<std::uint16_t> address = AddressAt(place);
  if (navigator_.Map() == nullptr || !address) return false;
  const auto [first, last] = view_.Selection().WordAt(place);
  const std::vector<std::uint32_t> lines =
      navigator_.ReferencesAt(place.line, view_.LineTextAt(place.line), first, last);
  return OpenReferences(
      ReportView::tr("References to %1: %2").arg(navigator_.NameOf(*address)).arg(lines.size()),
      lines);
}

bool JumpControl::OpenReferences(const QString& title, const std::vector<std::uint32_t>& lines) {
  const ReportMap* map = navigator_.Map();
  const Report* report = view_.ShownReport();
  if (map == nullptr || report == nullptr) return false;
  // The model keeps to the report and map it was made with; later calls only give it new lines.
  if (references_ == nullptr) {
    referenceRows_ = new ReferencesModel(*report, *map, &view_);
    references_ = new ReportList(&view_, QStringLiteral("References"), referenceRows_, false);
    QObject::connect(references_, &ReportList::Chosen, &view_,
                     [this](int row) { ListChosen(references_, referenceRows_->LineAt(row)); });
    QObject::connect(references_, &ReportList::Closed, &view_, [this] { CloseList(references_); });
  }
  if (outline_ != nullptr) outline_->hide();
  view_.Changes().HideList();
  view_.MemoryMap().Hide();
  view_.Findings().HideList();
  // The rows are set before the list opens, so it never shows those of the last address.
  referenceRows_->SetLines(lines);
  references_->Place(view_.viewport()->geometry());
  references_->Open(title);
  return true;
}

void JumpControl::OpenOutline() {
  const ReportMap* map = navigator_.Map();
  if (map == nullptr) return;
  if (outline_ == nullptr) {
    outlineRows_ = new OutlineModel(map->Outline(), &view_);
    outline_ = new ReportList(&view_, QStringLiteral("Outline"), outlineRows_, true);
    QObject::connect(outline_, &ReportList::Chosen, &view_,
                     [this](int row) { ListChosen(outline_, outlineRows_->LineAt(row)); });
    QObject::connect(outline_, &ReportList::Closed, &view_, [this] { CloseList(outline_); });
    QObject::connect(outline_, &ReportList::Filtered, &view_, [this](const QString& text) {
      // The filter runs first, because FirstFound speaks of the rows that it leaves.
      outlineRows_->SetFilter(text);
      outline_->ResetCurrent(outlineRows_->FirstFound());
    });
  }
  if (references_ != nullptr) references_->hide();
  view_.Changes().HideList();
  view_.MemoryMap().Hide();
  view_.Findings().HideList();
  // Each opening starts from the whole outline, whatever was typed the last time.
  outlineRows_->SetFilter(QString());
  outline_->Place(view_.viewport()->geometry());
  outline_->Open(ReportView::tr("Outline"));
  // On the block, or else the section, that the caret is in.
  outline_->ResetCurrent(outlineRows_->RowHolding(view_.Caret().line));
}

// The list gives the keyboard back before the jump, so the user lands in the report ready to go
// on.
void JumpControl::ListChosen(ReportList* list, std::size_t line) {
  CloseList(list);
  JumpTo(line);
}

void JumpControl::CloseList(ReportList* list) {
  // The keyboard first, so that it goes straight back to the report: a list hidden with the
  // keyboard in it would hand it to the next control of the window for a moment.
  view_.setFocus(Qt::OtherFocusReason);
  list->hide();
  view_.viewport()->update();
}

bool JumpControl::CloseLists() {
  bool closed = false;
  for (ReportList* list : {references_, outline_}) {
    // Hidden lists are skipped, so that a plain click or Escape does not move the keyboard. The
    // result tells KeyPress whether Escape was used up here or should go on to the next link.
    if (list == nullptr || !list->isVisible()) continue;
    CloseList(list);
    closed = true;
  }
  return closed;
}

// Underlines the word under the mouse while Control is held, if it leads somewhere. It works from
// the last mouse point, so pressing or releasing Control without moving the mouse is enough to
// change it.
void JumpControl::UpdateHover(bool control) {
  std::optional<ReportView::Underline> hover;
  if (control && view_.viewport()->rect().contains(hoverPoint_) && view_.LineCount() > 0) {
    const Position place = view_.PositionAt(hoverPoint_);
    if (Leads(place)) {
      const auto [first, last] = view_.Selection().WordAt(place);
      hover = ReportView::Underline{place.line, first, last};
    }
  }
  // Set on every call, so the usual text cursor returns as soon as there is no word to follow.
  view_.viewport()->setCursor(hover ? Qt::PointingHandCursor : Qt::IBeamCursor);
  view_.SetUnderline(hover);
}

bool JumpControl::KeyPress(QKeyEvent* event) {
  // Escape in the report closes an open list before anything else.
  if (event->key() == Qt::Key_Escape && CloseLists()) return true;
  if (event->key() != Qt::Key_Control) return InputController::KeyPress(event);
  UpdateHover(true);
  return true;
}

// The release is passed on after the underline goes, while the press of Control ends here.
bool JumpControl::KeyRelease(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) UpdateHover(false);
  return InputController::KeyRelease(event);
}

bool JumpControl::MousePress(QMouseEvent* event) {
  // A click in the report closes an open list, and goes on to do what it does.
  CloseLists();
  // Where the word leads nowhere, a Control click falls through to the next link.
  if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier) &&
      FollowAt(view_.PositionAt(event->position().toPoint())))
    return true;
  return InputController::MousePress(event);
}

bool JumpControl::MouseMove(QMouseEvent* event) {
  // A move with a button held may be a drag, so it goes to the next link; moves without one end
  // here.
  if (event->buttons() != Qt::NoButton) return InputController::MouseMove(event);
  hoverPoint_ = event->position().toPoint();
  UpdateHover(event->modifiers().testFlag(Qt::ControlModifier));
  return true;
}

bool JumpControl::Leave() {
  // A point outside the viewport, so that pressing Control while the mouse is elsewhere underlines
  // nothing.
  hoverPoint_ = QPoint(-1, -1);
  if (view_.UnderlineShown().has_value()) UpdateHover(false);
  return InputController::Leave();
}

}  // namespace quillon
