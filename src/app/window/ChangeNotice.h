// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QString>

class QAbstractScrollArea;
class QLabel;
class QPushButton;

namespace quillon {

// The slim notice over the foot of the report view that a file of the report has changed on
// disk, with a button that reloads (as F5 does). It lies over the view, so the window's layout
// stays as it is, and it takes no keyboard focus: the keys stay in the report.
class ChangeNotice : public QFrame {
  Q_OBJECT

 public:
  explicit ChangeNotice(QAbstractScrollArea* view);

  // Shows that `path` has changed.
  void Tell(const QString& path);
  // Shows what a reload found changed, `text`, without the button; a screen reader is told it.
  void TellChanges(const QString& text);

 signals:
  void ReloadClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QAbstractScrollArea* view_;
  QLabel* text_;
  QPushButton* reload_;
};

}  // namespace quillon
