// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>

#include "report/Report.h"

namespace quillon {

// The window's report view. It paints only the lines in sight, straight from the core's Report,
// so a report of a million lines costs the view nothing but its widest line; the lines are never
// copied into Qt. Each byte is one character cell of the fixed-pitch font, decoded as Latin-1 for
// display only: control characters show as blanks so that the columns stay in line. The user can
// select across lines with the mouse, copy (Ctrl+C), select all (Ctrl+A) and scroll with both
// scroll bars and the keyboard.
class ReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Blank pixels between the view's left edge and the first character cell.
  static constexpr int kTextMargin = 2;

  explicit ReportView(QWidget* parent = nullptr);

  // The report to show; it must outlive the view.
  void SetReport(const Report* report);
  // Shows the lines appended since the last call, bringing the first of them to the top.
  void LinesAppended();
  // Forgets every line and the selection after the report was emptied.
  void ReportCleared();

  void SelectAll();
  // The selected text as the report holds it, decoded as Latin-1, lines joined by "\n".
  QString SelectedText() const;
  void CopySelection() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A place between two characters: before `column` of `line`. Columns past a line's end stand
  // for its end.
  struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    auto operator<=>(const Position&) const = default;
  };

  std::size_t LineCount() const { return report_ ? report_->LineCount() : 0; }
  std::size_t LineLength(std::size_t line) const { return report_->Line(line).size(); }
  int VisibleRows() const;
  Position PositionAt(QPoint point) const;
  bool HasSelection() const { return anchor_ != cursor_; }
  void UpdateMetrics();
  void UpdateScrollBars();

  const Report* report_ = nullptr;
  std::size_t shownLines_ = 0;  // lines whose width is counted in widestLine_
  std::size_t widestLine_ = 0;  // in characters
  qreal charWidth_ = 1;
  int lineHeight_ = 1;
  int ascent_ = 0;
  Position anchor_;
  Position cursor_;
  bool selecting_ = false;
};

}  // namespace quillon
