// SPDX-License-Identifier: MIT
// What the window keeps and what it drops, through real events over the bundled examples: the
// selection across Clear, the caret under a right click, one list at a time, the way forward
// after a new jump, the find count across a load that adds nothing, and the accessible text's
// selection.
#include "app/control/JumpControl.h"
#include "window/WorkbenchFixture.h"

namespace quillon {
namespace {

// Clear buffer forgets the selection with the lines: Ctrl+C then copies nothing, and the
// clipboard keeps what was copied before.
TEST_F(WorkbenchTest, ClearForgetsTheSelectionAndCtrlCThenLeavesTheClipboard) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  ClickAt(carl, 17);
  Keys(Qt::Key_End, Qt::ShiftModifier);
  Keys(Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(QApplication::clipboard()->text(), "CARL ShowCounter");
  Click(*window_, "BtClear");
  EXPECT_FALSE(memo_->HasSelection());
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{0, 0}));
  memo_->setFocus();
  Keys(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "CARL ShowCounter");
  // Nor does a load bring the old selection back over the new lines.
  window_->LoadFile(Path("task/TICK.tsk"));
  EXPECT_FALSE(memo_->HasSelection());
  Keys(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "CARL ShowCounter");
}

// A right click outside the selection puts the caret where it was and drops the selection; one
// inside keeps both.
TEST_F(WorkbenchTest, RightClickOutsideTheSelectionMovesTheCaretThere) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  const auto rightClick = [&](std::size_t line, std::size_t column) {
    const QFontMetricsF metrics(memo_->font());
    const int row = static_cast<int>(line) - memo_->verticalScrollBar()->value();
    const int height = static_cast<int>(std::ceil(metrics.height()));
    const QPoint point(
        static_cast<int>(ReportView::kTextMargin +
                         (static_cast<qreal>(column) + 0.25) * metrics.horizontalAdvance(u'M')),
        row * height + height / 2);
    QTimer::singleShot(0, memo_, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QTest::mouseClick(memo_->viewport(), Qt::RightButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, memo_->viewport()->mapToGlobal(point));
    QApplication::sendEvent(memo_->viewport(), &event);
  };
  struct Case {
    std::size_t line;
    std::size_t column;
    bool keeps;
  };
  for (const Case& test : {
           Case{carl, 20, true},       // inside
           Case{carl, 5, false},       // before it on its line
           Case{carl + 1, 20, false},  // on the next line
           Case{carl - 1, 3, false},
       }) {
    ClickAt(carl, 17);
    Keys(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(memo_->SelectedText(), "CARL ShowCounter");
    rightClick(test.line, test.column);
    if (test.keeps) {
      EXPECT_EQ(memo_->SelectedText(), "CARL ShowCounter");
      EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 33}));
    } else {
      EXPECT_FALSE(memo_->HasSelection()) << test.line << ":" << test.column;
      EXPECT_EQ(memo_->Caret(), (ReportView::Position{test.line, test.column}));
    }
  }
}

// One list at a time: the outline closes the references, the references close the outline.
TEST_F(WorkbenchTest, OpeningOneListClosesTheOther) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  ClickAt(carl, 24);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  auto* references = Find<QWidget>(*memo_, "References");
  ASSERT_TRUE(references->isVisible());
  Keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  auto* outline = Find<QWidget>(*memo_, "Outline");
  EXPECT_TRUE(outline->isVisible());
  EXPECT_FALSE(references->isVisible());
  // Shift+F12 from the outline's field reaches the view only through a command; the window's
  // keys open the references again over the outline.
  memo_->Jumps().ShowReferences(ReportView::Position{carl, 24});
  EXPECT_TRUE(references->isVisible());
  EXPECT_FALSE(outline->isVisible());
}

// Alt+Right goes forward only as long as no new jump was made since Back.
TEST_F(WorkbenchTest, ANewJumpAfterBackDropsTheWayForward) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  ClickAt(carl, 24, Qt::ControlModifier);
  const std::size_t showCounter = memo_->Caret().line;
  Keys(Qt::Key_Left, Qt::AltModifier);
  ASSERT_EQ(memo_->Caret().line, carl);
  // A go to from here: the place Back left is no way forward any more.
  Keys(Qt::Key_G, Qt::ControlModifier);
  QTest::keyClicks(window_->focusWidget(), QStringLiteral(":5"));
  Keys(Qt::Key_Return);
  ASSERT_EQ(memo_->Caret().line, 4u);
  Keys(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, 4u);
  EXPECT_NE(memo_->Caret().line, showCounter);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, carl);
}

// A load that adds no line (a file of no descriptor's kind) leaves the selected match and the
// bar's "k of N" as they were.
TEST_F(WorkbenchTest, FindCountStaysOnTheSelectedMatchAfterALoadThatAddsNoLine) {
  Keys(Qt::Key_F, Qt::ControlModifier);
  auto* text = Find<QLineEdit>(*memo_, "ReportBarText");
  auto* status = Find<QLabel>(*memo_, "ReportBarStatus");
  QTest::keyClicks(text, QStringLiteral("appflags"));
  QTest::keyClick(text, Qt::Key_Return);
  ASSERT_EQ(status->text(), "2 of 5");
  const ReportView::Position caret = memo_->Caret();
  const std::size_t lines = Lines(*window_);
  window_->LoadFile(Path("notes.txt"));
  ASSERT_EQ(Lines(*window_), lines);
  EXPECT_EQ(status->text(), "2 of 5");
  EXPECT_EQ(memo_->Caret(), caret);
  EXPECT_EQ(memo_->SelectedText(), "AppFlags");
}

// The accessible text's "select this range" selects exactly the range, from its start, wherever
// the caret was.
TEST_F(WorkbenchTest, AccessibleSetSelectionSelectsTheRangeFromItsStart) {
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo_)->textInterface();
  ASSERT_NE(text, nullptr);
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  const int start = static_cast<int>(memo_->Selection().OffsetOf(ReportView::Position{carl, 22}));
  for (const ReportView::Position caret :
       {ReportView::Position{3, 2}, ReportView::Position{carl + 5, 1}}) {
    memo_->SetCaret(caret, false);
    text->setSelection(0, start, start + 11);
    EXPECT_EQ(memo_->SelectedText(), "ShowCounter");
    EXPECT_EQ(memo_->Anchor(), (ReportView::Position{carl, 22}));
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 33}));
    int from = -1;
    int to = -1;
    text->selection(0, &from, &to);
    EXPECT_EQ(from, start);
    EXPECT_EQ(to, start + 11);
  }
}

}  // namespace
}  // namespace quillon
