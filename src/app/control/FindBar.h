// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QRect>
#include <QString>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace quillon {

// The bar that finds text and goes to a place: a caption, a field, "Match case" while finding and
// a status, in one row, or in two where the area is narrow. It floats over the top right corner of
// the area it is given, so the window's layout does not change; it knows nothing of the report and
// tells what the user does through its signals.
class FindBar : public QFrame {
  Q_OBJECT

 public:
  enum class Mode { Find, GoTo };

  explicit FindBar(QWidget* parent);

  // Shows the bar in `mode` with `text` in the field, all of it selected, and the keyboard there.
  void Open(Mode mode, const QString& text, bool matchCase);
  Mode CurrentMode() const { return mode_; }
  // Whether the bar is open for finding.
  bool Finding() const { return isVisible() && mode_ == Mode::Find; }
  QString Text() const;
  bool MatchCase() const;
  // Whether the field's text is a byte sequence to find.
  bool Bytes() const;
  void SetStatus(const QString& text);
  // The bar lies at the top right of `area`, in its parent's coordinates, and keeps there as its
  // status changes.
  void Place(const QRect& area);
  // Hidden with the keyboard in it, the bar hands the keyboard to the view it lies over, never to
  // the next control of the window.
  void setVisible(bool visible) override;

 signals:
  // The field's text or "Match case" was changed by the user.
  void Edited();
  // Enter or F3 in the bar, with Shift backwards; F3 only while finding.
  void Entered(bool backwards);
  // Escape in the bar.
  void CloseRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Reposition();
  // "Match case" and the status to the end of `row`: the field's, or the one under it.
  void Arrange(QHBoxLayout* row);

  QLabel* caption_;
  QLineEdit* text_;
  QCheckBox* matchCase_;
  QCheckBox* bytes_;
  QLabel* status_;
  QHBoxLayout* first_;
  QHBoxLayout* second_;
  Mode mode_ = Mode::Find;
  QRect area_;
};

}  // namespace quillon
