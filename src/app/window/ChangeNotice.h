// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;

namespace quillon {

// The slim notice that a file of the report has changed on disk, with a button that reloads (as
// F5 does), or of what a reload found changed; and a button that closes it (as Escape in the
// report does). It lies in the report view's
// foot, where the lines make room for it, so it covers none of them and the window's layout stays
// as it is; it takes no keyboard focus, the keys stay in the report. A screen reader is told it as
// an alert.
class ChangeNotice : public QFrame {
  Q_OBJECT

 public:
  explicit ChangeNotice(QWidget* parent = nullptr);

  // Shows that `path` has changed.
  void Tell(const QString& path);
  // Shows what a reload found changed, `text`, without the button; a screen reader is told it.
  void TellChanges(const QString& text);

 signals:
  void ReloadClicked();

 private:
  // Shows `text`, with `tip` as its tooltip.
  void Show(const QString& text, const QString& tip);

  QLabel* text_;
  QPushButton* reload_;
  QToolButton* close_;
};

}  // namespace quillon
