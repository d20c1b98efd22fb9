// SPDX-License-Identifier: MIT
// The report view over a Report of its own: selection with the mouse, copying, select all and the
// keyboard's scrolling, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtTest/QTest>
#include <cmath>
#include <string>

#include "QtPrinters.h"
#include "app/ReportView.h"

namespace quillon {
namespace {

class ReportViewTest : public testing::Test {
 protected:
  void SetUp() override {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(12);
    view_.setFont(font);
    view_.resize(400, 200);
    view_.SetReport(&report_);
    view_.show();
  }

  void Append(std::string_view line) {
    report_.Append(line);
    view_.LinesAppended();
  }

  // The middle of the left half of the character cell at `column` of the row `row` in sight.
  QPoint CellPoint(int row, int column) const {
    const QFontMetricsF metrics(view_.font());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    const int height = static_cast<int>(std::ceil(metrics.height()));
    return QPoint(static_cast<int>(ReportView::kTextMargin + (column + 0.25) * width),
                  row * height + height / 2);
  }

  void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    QMouseEvent event(type, point, view_.viewport()->mapToGlobal(point), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view_.viewport(), &event);
  }

  void Drag(QPoint from, QPoint to) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&view_, static_cast<Qt::Key>(key), modifiers);
  }

  Report report_;
  ReportView view_;
};

TEST_F(ReportViewTest, MouseSelectsAcrossLinesAndCtrlCCopiesIt) {
  for (const char* line : {"alpha beta", "gamma", "delta epsilon"}) Append(line);
  Drag(CellPoint(0, 6), CellPoint(2, 5));
  EXPECT_EQ(view_.SelectedText(), "beta\ngamma\ndelta");
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "beta\ngamma\ndelta");

  // Dragging backwards selects the same way; past a line's end means its end.
  Drag(CellPoint(1, 40), CellPoint(0, 2));
  EXPECT_EQ(view_.SelectedText(), "pha beta\ngamma");
  // A click without a drag selects nothing.
  Drag(CellPoint(1, 1), CellPoint(1, 1));
  EXPECT_EQ(view_.SelectedText(), "");
}

TEST_F(ReportViewTest, CtrlASelectsTheWholeReportAsItsBytesDecodedAsLatin1) {
  Append("caf\xE9\tbar");
  Append("");
  Append("0x0000 (00000) : end");
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral(u"caf\u00E9\tbar\n\n0x0000 (00000) : end"));
  // The stored bytes are not touched by showing them.
  EXPECT_EQ(report_.Line(0), "caf\xE9\tbar");
}

TEST_F(ReportViewTest, KeyboardScrollsByLinePageAndToBothEnds) {
  for (int i = 0; i < 1000; ++i) Append("line " + std::to_string(i));
  Append(std::string(300, 'x'));
  QScrollBar* vertical = view_.verticalScrollBar();
  QScrollBar* horizontal = view_.horizontalScrollBar();
  Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(vertical->value(), 0);
  const int page = vertical->pageStep();
  ASSERT_GT(page, 1);
  EXPECT_EQ(vertical->maximum(), 1001 - page);

  Key(Qt::Key_PageDown);
  EXPECT_EQ(vertical->value(), page);
  Key(Qt::Key_Down);
  EXPECT_EQ(vertical->value(), page + 1);
  Key(Qt::Key_Up);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(vertical->value(), 0);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(vertical->value(), vertical->maximum());
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(vertical->value(), 0);

  // The widest line sets the horizontal range.
  EXPECT_GT(horizontal->maximum(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(horizontal->value(), horizontal->singleStep());
  Key(Qt::Key_End);
  EXPECT_EQ(horizontal->value(), horizontal->maximum());
  Key(Qt::Key_Home);
  EXPECT_EQ(horizontal->value(), 0);
}

TEST_F(ReportViewTest, NewLinesComeIntoSightAndClearingForgetsThemAndTheSelection) {
  for (int i = 0; i < 100; ++i) report_.Append("first " + std::to_string(i));
  view_.LinesAppended();
  EXPECT_EQ(view_.verticalScrollBar()->value(), 0);
  for (int i = 0; i < 100; ++i) report_.Append("second " + std::to_string(i));
  view_.LinesAppended();
  EXPECT_EQ(view_.verticalScrollBar()->value(), 100);
  Drag(CellPoint(0, 0), CellPoint(0, 6));
  EXPECT_EQ(view_.SelectedText(), "second");

  report_.Clear();
  view_.ReportCleared();
  EXPECT_EQ(view_.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(view_.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view_.SelectedText(), "");
  Append("again");
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view_.SelectedText(), "again");
}

}  // namespace
}  // namespace quillon
