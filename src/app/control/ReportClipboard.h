// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

class QMimeData;

namespace quillon {

class ReportView;

// The view's selection on the clipboard: Ctrl+C copies it, and a selection the user made becomes
// the X11 primary selection, whose text is made only when another program asks for it.
class ReportClipboard {
 public:
  explicit ReportClipboard(ReportView& view) : view_(view) {}

  // The selected text to the clipboard, held once as UTF-8; nothing without a selection.
  void Copy() const;
  // The selection, if there is one, becomes the primary selection.
  void Publish();
  // Before the report is emptied: the primary selection takes its text out of it, so that a
  // middle click pastes what was selected and not what comes to lie there.
  void Keep();

 private:
  ReportView& view_;
  // What this view put in the primary selection, while the clipboard holds it.
  QPointer<QMimeData> primary_;
};

}  // namespace quillon
