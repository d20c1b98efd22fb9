// SPDX-License-Identifier: MIT
// The watch's address space in the window: references per state and per load, F12 from COMMON
// into the STATE area, the reason F12 gives for a jump beyond its block, and the control flow's
// dimmed lines and finding marks, by real keys and clicks and by what the view paints.
#include <string>
#include <vector>

#include "FileBytes.h"
#include "WorkbenchFixture.h"
#include "app/model/LineMarks.h"

namespace quillon {
namespace {

// The examples, then the wristapp overlay/W.app: COMMON at 0200H jumps into the STATE area at
// 1402H, where both states have an instruction, leaving the three instructions after it that no
// path reaches; STATE 00 returns at 1402H, with NOPs after it up to 1421H; STATE 01's JRS at 1402H
// goes to 1421H, past its own end.
class OverlaysTest : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    ASSERT_TRUE(QDir(directory_.path()).mkpath(QStringLiteral("overlay")));
    WriteFile(Path("overlay/W.app"), "[WristApp]\r\nPAR=W.PAR\r\nCODE=W.COD\r\n");
    WriteFile(Path("overlay/W.PAR"), testing::ParameterBlock(0x1400, 0x0200));
    const std::string common = "\xF3" + testing::Word(0x1402 - 0x0200 - 2) + "\xF8\x80\xF8";
    const std::string state0 = "\x80\x80\xF8" + std::string(0x1F, '\xFF');
    const std::string state1 = "\x80\x80\xF1\x1E";
    WriteFile(Path("overlay/W.COD"), testing::WristAppCode(common, {state0, state1}));
    window_->LoadFile(Path("overlay/W.app"));
    const std::size_t start =
        LineOf("-- STATE 01 code block -----------------------------------------");
    jrl_ = LineOf(" 200 F3 00 12    JRL  1402H");
    stateZero_ = LineOf("1402 F8          RET  ");
    stateOne_ = LineOf("1402 F1 1E       JRS  1421H");
    ASSERT_GT(stateOne_, start);
  }

  LineMarks MarksOf(std::size_t line) const {
    LineMarks marks;
    memo_->MarksOf(line, marks);
    return marks;
  }

  // Whether the row of `line` shows any pixel of the report's text colour in its text's cells.
  bool TextColourIn(std::size_t line) {
    memo_->verticalScrollBar()->setValue(static_cast<int>(jrl_) - 2);
    const QImage image = memo_->viewport()->grab().toImage();
    const QFontMetricsF metrics(memo_->font());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    const int height = static_cast<int>(std::ceil(metrics.height()));
    const int row = static_cast<int>(line) - memo_->verticalScrollBar()->value();
    const QColor text = memo_->palette().color(QPalette::Text);
    const qreal scale = image.devicePixelRatio();
    const auto columns = static_cast<int>(Line(*window_, line).size());
    for (int y = row * height; y < (row + 1) * height; ++y)
      for (int x = ReportView::kTextMargin; x < ReportView::kTextMargin + columns * width; ++x)
        if (image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)) == text)
          return true;
    return false;
  }

  std::size_t jrl_ = 0, stateZero_ = 0, stateOne_ = 0;
};

// STATE 01's RET at 1411H is named by no line, though STATE 00's jump names 1411H: each state's
// jump names its own code. The same build loaded twice counts and lists each load's own callers.
TEST_F(OverlaysTest, ReferencesArePerStateAndPerLoad) {
  const std::size_t stateOneReturn = LineOf("1411 F8          RET  ", true);
  const std::size_t stateZeroTarget = LineOf("1411 32 03       CP   A, #03H", true);
  EXPECT_EQ(MarksOf(stateOneReturn).references, 0u);
  EXPECT_EQ(MarksOf(stateZeroTarget).references, 1u);

  window_->LoadFile(Path("wristapp/WATCH.app"));
  const std::size_t first = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]", true);
  const std::size_t again = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  ASSERT_LT(first, again);
  for (const std::size_t line : {first, again}) {
    EXPECT_EQ(MarksOf(line).references, 3u);
    EXPECT_FALSE(MarksOf(line).referencesMaybe);
  }
  // Shift+F12 in the second load lists the second load's lines, and opens on the first of them.
  ClickAt(again, 3);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(Find<QLabel>(*memo_, "ReferencesTitle")->text(), "References to ShowCounter: 3");
  const std::vector<std::vector<std::string>> rows = Rows(*memo_, "References");
  ASSERT_EQ(rows.size(), 3u);
  for (const std::vector<std::string>& row : rows)
    EXPECT_NE(row.back().find("(WATCH.app #4)"), std::string::npos) << row.back();
  Keys(Qt::Key_Return);
  EXPECT_GT(memo_->Caret().line,
            LineOf("-- COMMON code block -------------------------------------------"));
  EXPECT_GT(memo_->Caret().line, first);
}

// COMMON's jump into the STATE area names whichever state is loaded: each state's instruction
// there counts it, drawn "← 1?"; F12 lists both lines and goes nowhere by itself.
TEST_F(OverlaysTest, F12FromCommonIntoTheStateAreaListsTheStates) {
  for (const std::size_t line : {stateZero_, stateOne_}) {
    EXPECT_EQ(MarksOf(line).references, 1u) << Line(*window_, line);
    EXPECT_TRUE(MarksOf(line).referencesMaybe) << Line(*window_, line);
  }
  ClickAt(jrl_, 23);
  Keys(Qt::Key_F12);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{jrl_, 23}));
  EXPECT_EQ(Find<QLabel>(*memo_, "ReferencesTitle")->text(), "States with code at 1402H: 2");
  const std::vector<std::vector<std::string>> rows = Rows(*memo_, "References");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], "RET  ");
  EXPECT_EQ(rows[1][2], "JRS  1421H");
  Keys(Qt::Key_Down);
  Keys(Qt::Key_Return);
  EXPECT_EQ(memo_->Caret().line, stateOne_);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, jrl_);
}

// A jump past its own state's end is marked, and F12 on it says why nothing is followed.
TEST_F(OverlaysTest, F12OnAJumpBeyondItsBlockTellsWhy) {
  EXPECT_EQ(MarksOf(stateOne_).finding, "\u26A0 beyond its block");
  ClickAt(stateOne_, 23);
  Keys(Qt::Key_F12);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{stateOne_, 23}));
  EXPECT_EQ(memo_->NoteShown(), "STATE 01 ends at 1403H; 1421H lies beyond it in the STATE area");
  const auto* list = memo_->findChild<QWidget*>(QStringLiteral("References"));
  EXPECT_TRUE(list == nullptr || !list->isVisible());
}

// What no path reaches is drawn dimmed: COMMON's code after its JRL, STATE 00's NOPs after its
// RET; what is reached is drawn in the text's colour.
TEST_F(OverlaysTest, UnreachedLinesAreDimmed) {
  const std::size_t dead = LineOf(" 204 80          INC  A");
  for (const std::size_t line : {jrl_ + 1, dead, dead + 1, stateZero_ + 1})
    EXPECT_TRUE(MarksOf(line).dimmed) << Line(*window_, line);
  for (const std::size_t line : {jrl_, stateZero_, stateOne_})
    EXPECT_FALSE(MarksOf(line).dimmed) << Line(*window_, line);
  EXPECT_TRUE(TextColourIn(jrl_));
  EXPECT_FALSE(TextColourIn(dead));
  // Painted only: the text is the line alone.
  EXPECT_EQ(memo_->LineTextAt(dead), QStringLiteral(" 204 80          INC  A"));
}

}  // namespace
}  // namespace quillon
