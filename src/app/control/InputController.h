// SPDX-License-Identifier: MIT
#pragma once

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;

namespace quillon {

// One link of the report view's chain of input controllers. The view hands each key, mouse and
// context menu event to the first link; a link that takes the event returns true, and one that
// leaves it passes it on to the next. An event no link takes goes to the view's own default
// handling (for keys: Qt's scrolling).
class InputController {
 public:
  virtual ~InputController() = default;

  void SetNext(InputController* next) { next_ = next; }

  virtual bool KeyPress(QKeyEvent* event) { return next_ != nullptr && next_->KeyPress(event); }
  virtual bool KeyRelease(QKeyEvent* event) { return next_ != nullptr && next_->KeyRelease(event); }
  virtual bool MousePress(QMouseEvent* event) {
    return next_ != nullptr && next_->MousePress(event);
  }
  virtual bool MouseDoubleClick(QMouseEvent* event) {
    return next_ != nullptr && next_->MouseDoubleClick(event);
  }
  virtual bool MouseMove(QMouseEvent* event) { return next_ != nullptr && next_->MouseMove(event); }
  virtual bool MouseRelease(QMouseEvent* event) {
    return next_ != nullptr && next_->MouseRelease(event);
  }
  // The mouse left the view.
  virtual bool Leave() { return next_ != nullptr && next_->Leave(); }
  virtual bool ContextMenu(QContextMenuEvent* event) {
    return next_ != nullptr && next_->ContextMenu(event);
  }

 private:
  InputController* next_ = nullptr;
};

}  // namespace quillon
