// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>

#include "app/control/InputController.h"

namespace quillon {

class ReportView;

// The mouse selects: a click puts the caret (Shift+click extends the selection), dragging selects
// (the view scrolls on while the button is held past an edge), a double click selects a word and a
// triple click a line. A right click outside the selection puts the caret where it was, so that
// the context menu's commands act on what was clicked. What the mouse selects becomes the primary
// selection.
class MouseSelection : public InputController {
 public:
  explicit MouseSelection(ReportView& view);

  bool AutoScrolling() const { return autoScroll_.isActive(); }
  // The report was emptied: a drag under way ends.
  void Cleared();

  bool MousePress(QMouseEvent* event) override;
  bool MouseDoubleClick(QMouseEvent* event) override;
  bool MouseMove(QMouseEvent* event) override;
  bool MouseRelease(QMouseEvent* event) override;
  bool ContextMenu(QContextMenuEvent* event) override;

 private:
  void AutoScrollStep();

  ReportView& view_;
  bool selecting_ = false;
  QPoint lastMouse_;
  QTimer autoScroll_;
  QElapsedTimer sinceDoubleClick_;
  QPoint doubleClickPoint_;
};

}  // namespace quillon
