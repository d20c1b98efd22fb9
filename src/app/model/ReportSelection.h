// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "report/Report.h"

namespace quillon {

// Whether `c` belongs to a word, as double clicks and reading by words take it.
bool IsWordCharacter(QChar c);

// A place between two characters of the report: before `column` of `line`. Columns count the
// line's text (see LineText) in UTF-16 units.
struct ReportPosition {
  std::size_t line = 0;
  std::size_t column = 0;
  auto operator<=>(const ReportPosition&) const = default;
};

// The caret and the selection in a report: where the caret is, where the selection began (the
// anchor), the column that Up and Down keep to, and the report's text as the caret and the
// accessible text interface see it. It knows nothing of painting or of keys; the view moves it
// and shows it.
class ReportSelection {
 public:
  using Position = ReportPosition;

  // The ways the caret steps, as the keys move it.
  enum class Step {
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    LineStart,
    LineEnd,
    ReportStart,
    ReportEnd
  };

  // The report must outlive the selection.
  void SetReport(const Report* report) { report_ = report; }
  // Back to the report's start, after it was emptied.
  void Reset();

  std::size_t LineCount() const { return report_ ? report_->LineCount() : 0; }
  // Characters in `line`, which must exist.
  std::size_t LineLength(std::size_t line) const;
  QString LineTextAt(std::size_t line) const;
  Position Clamped(Position place) const;
  // The word (letters, digits, "_") around `place`, as the columns [first, last); an empty run
  // at `place` when there is none.
  std::pair<std::size_t, std::size_t> WordAt(Position place) const;

  Position Caret() const { return caret_; }
  Position Anchor() const { return anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  // The selection's two ends in report order.
  std::pair<Position, Position> Range() const { return std::minmax(anchor_, caret_); }

  // Puts the caret at `place`, clamped; with `extend` the anchor stays, else it comes along.
  // The goal column stays.
  void MoveCaret(Position place, bool extend);
  // Selects from `from` to the caret at `to`; the goal column becomes the caret's.
  void Select(Position from, Position to);
  void SelectAll();
  // Moves the caret a step, `rows` lines a page, extending the selection or not. Up, Down and
  // the page steps keep to the goal column; the other steps make the caret's column the goal.
  void Move(Step step, std::size_t rows, bool extend);
  // The caret's column becomes the one that Up and Down keep to.
  void KeepColumn() { goalColumn_ = caret_.column; }

  // The text between two places, as UTF-8, lines joined by "\n".
  QByteArray TextBetween(Position from, Position to) const;
  QString SelectedText() const { return QString::fromUtf8(TextBetween(anchor_, caret_)); }

  // The report's text as one run of characters, lines separated by one "\n".
  std::uint64_t CharacterCount() const;
  std::uint64_t OffsetOf(Position place) const;
  Position PositionOfOffset(std::uint64_t offset) const;

 private:
  const Report* report_ = nullptr;
  Position anchor_;
  Position caret_;
  std::size_t goalColumn_ = 0;
  mutable std::vector<std::uint64_t> lineStarts_;  // offsets of the lines counted so far
};

}  // namespace quillon
