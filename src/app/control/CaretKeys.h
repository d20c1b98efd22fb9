// SPDX-License-Identifier: MIT
#pragma once

#include "app/control/InputController.h"

namespace quillon {

class ReportView;

// The last link of the view's chain: the caret moves with the arrows, Home/End, PgUp/PgDn and
// Ctrl+Home/End, and Shift extends the selection, which becomes the primary selection.
class CaretKeys : public InputController {
 public:
  explicit CaretKeys(ReportView& view) : view_(view) {}

  // Ctrl+A: the whole report.
  void SelectAll();

  bool KeyPress(QKeyEvent* event) override;

 private:
  ReportView& view_;
};

}  // namespace quillon
