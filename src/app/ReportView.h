// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "app/ReportText.h"
#include "cpu/LabelTable.h"
#include "report/Report.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace quillon {

class ListingIndex;

// The window's report view. It paints only the lines in sight, straight from the core's Report,
// so a report of a million lines costs the view nothing but its widest line; the lines are never
// copied into Qt. Each character of a line's text (see LineText) is one cell of the fixed-pitch
// font; control characters show as blanks so that the columns stay in line.
//
// A caret moves with the arrows, Home/End, PgUp/PgDn and Ctrl+Home/End, and Shift extends the
// selection; the mouse selects by dragging (the view scrolls on while the button is held past an
// edge), a double click selects a word, a triple click a line. Ctrl+C copies, Ctrl+A selects all.
// A bar over the view's top right corner finds text (Ctrl+F, F3, Shift+F3) and goes to an
// address, a label or a line (Ctrl+G); Ctrl+click or F12 on a jump target in a listing line goes
// to its line, and Alt+Left goes back.
class ReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Blank pixels between the view's left edge and the first character cell.
  static constexpr int kTextMargin = 2;

  // A place between two characters: before `column` of `line`.
  struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    auto operator<=>(const Position&) const = default;
  };

  explicit ReportView(QWidget* parent = nullptr);

  // The report to show; it must outlive the view.
  void SetReport(const Report* report);
  // Where go to and following a jump look up listing lines and labels; both must outlive the view.
  void SetListing(const ListingIndex* listing, const LabelTable* labels);
  // Shows the lines appended since the last call, bringing the first of them to the top with the
  // caret on it.
  void LinesAppended();
  // Forgets every line, the selection and the history after the report was emptied.
  void ReportCleared();

  void SelectAll();
  bool HasSelection() const { return anchor_ != cursor_; }
  // The selected text, lines joined by "\n".
  QString SelectedText() const;
  void CopySelection() const;
  Position Caret() const { return cursor_; }
  // Where the selection began: the caret's other end.
  Position Anchor() const { return anchor_; }
  // The text between two places, as UTF-8, lines joined by "\n".
  QByteArray TextBetween(Position from, Position to) const;

  // The bar: Ctrl+F and Ctrl+G open it.
  void OpenFind();
  void OpenGoTo();
  // Selects the next or previous match of the find text, wrapping around at the report's ends.
  void FindNext();
  void FindPrevious();
  // Goes to what `text` names, as the Go to bar does; false, moving nothing, when it names no line.
  bool GoTo(const QString& text);
  // Follows the jump target or address under `place` in a listing line; false when none is there.
  bool FollowAt(Position place);
  // Back to where the caret was before the last go to or followed jump.
  bool Back();
  bool AutoScrolling() const { return autoScroll_.isActive(); }

  // For the accessible text interface: the report's text as one run of characters, lines
  // separated by one "\n".
  std::uint64_t CharacterCount() const;
  std::uint64_t OffsetOf(Position place) const;
  Position PositionOfOffset(std::uint64_t offset) const;
  QString LineTextAt(std::size_t line) const;
  void SetCaret(Position place, bool extend);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class BarMode { Find, GoTo };

  std::size_t LineCount() const { return report_ ? report_->LineCount() : 0; }
  std::size_t LineLength(std::size_t line) const;
  int VisibleRows() const;
  Position PositionAt(QPoint point) const;
  Position Clamped(Position place) const;
  // The word (letters, digits, "_") around `place`, as the columns [first, last).
  std::pair<std::size_t, std::size_t> WordAt(Position place) const;
  void EnsureVisible(Position place);
  void ShowLine(std::size_t line);
  void Select(Position from, Position to);
  void JumpTo(std::size_t line);
  std::optional<std::size_t> LineOfAddress(std::uint16_t address) const;
  void UpdateMetrics();
  void UpdateScrollBars();
  bool BarShown() const;
  // Whether the bar is open for finding.
  bool FindShown() const;
  // The rows from the view's top that the bar hides, none when it is closed.
  int BarRows() const;
  void MakeBar();
  void PlaceBar();
  void OpenBar(BarMode mode);
  void CloseBar();
  void BarEdited();
  void BarEntered(bool backwards);
  void SetStatus(const QString& text);
  // The count of matches: "k of N" while a match is selected, else how many there are.
  void ShowCount();
  // Finds the matches anew when the text, the case or the report has changed since.
  void RefreshMatches();
  void ShowMatch(std::size_t index);
  void FindStep(bool backwards);
  void AutoScrollStep();
  void NotifyCaret() const;

  const Report* report_ = nullptr;
  const ListingIndex* listing_ = nullptr;
  const LabelTable* labels_ = nullptr;
  std::size_t shownLines_ = 0;  // lines whose width is counted in widestLine_
  std::size_t widestLine_ = 0;  // in bytes, never fewer than characters
  qreal charWidth_ = 1;
  int lineHeight_ = 1;
  int ascent_ = 0;
  Position anchor_;
  Position cursor_;
  std::size_t goalColumn_ = 0;  // the column that Up and Down keep to
  bool selecting_ = false;
  QPoint lastMouse_;
  QTimer autoScroll_;
  QElapsedTimer sinceDoubleClick_;
  QPoint doubleClickPoint_;
  std::deque<Position> history_;

  QFrame* bar_ = nullptr;
  QLabel* barCaption_ = nullptr;
  QLineEdit* barText_ = nullptr;
  QCheckBox* barCase_ = nullptr;
  QLabel* barStatus_ = nullptr;
  BarMode barMode_ = BarMode::Find;

  QString findText_;
  bool findCase_ = false;
  std::vector<Match> matches_;
  bool matchesStale_ = true;
  Position searchOrigin_;

  mutable std::vector<std::uint64_t> lineStarts_;  // offsets of the lines counted so far
};

}  // namespace quillon
