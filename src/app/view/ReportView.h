// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/model/Navigator.h"
#include "app/model/ReportSearch.h"
#include "app/model/ReportSelection.h"
#include "cpu/LabelTable.h"
#include "report/Report.h"

class QAction;

namespace quillon {

class FindBar;
class OutlineModel;
class ReferencesModel;
class ReportList;

// The commands of the report view, each one QAction with its keys: the keys run it and the
// view's context menu offers it, in this order.
enum class ReportCommand {
  Copy,
  SelectAll,
  Find,
  FindNext,
  FindPrevious,
  GoTo,
  Follow,
  References,
  Outline,
  Back,
  Forward,
  NextSection,
  PreviousSection,
  Reload,
};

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
// to its line (with Ctrl held, the target under the mouse is underlined), Alt+Left goes back and
// Alt+Right forward again. Shift+F12 lists the lines that name an address, Ctrl+Shift+O the
// report's outline, and Alt+Down and Alt+Up go to the next and previous section. The line a jump
// lands on is marked for a moment; a listing line whose address other lines name shows how many,
// painted at its end and never part of the text.
//
// The caret and the selection are a ReportSelection, what the bar finds a ReportSearch, and the
// lines that go to and following lead to come from a Navigator; the view shows them and turns
// keys, the mouse and its commands into their changes.
class ReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Blank pixels between the view's left edge and the first character cell.
  static constexpr int kTextMargin = 2;

  using Position = ReportPosition;

  explicit ReportView(QWidget* parent = nullptr);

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

  // The command's action, to connect to or to offer elsewhere.
  QAction* Command(ReportCommand command) const;

  void SelectAll();
  bool HasSelection() const { return selection_.HasSelection(); }
  // The selected text, lines joined by "\n".
  QString SelectedText() const { return selection_.SelectedText(); }
  void CopySelection() const;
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
  QString LineTextAt(std::size_t line) const { return selection_.LineTextAt(line); }
  // Where the character cell at `place` lies on the screen, in sight or not, for a magnifier.
  QRect CharacterRect(Position place) const;
  // The place under `point` on the screen, if it is on the report.
  std::optional<Position> PositionAtScreen(QPoint point) const;
  void SetCaret(Position place, bool extend);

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
  // Lists the lines that name the address at `place` (see Navigator::AddressAt); false, showing
  // nothing, when there is none there.
  bool ShowReferences(Position place);
  void OpenOutline();
  // Back to where the caret was before the last jump; forward to where it was before Back.
  bool Back();
  bool Forward();
  // The caret to the start of the next or previous section.
  bool NextSection();
  bool PreviousSection();
  // The line that a jump landed on, while it is marked.
  std::optional<std::size_t> LandingLine() const;
  bool AutoScrolling() const { return autoScroll_.isActive(); }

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
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // One command: its menu text, its keys, where the keys work (Qt::WindowShortcut: anywhere in
  // the window, else in the view), what it does, and whether the menu offers it as possible now
  // (none: always). A separator goes before it in the menu when `group` is set.
  struct CommandDeclaration {
    ReportCommand command;
    const char* text;
    QList<QKeySequence> keys;
    Qt::ShortcutContext context;
    bool group;
    std::function<void(ReportView&)> run;
    std::function<bool(const ReportView&)> possible;
  };
  static std::vector<CommandDeclaration> Declarations();
  void MakeCommands();
  struct CommandEntry {
    ReportCommand command;
    QAction* action;
    std::function<bool(const ReportView&)> possible;
    bool group;
  };

  std::size_t LineCount() const { return selection_.LineCount(); }
  int VisibleRows() const;
  Position PositionAt(QPoint point) const;
  void EnsureVisible(Position place);
  void ShowLine(std::size_t line);
  void Select(Position from, Position to);
  void JumpTo(std::size_t line);
  // The caret to `place` with the line in sight and marked, as a jump lands.
  void Land(Position place);
  // F12: follows the jump target at the caret; an operand naming an address where no
  // instruction is listed lists its references instead; the bar says when there is neither.
  void FollowOrList();
  // The followable word under the mouse (as its last move left it) while Ctrl is held, for the
  // underline and the pointer.
  void UpdateHover(bool control);
  // The list's row was chosen: its line, as a jump.
  void ListChosen(ReportList* list, std::size_t line);
  void CloseList(ReportList* list);
  // The address whose references Shift+F12 at `place` lists, if one is there.
  std::optional<std::uint16_t> AddressAt(Position place) const;
  // The line that the jump target under `place` leads to, if one is there.
  std::optional<std::size_t> TargetAt(Position place) const;
  // The caret, the selection or the view moved: it is painted and told.
  void CaretMoved();
  void UpdateMetrics();
  void UpdateScrollBars();
  bool BarShown() const;
  // Whether the bar is open for finding.
  bool FindShown() const;
  // The rows from the view's top that the bar hides, none when it is closed.
  int BarRows() const;
  void OpenBar(bool find);
  void CloseBar();
  void BarEdited();
  void BarEntered(bool backwards);
  // The count of matches: "k of N" while a match is selected, else how many there are.
  void ShowCount();
  void ShowMatch(std::size_t index);
  void FindStep(bool backwards);
  void AutoScrollStep();
  void NotifyCaret() const;
  // Tells a screen reader that the lines from `first` to the end were appended, or are about to
  // go.
  void NotifyTextChange(std::size_t first, bool inserted);
  // A selection the user made becomes the X11 primary selection.
  void PublishSelection();

  const Report* report_ = nullptr;
  // What this view put in the primary selection, while the clipboard holds it.
  QPointer<QMimeData> primary_;
  ReportSelection selection_;
  ReportSearch search_;
  Navigator navigator_;
  std::vector<CommandEntry> commands_;
  std::size_t shownLines_ = 0;  // lines whose width is counted in widestLine_
  std::size_t widestLine_ = 0;  // in bytes, never fewer than characters
  qreal charWidth_ = 1;
  int lineHeight_ = 1;
  int ascent_ = 0;
  bool selecting_ = false;
  QPoint lastMouse_;
  QTimer autoScroll_;
  QElapsedTimer sinceDoubleClick_;
  QPoint doubleClickPoint_;

  // Made when first asked for, so that start-up does not pay for it.
  FindBar* bar_ = nullptr;
  Position searchOrigin_;
  ReportList* references_ = nullptr;
  ReferencesModel* referenceRows_ = nullptr;
  ReportList* outline_ = nullptr;
  OutlineModel* outlineRows_ = nullptr;

  std::size_t landing_ = 0;
  QTimer landingMark_;
  // The followable word under the mouse with Ctrl held: its line and columns [first, last).
  struct Hover {
    std::size_t line;
    std::size_t first;
    std::size_t last;
  };
  std::optional<Hover> hover_;
  QPoint hoverPoint_{-1, -1};  // where the mouse is over the view, without a button held
};

}  // namespace quillon
