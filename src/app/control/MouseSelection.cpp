// SPDX-License-Identifier: MIT
#include "app/control/MouseSelection.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "app/control/ByteControl.h"
#include "app/control/ReportClipboard.h"
#include "app/view/ReportView.h"

namespace quillon {

// Turns the left button's presses, moves and releases into a caret and a selection in the report.
// A press places the caret and begins a drag, moves extend it, and a timer keeps scrolling and
// extending while the mouse is held outside the viewport. The move handler and the timer share
// lastMouse_, and selecting_ tells whether a drag is under way.
MouseSelection::MouseSelection(ReportView& view) : view_(view) {
  // In milliseconds, so at most 25 scroll steps a second.
  autoScroll_.setInterval(40);
  QObject::connect(&autoScroll_, &QTimer::timeout, &view_, [this] { AutoScrollStep(); });
}

void MouseSelection::Cleared() {
  // Otherwise a move with the button still held would go on extending a selection in the emptied
  // report.
  selecting_ = false;
  autoScroll_.stop();
}

bool MouseSelection::MousePress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return true;
  const QPoint point = event->position().toPoint();
  const ReportView::Position place = view_.PositionAt(point);
  // A third click soon after a double click, where it was, selects the whole line.
  if (sinceDoubleClick_.isValid() &&
      sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
      (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    // Used up here, so that the next press is not taken for a third click again.
    sinceDoubleClick_.invalidate();
    view_.Select(ReportView::Position{place.line, 0},
                 ReportView::Position{place.line, view_.Selection().LineLength(place.line)});
    // selecting_ is still false from the double click, so moving before the button is let go does
    // not shrink the line selection.
    view_.Clipboard().Publish();
    return true;
  }
  view_.SetCaret(place, event->modifiers().testFlag(Qt::ShiftModifier));
  view_.Selection().KeepColumn();
  selecting_ = true;
  lastMouse_ = point;
  return true;
}

bool MouseSelection::MouseDoubleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return true;
  const QPoint point = event->position().toPoint();
  const ReportView::Position place = view_.PositionAt(point);
  const auto [first, last] = view_.Selection().WordAt(place);
  view_.Select(ReportView::Position{place.line, first}, ReportView::Position{place.line, last});
  view_.Clipboard().Publish();
  // A move before the release then keeps the whole word, and the release does not publish it a
  // second time.
  selecting_ = false;
  sinceDoubleClick_.start();
  doubleClickPoint_ = point;
  return true;
}

bool MouseSelection::MouseMove(QMouseEvent* event) {
  // The button is checked as well, so that a drag whose release never arrived does not follow a
  // bare mouse.
  if (!selecting_ || !event->buttons().testFlag(Qt::LeftButton)) return true;
  lastMouse_ = event->position().toPoint();
  // Held past an edge, the view goes on scrolling that way until the mouse comes back or the
  // button is let go, so a selection can run beyond the lines in sight.
  if (view_.viewport()->rect().contains(lastMouse_)) {
    autoScroll_.stop();
  } else if (!autoScroll_.isActive()) {
    // Starting a running timer begins its interval anew, so a mouse moving steadily outside could
    // hold off the scrolling.
    autoScroll_.start();
  }
  view_.Selection().MoveCaret(view_.PositionAt(lastMouse_), true);
  view_.Selection().KeepColumn();
  view_.viewport()->update();
  return true;
}

void MouseSelection::AutoScrollStep() {
  const QRect inside = view_.viewport()->rect();
  QScrollBar* vertical = view_.verticalScrollBar();
  QScrollBar* horizontal = view_.horizontalScrollBar();
  const int lineHeight = view_.LineHeight();
  // The farther past the edge, the faster.
  if (lastMouse_.y() < inside.top())
    vertical->setValue(vertical->value() - 1 - (inside.top() - lastMouse_.y()) / lineHeight);
  if (lastMouse_.y() > inside.bottom())
    vertical->setValue(vertical->value() + 1 + (lastMouse_.y() - inside.bottom()) / lineHeight);
  if (lastMouse_.x() < inside.left())
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (lastMouse_.x() > inside.right())
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The mouse may not have moved, but after the scroll another position lies under the same point.
  view_.Selection().MoveCaret(view_.PositionAt(lastMouse_), true);
  view_.viewport()->update();
}

bool MouseSelection::MouseRelease(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return true;
  selecting_ = false;
  autoScroll_.stop();
  view_.NotifyCaret();
  view_.Bytes().CaretMoved();
  view_.Clipboard().Publish();
  return true;
}

bool MouseSelection::ContextMenu(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    const ReportView::Position place = view_.PositionAt(event->pos());
    const auto [from, to] = view_.Selection().Range();
    // A click inside the selection, its ends included, keeps it for the menu's commands.
    if (!view_.HasSelection() || place < from || place > to) {
      view_.SetCaret(place, false);
      view_.Selection().KeepColumn();
    }
  }
  return InputController::ContextMenu(event);
}

}  // namespace quillon
