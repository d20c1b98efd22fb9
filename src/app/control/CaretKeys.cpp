// SPDX-License-Identifier: MIT
#include "app/control/CaretKeys.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "app/control/ReportClipboard.h"
#include "app/view/ReportView.h"

namespace quillon {

// Turns caret keys into steps of the view's selection. A press is mapped to one Step, the
// selection makes the move, and the view is told through CaretMoved; publishing comes last, so
// that it finds the finished selection. With no lines SelectAll does nothing and KeyPress passes
// the key on.
void CaretKeys::SelectAll() {
  if (view_.LineCount() == 0) return;
  view_.Selection().SelectAll();
  view_.CaretMoved();
  view_.Clipboard().Publish();
}

bool CaretKeys::KeyPress(QKeyEvent* event) {
  if (view_.LineCount() == 0) return InputController::KeyPress(event);
  using Step = ReportSelection::Step;
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  Step step = Step::Left;
  switch (event->key()) {
    case Qt::Key_Left:
      step = Step::Left;
      break;
    case Qt::Key_Right:
      step = Step::Right;
      break;
    case Qt::Key_Up:
      step = Step::Up;
      break;
    case Qt::Key_Down:
      step = Step::Down;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The page scrolls and the caret goes with it, keeping its row in sight.
      const bool up = event->key() == Qt::Key_PageUp;
      step = up ? Step::PageUp : Step::PageDown;
      // The scroll bar stops at the ends of its range, so on the last page PgDn scrolls nothing
      // here, and Move below still gets its PageDown step.
      view_.verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                                  : QAbstractSlider::SliderPageStepAdd);
      break;
    }
    case Qt::Key_Home:
      // Ctrl makes a difference to Home and End alone; the other cases ignore it.
      step = control ? Step::ReportStart : Step::LineStart;
      break;
    case Qt::Key_End:
      step = control ? Step::ReportEnd : Step::LineEnd;
      break;
    default:
      return InputController::KeyPress(event);
  }
  const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
  view_.Selection().Move(step, static_cast<std::size_t>(view_.VisibleRows()), extend);
  view_.CaretMoved();
  if (extend) view_.Clipboard().Publish();
  event->accept();
  return true;
}

}  // namespace quillon
