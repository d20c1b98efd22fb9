// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/LineMarks.h"
#include "app/model/ReportSelection.h"
#include "cpu/LabelTable.h"
#include "report/Report.h"

class QLabel;

namespace quillon {

class ByteControl;
class CaretKeys;
class ChangeControl;
class FindingControl;
class CommandKeys;
class FindFlow;
class InputController;
class JumpControl;
class MapControl;
class MouseSelection;
class ReportClipboard;
class ReportMap;
class ReportSearch;

// The window's report view. It paints only the lines in sight, straight from the core's Report,
// so a report of a million lines costs the view nothing but its widest line; the lines are never
// copied into Qt. Each character of a line's text (see LineText) is one cell of the fixed-pitch
// font; control characters show as blanks so that the columns stay in line.
//
// The view paints and scrolls; every key, click and command goes down its chain of input
// controllers (src/app/control): the jumps (Ctrl+click, F12, go to, references, outline, Back and
// Forward, sections), the mouse selection, the commands' keys and context menu, the find flow
// between the bar and the search, and the caret keys. Besides the text it paints the caret and
// the selection, the matches of an open find bar, the line a jump landed on for a moment, the
// target that Ctrl+click would follow, and the marks that its mark sources give each line (see
// LineMarks); none of them is ever part of the text.
class ReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Blank pixels between the view's left edge and the first character cell.
  static constexpr int kTextMargin = 2;

  using Position = ReportPosition;

  explicit ReportView(QWidget* parent = nullptr);
  ~ReportView() override;

  // The report to show; it must outlive the view.
  void SetReport(const Report* report);
  // Where go to, following a jump, the references and the outline look up lines and labels; both
  // must outlive the view.
  void SetMap(const ReportMap* map, const LabelTable* labels);
  // Shows the lines appended since the last call, bringing the first of them to the top with the
  // caret on it.
  void LinesAppended();
  // Before the report is emptied: the primary selection takes its text out of it, so that a
  // middle click pastes what was selected and not what comes to lie there.
  void ReportClearing();
  // Forgets every line, the selection and the history after the report was emptied.
  void ReportCleared();

  // The controllers, for the window and for each other.
  CommandKeys& Commands() const { return *commands_; }
  CaretKeys& Keys() const { return *keys_; }
  FindFlow& Find() const { return *find_; }
  JumpControl& Jumps() const { return *jumps_; }
  ChangeControl& Changes() const { return *changes_; }
  FindingControl& Findings() const { return *findings_; }
  ByteControl& Bytes() const { return *bytes_; }
  MapControl& MemoryMap() const { return *memoryMap_; }
  ReportClipboard& Clipboard() const { return *clipboard_; }

  // Paints `source`'s marks on every line from now on; it must outlive the view.
  void AddMarks(const LineMarkSource* source);
  // A mark source's marks changed: the lines in sight are painted anew.
  void MarksChanged();
  // The marks of every source on `line`, as the view paints them, in `marks` made empty first.
  void MarksOf(std::size_t line, LineMarks& marks) const;

  bool HasSelection() const { return selection_.HasSelection(); }
  // The selected text, lines joined by "\n".
  QString SelectedText() const { return selection_.SelectedText(); }
  Position Caret() const { return selection_.Caret(); }
  // Where the selection began: the caret's other end.
  Position Anchor() const { return selection_.Anchor(); }
  // The text between two places, as UTF-8, lines joined by "\n".
  QByteArray TextBetween(Position from, Position to) const {
    return selection_.TextBetween(from, to);
  }
  // The caret, the selection and the report's text as one run of characters, for the
  // accessible text interface.
  const ReportSelection& Selection() const { return selection_; }
  // The caret and the selection for the controllers to move; CaretMoved shows what they did.
  ReportSelection& Selection() { return selection_; }
  QString LineTextAt(std::size_t line) const { return selection_.LineTextAt(line); }
  std::size_t LineCount() const { return selection_.LineCount(); }
  const Report* ShownReport() const { return report_; }
  // Where the character cell at `place` lies on the screen, in sight or not, for a magnifier.
  QRect CharacterRect(Position place) const;
  // The place under `point` on the screen, if it is on the report.
  std::optional<Position> PositionAtScreen(QPoint point) const;
  // The place nearest `point` in the viewport's coordinates; the start in an empty report.
  Position PositionAt(QPoint point) const;
  // The caret to `place`, with the selection from the anchor when `extend`, in sight and told.
  void SetCaret(Position place, bool extend);
  // Selects from `from` to the caret at `to`, in sight and told.
  void Select(Position from, Position to);
  // The caret, the selection or the view moved: the caret comes into sight, is painted and told.
  void CaretMoved();
  // Tells a screen reader where the caret and the selection are.
  void NotifyCaret() const;

  // Whole rows the viewport shows, at least one.
  int VisibleRows() const;
  // The height of a row in pixels.
  int LineHeight() const { return lineHeight_; }
  // Scrolls as little as brings `place` into sight, below the rows the find bar covers.
  void EnsureVisible(Position place);
  // Scrolls `line` to a third of the way down, with its surroundings in sight.
  void ShowLine(std::size_t line);
  // Marks `line` for a moment, as the line a jump landed on.
  void MarkLanding(std::size_t line);
  // The line that a jump landed on, while it is marked.
  std::optional<std::size_t> LandingLine() const;
  // The cells [first, last) of `line` underlined as the target Ctrl+click follows; none: no
  // underline. Painted anew when it changed.
  struct Underline {
    std::size_t line;
    std::size_t first;
    std::size_t last;
    bool operator==(const Underline&) const = default;
  };
  void SetUnderline(std::optional<Underline> underline);
  const std::optional<Underline>& UnderlineShown() const { return underline_; }
  bool AutoScrolling() const;
  // A small note by the caret, told to a screen reader: why a command found nothing to act on.
  // It goes with the next key or click, or after a few seconds.
  void ShowNote(const QString& text);
  // The note while it shows, else the empty text.
  QString NoteShown() const;
  // The quiet status line at the view's foot: it takes its own room under the lines from the
  // first call on, so that no line is hidden under it.
  void ShowStatus(const QString& text);
  QString StatusShown() const;

  // Shows `widget` in a strip under the lines, inside the view, for notices: while one of the
  // strip's widgets shows, the lines make room for it, so it covers none of them and the last
  // stays in reach. The view takes `widget`.
  void AddToFoot(QWidget* widget);

  // Where the caret is, for an input method and for the menu key's menu.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  // Escape in the report, with no list or bar open for it to close.
  void Escaped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void UpdateMetrics();
  void UpdateScrollBars();
  // The foot's room follows what it shows; it lies under the viewport.
  void UpdateFoot();
  void PlaceFoot();
  // Tells a screen reader that the lines from `first` to the end were appended, or are about to
  // go.
  void NotifyTextChange(std::size_t first, bool inserted);

  const Report* report_ = nullptr;
  ReportSelection selection_;
  std::size_t shownLines_ = 0;  // lines whose width is counted in widestLine_
  std::size_t widestLine_ = 0;  // in bytes, never fewer than characters
  qreal charWidth_ = 1;
  int lineHeight_ = 1;
  int ascent_ = 0;
  std::size_t landing_ = 0;
  QTimer landingMark_;
  std::optional<Underline> underline_;
  std::vector<const LineMarkSource*> markSources_;
  // Made when first asked for.
  QWidget* foot_ = nullptr;
  int footHeight_ = 0;
  // Made when first shown.
  QLabel* note_ = nullptr;
  // The status line at the view's foot, under the lines, once it is asked for.
  QLabel* status_ = nullptr;
  QTimer noteTimer_;

  std::unique_ptr<ReportClipboard> clipboard_;
  std::unique_ptr<JumpControl> jumps_;
  std::unique_ptr<MouseSelection> mouse_;
  std::unique_ptr<CommandKeys> commands_;
  std::unique_ptr<FindFlow> find_;
  std::unique_ptr<CaretKeys> keys_;
  std::unique_ptr<ChangeControl> changes_;
  std::unique_ptr<FindingControl> findings_;
  std::unique_ptr<ByteControl> bytes_;
  std::unique_ptr<MapControl> memoryMap_;
  // The first link of the chain.
  InputController* input_ = nullptr;
};

}  // namespace quillon
