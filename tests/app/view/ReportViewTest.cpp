// SPDX-License-Identifier: MIT
// The report view over a Report of its own: selection with the mouse, copying, select all and the
// keyboard's scrolling, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QtPrinters.h"
#include "TextCases.h"
#include "app/model/LineMarks.h"
#include "app/model/ReportText.h"
#include "app/view/ReportView.h"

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));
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
  // Other programs find the copy under plain text (X11's UTF8_STRING, STRING and TEXT come from
  // it) as well as under the UTF-8 type.
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->hasText());
  for (const char* type : {"text/plain", "text/plain;charset=utf-8"})
    EXPECT_EQ(copied->data(QString::fromLatin1(type)),
              QByteArray("caf\xC3\xA9\tbar\n\n0x0000 (00000) : end"))
        << type;
  // The stored bytes are not touched by showing them.
  EXPECT_EQ(report_.Line(0), "caf\xE9\tbar");
}

// The caret moves with the keys and Shift selects; the view scrolls to keep the caret in sight.
TEST_F(ReportViewTest, CaretMovesWithTheKeysAndShiftSelects) {
  for (int i = 0; i < 1000; ++i) Append("line " + std::to_string(i));
  Append(std::string(300, 'x'));
  QScrollBar* vertical = view_.verticalScrollBar();
  QScrollBar* horizontal = view_.horizontalScrollBar();
  using P = ReportView::Position;
  Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(view_.Caret(), (P{0, 0}));
  const int page = vertical->pageStep();
  ASSERT_GT(page, 1);

  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    P caret;
    const char* selected;  // nullptr: no selection
  };
  const auto pageLines = static_cast<std::size_t>(page);
  for (const Step& step : {
           Step{Qt::Key_Right, Qt::ShiftModifier, P{0, 1}, "l"},
           Step{Qt::Key_End, Qt::ShiftModifier, P{0, 6}, "line 0"},
           Step{Qt::Key_Down, Qt::ShiftModifier, P{1, 6}, "line 0\nline 1"},
           Step{Qt::Key_Right, Qt::ShiftModifier, P{2, 0}, "line 0\nline 1\n"},
           Step{Qt::Key_Left, Qt::NoModifier, P{1, 6}, nullptr},
           Step{Qt::Key_Home, Qt::ShiftModifier, P{1, 0}, "line 1"},
           Step{Qt::Key_Up, Qt::NoModifier, P{0, 0}, nullptr},
           Step{Qt::Key_Left, Qt::NoModifier, P{0, 0}, nullptr},
           Step{Qt::Key_PageDown, Qt::NoModifier, P{pageLines, 0}, nullptr},
           Step{Qt::Key_PageUp, Qt::NoModifier, P{0, 0}, nullptr},
           Step{Qt::Key_End, Qt::ControlModifier, P{1000, 300}, nullptr},
           Step{Qt::Key_Home, Qt::ShiftModifier, P{1000, 0}, nullptr},
       }) {
    Key(step.key, step.modifiers);
    EXPECT_EQ(view_.Caret(), step.caret) << step.key;
    if (step.selected == nullptr) continue;
    EXPECT_EQ(view_.SelectedText(), step.selected) << step.key;
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), step.selected) << step.key;
  }
  // The last step selected the long line backwards from its end.
  EXPECT_EQ(view_.SelectedText(), QString(300, u'x'));

  // The view follows the caret: to the end of the report and of the long line, and back.
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(vertical->value(), vertical->maximum());
  EXPECT_GT(horizontal->value(), 0);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(vertical->value(), 0);
  EXPECT_EQ(horizontal->value(), 0);
  // PgDn scrolls a page and the caret keeps its row; Down scrolls only past the last row.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(vertical->value(), page);
  for (int i = 0; i < page - 1; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(vertical->value(), page);
  Key(Qt::Key_Down);
  EXPECT_EQ(vertical->value(), page + 1);
  // Up and Down keep the column they started from across shorter lines.
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_Up);
  EXPECT_EQ(view_.Caret(), (P{999, 8}));
  Key(Qt::Key_Down);
  EXPECT_EQ(view_.Caret(), (P{1000, 300}));
}

TEST_F(ReportViewTest, DoubleClickSelectsAWordAndTripleClickTheLine) {
  Append("LD   A, [App_Flags2]");
  Append("next");
  QTest::mouseDClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(0, 11));
  EXPECT_EQ(view_.SelectedText(), "App_Flags2");
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(0, 11));
  EXPECT_EQ(view_.SelectedText(), "LD   A, [App_Flags2]");
  // A double click on a blank selects nothing; one just behind a word takes the word.
  QTest::mouseDClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(0, 3));
  EXPECT_EQ(view_.SelectedText(), "");
  QTest::mouseDClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(1, 4));
  EXPECT_EQ(view_.SelectedText(), "next");
}

// Held past the bottom edge, the drag goes on scrolling and selecting with no mouse movement, and
// stops when the button is let go.
TEST_F(ReportViewTest, DragHeldPastTheEdgeKeepsScrollingUntilReleased) {
  for (int i = 0; i < 500; ++i) Append("row " + std::to_string(i));
  Key(Qt::Key_Home, Qt::ControlModifier);
  QScrollBar* vertical = view_.verticalScrollBar();
  Mouse(QEvent::MouseButtonPress, CellPoint(0, 0), Qt::LeftButton);
  const QPoint below(20, view_.viewport()->height() + 5);
  Mouse(QEvent::MouseMove, below, Qt::LeftButton);
  EXPECT_TRUE(view_.AutoScrolling());
  EXPECT_TRUE(QTest::qWaitFor([&] { return vertical->value() >= 5; }, 5000)) << vertical->value();
  Mouse(QEvent::MouseButtonRelease, below, Qt::NoButton);
  EXPECT_FALSE(view_.AutoScrolling());
  const int stopped = vertical->value();
  EXPECT_TRUE(view_.SelectedText().startsWith("row 0\nrow 1\n"));
  EXPECT_GE(view_.Caret().line, static_cast<std::size_t>(stopped));

  // Coming back inside stops the scrolling while the button is still held; up past the top
  // scrolls back.
  Mouse(QEvent::MouseButtonPress, CellPoint(2, 0), Qt::LeftButton);
  Mouse(QEvent::MouseMove, QPoint(20, -5), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return vertical->value() < stopped; }, 5000));
  Mouse(QEvent::MouseMove, CellPoint(1, 0), Qt::LeftButton);
  EXPECT_FALSE(view_.AutoScrolling());
  Mouse(QEvent::MouseButtonRelease, CellPoint(1, 0), Qt::NoButton);
}

// Lines are read as the core reads texts: as UTF-8 where they are valid UTF-8, else byte by byte
// as Latin-1; the report keeps its bytes.
TEST_F(ReportViewTest, LinesAreDecodedAsUtf8ElseAsLatin1) {
  for (const TextCase& test : kTextCases) {
    const QString text =
        QString::fromUtf8(test.utf8.data(), static_cast<qsizetype>(test.utf8.size()));
    EXPECT_EQ(LineText(test.bytes), text) << test.bytes;
    QByteArray copied;
    AppendLineUtf8(copied, test.bytes);
    EXPECT_EQ(copied.toStdString(), test.utf8) << test.bytes;
  }
  Append(
      "/T\xC3\xA9l\xC3\xA9"
      "chargements/x");
  Append("caf\xE9");
  // Columns count characters: the caret steps over "é" in one, whatever its bytes.
  Key(Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(view_.SelectedText(), QStringLiteral(u"/T\u00E9"));
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral(u"/T\u00E9l\u00E9chargements/x\ncaf\u00E9"));
  EXPECT_EQ(report_.Line(0),
            "/T\xC3\xA9l\xC3\xA9"
            "chargements/x");
  EXPECT_EQ(report_.Line(1), "caf\xE9");
}

// Pixels of the colour that marks matches, on the row `row` in sight.
int MarkedPixels(ReportView& view, int row, int lineHeight) {
  const QImage image = view.viewport()->grab().toImage();
  int marked = 0;
  for (int y = row * lineHeight; y < (row + 1) * lineHeight && y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      marked += image.pixelColor(x, y) == QColor(255, 230, 120);
  return marked;
}

// The find bar: incremental, case-insensitive unless asked, next and previous with wrap-around and
// the count, every match in sight marked, Escape leaving the match selected.
TEST_F(ReportViewTest, FindBarFindsIncrementallyCountsWrapsAndMarksMatches) {
  for (const char* line : {"alpha Beta", "gamma", "beta BETA", "delta", "betamax"}) Append(line);
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down);  // the search starts at the caret
  Key(Qt::Key_F, Qt::ControlModifier);
  auto* bar = view_.findChild<QWidget*>(QStringLiteral("ReportBar"));
  auto* text = view_.findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  auto* status = view_.findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  auto* matchCase = view_.findChild<QCheckBox*>(QStringLiteral("ReportBarCase"));
  ASSERT_TRUE(bar && text && status && matchCase);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(text->hasFocus());
  EXPECT_TRUE(view_.rect().contains(bar->geometry()));

  QTest::keyClicks(text, QStringLiteral("bet"));
  using P = ReportView::Position;
  EXPECT_EQ(status->text(), "2 of 4");
  EXPECT_EQ(view_.Anchor(), (P{2, 0}));
  EXPECT_EQ(view_.SelectedText(), "bet");
  QTest::keyClicks(text, QStringLiteral("a"));
  EXPECT_EQ(status->text(), "2 of 4");
  EXPECT_EQ(view_.SelectedText(), "beta");

  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* status;
    P at;
  };
  for (const Step& step : {
           Step{Qt::Key_Return, Qt::NoModifier, "3 of 4", P{2, 5}},
           Step{Qt::Key_F3, Qt::NoModifier, "4 of 4", P{4, 0}},
           Step{Qt::Key_Return, Qt::NoModifier, "1 of 4", P{0, 6}},     // wrapped to the start
           Step{Qt::Key_Return, Qt::ShiftModifier, "4 of 4", P{4, 0}},  // and back to the end
           Step{Qt::Key_F3, Qt::ShiftModifier, "3 of 4", P{2, 5}},
       }) {
    QTest::keyClick(text, static_cast<Qt::Key>(step.key), step.modifiers);
    EXPECT_EQ(status->text(), step.status) << step.status;
    EXPECT_EQ(view_.Anchor(), step.at) << step.status;
  }

  // Every match in sight is marked; a line without one is not.
  const int height = static_cast<int>(std::ceil(QFontMetricsF(view_.font()).height()));
  view_.verticalScrollBar()->setValue(0);
  EXPECT_GT(MarkedPixels(view_, 0, height), 0);
  EXPECT_GT(MarkedPixels(view_, 4, height), 0);
  EXPECT_EQ(MarkedPixels(view_, 1, height), 0);
  EXPECT_EQ(MarkedPixels(view_, 3, height), 0);

  // Match case narrows the matches; a text that is nowhere says so and keeps the caret.
  matchCase->click();
  EXPECT_EQ(status->text(), "1 of 2");
  text->clear();
  QTest::keyClicks(text, QStringLiteral("omega"));
  EXPECT_EQ(status->text(), "Not found");
  EXPECT_FALSE(view_.HasSelection());
  matchCase->click();
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("GAMMA"));
  EXPECT_EQ(status->text(), "1 of 1");

  // Escape closes the bar with the match selected and the keyboard back in the report; F3 there
  // goes on searching, with no marks while the bar is closed.
  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(view_.hasFocus());
  EXPECT_EQ(view_.SelectedText(), "gamma");
  EXPECT_EQ(MarkedPixels(view_, 1, height), 0);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "gamma");
  Key(Qt::Key_F3);
  EXPECT_EQ(view_.SelectedText(), "gamma");
}

// The keyboard stays in the find field when "Match case" is clicked; Tab goes between the two and
// Escape from either closes the bar. Ctrl+C in the field copies the field's selected text, not
// the report's. Keys go through the window, as the platform delivers them.
TEST_F(ReportViewTest, FindBarKeepsTheKeyboardAndTabReachesMatchCase) {
  for (const char* line : {"alpha Beta", "gamma", "beta BETA"}) Append(line);
  QWindow* window = view_.windowHandle();
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  auto* text = view_.findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  auto* status = view_.findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  auto* matchCase = view_.findChild<QCheckBox*>(QStringLiteral("ReportBarCase"));
  auto* bytes = view_.findChild<QCheckBox*>(QStringLiteral("ReportBarBytes"));
  ASSERT_TRUE(text && status && matchCase && bytes);
  for (const char c : std::string("beta")) QTest::keyClick(window, c);
  EXPECT_EQ(text->text(), "beta");
  EXPECT_EQ(status->text(), "2 of 3");  // from the caret, on the last line

  QTest::mouseClick(matchCase, Qt::LeftButton);
  EXPECT_TRUE(matchCase->isChecked());
  EXPECT_EQ(status->text(), "1 of 1");
  // A screen reader hears the status as the field's description.
  EXPECT_EQ(text->accessibleDescription(), "1 of 1");
  EXPECT_EQ(QApplication::focusWidget(), text);
  QTest::keyClick(window, Qt::Key_Backspace);
  EXPECT_EQ(text->text(), "bet");

  // Ctrl+C copies what is selected in the field, while a match is selected in the report.
  ASSERT_TRUE(view_.HasSelection());
  QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "et");

  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    QWidget* focus;
  };
  for (const Step& step : {
           Step{Qt::Key_Tab, Qt::NoModifier, matchCase},
           Step{Qt::Key_Tab, Qt::NoModifier, bytes},
           Step{Qt::Key_Tab, Qt::NoModifier, text},
           Step{Qt::Key_Backtab, Qt::ShiftModifier, bytes},
           Step{Qt::Key_Backtab, Qt::ShiftModifier, matchCase},
       }) {
    QTest::keyClick(window, static_cast<Qt::Key>(step.key), step.modifiers);
    EXPECT_EQ(QApplication::focusWidget(), step.focus) << step.key;
  }
  // Space in the box turns it off and finds again.
  QTest::keyClick(window, Qt::Key_Space);
  EXPECT_FALSE(matchCase->isChecked());
  EXPECT_EQ(status->text(), "2 of 3");
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(text->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), &view_);
}

// A match on a row that the bar lies over is scrolled out from under it.
TEST_F(ReportViewTest, FindScrollsAMatchOutFromUnderTheBar) {
  for (int line = 0; line < 100; ++line)
    Append(line == 20 || line == 60 ? "needle" : "hay " + std::to_string(line));
  view_.SetCaret(ReportView::Position{10, 0}, false);
  QScrollBar* vertical = view_.verticalScrollBar();
  Key(Qt::Key_F, Qt::ControlModifier);
  auto* bar = view_.findChild<QWidget*>(QStringLiteral("ReportBar"));
  auto* text = view_.findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  ASSERT_TRUE(bar && text);
  const int height = static_cast<int>(std::ceil(QFontMetricsF(view_.font()).height()));
  const int barBottom = bar->geometry().bottom() + 1 - view_.viewport()->y();
  // Each match sits on the top row, in sight but for the bar, when it is looked for.
  vertical->setValue(20);
  QTest::keyClicks(text, QStringLiteral("needle"));
  for (std::size_t line : {20U, 60U}) {
    EXPECT_EQ(view_.Anchor().line, line);
    const int row = static_cast<int>(line) - vertical->value();
    EXPECT_GE(row * height, barBottom) << line;
    EXPECT_LT((row + 1) * height, view_.viewport()->height()) << line;
    vertical->setValue(60);
    QTest::keyClick(text, Qt::Key_Return);
  }
}

// Lines appended while the find bar is open have their matches marked and counted.
TEST_F(ReportViewTest, FindMarksLinesAppendedWhileTheBarIsOpen) {
  Append("beta");
  Key(Qt::Key_F, Qt::ControlModifier);
  auto* text = view_.findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  auto* status = view_.findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  ASSERT_TRUE(text && status);
  QTest::keyClicks(text, QStringLiteral("beta"));
  EXPECT_EQ(status->text(), "1 of 1");
  Append("alpha");
  Append("beta beta");
  EXPECT_EQ(status->text(), "3 matches");
  view_.verticalScrollBar()->setValue(0);
  const int height = static_cast<int>(std::ceil(QFontMetricsF(view_.font()).height()));
  EXPECT_GT(MarkedPixels(view_, 2, height), 0);
  EXPECT_EQ(MarkedPixels(view_, 1, height), 0);
  // Enter goes on from the caret, which came to the last line's start.
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(status->text(), "3 of 3");
  EXPECT_EQ(view_.Anchor(), (ReportView::Position{2, 5}));
}

// Backspace gives back the matches of a text looked for a moment ago, counting lines appended
// since and none after a clear.
TEST_F(ReportViewTest, BackspaceFindsAgainWhatTheReportHoldsNow) {
  Append("beta");
  Key(Qt::Key_F, Qt::ControlModifier);
  auto* text = view_.findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  auto* status = view_.findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  ASSERT_TRUE(text && status);
  QTest::keyClicks(text, QStringLiteral("beta"));
  EXPECT_EQ(status->text(), "1 of 1");
  QTest::keyClicks(text, QStringLiteral("x"));
  EXPECT_EQ(status->text(), "Not found");
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_EQ(status->text(), "1 of 1");
  QTest::keyClicks(text, QStringLiteral("x"));
  Append("beta betax");
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_EQ(status->text(), "1 of 3");
  QTest::keyClicks(text, QStringLiteral("x"));
  report_.Clear();
  view_.ReportCleared();
  Append("alpha");
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_EQ(status->text(), "Not found");
}

// Non-ASCII text is found in decoded lines, without regard to case.
TEST_F(ReportViewTest, FindMatchesDecodedText) {
  Append(
      "/T\xC3\xA9l\xC3\xA9"
      "chargements/W.app");
  Append("Name=Montre \xC9T\xC9");
  Append("plain ETE");
  const std::vector<Match> found = FindAll(report_, QStringLiteral(u"\u00E9t\u00E9"), false);
  EXPECT_EQ(found, (std::vector<Match>{{1, 12}}));
  EXPECT_EQ(FindAll(report_, QStringLiteral("ete"), false), (std::vector<Match>{{2, 6}}));
  EXPECT_EQ(FindAll(report_, QStringLiteral(u"l\u00E9c"), true), (std::vector<Match>{{0, 3}}));
  EXPECT_TRUE(FindAll(report_, QStringLiteral("ETE"), true).size() == 1);
  EXPECT_TRUE(FindAll(report_, QString(), false).empty());
  // Columns count UTF-16 units, not bytes: a character of three bytes is one, one of four bytes
  // two (a surrogate pair).
  Append("\xE2\x82\xAC x \xF0\x9F\x98\x80 find");
  EXPECT_EQ(FindAll(report_, QStringLiteral("find"), false), (std::vector<Match>{{3, 7}}));

  // The byte search of ASCII lines, eight places at a time, finds what QString finds: at every
  // column, in either case, next to look-alike bytes ("@" and "`" differ from "A" and "a" only in
  // the bits the fast test ignores), overlapping and at the line's end.
  Report ascii;
  for (std::size_t column = 0; column < 20; ++column) {
    std::string line(24, '@');
    line.replace(column, 3, column % 2 ? "aBc" : "AbC");
    ascii.Append(line);
  }
  ascii.Append("ababab`ab`abab");
  ascii.Append("````````````````abc");
  for (const bool matchCase : {false, true}) {
    for (const char* needle : {"abc", "AbC", "bab", "@a", "`ab", "c@@@"}) {
      std::vector<Match> expected;
      for (std::size_t line = 0; line < ascii.LineCount(); ++line) {
        const QString text = QString::fromLatin1(ascii.Line(line));
        const QString wanted = QString::fromLatin1(needle);
        const auto sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (qsizetype at = text.indexOf(wanted, 0, sensitivity); at >= 0;
             at = text.indexOf(wanted, at + wanted.size(), sensitivity))
          expected.push_back(
              Match{static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(at)});
      }
      EXPECT_EQ(FindAll(ascii, QString::fromLatin1(needle), matchCase), expected)
          << needle << (matchCase ? " matching case" : "");
    }
  }
}

// A long report is searched in parts at once; the matches come in report order all the same, at
// the parts' edges too, from any first line.
TEST(FindAllTest, ALongReportIsSearchedInPartsAndKeepsItsOrder) {
  Report report;
  std::vector<Match> expected;
  for (std::uint32_t line = 0; line < 300000; ++line) {
    const bool found = line % 4099 == 0 || line % 65536 < 2 || line % 65536 > 65533;
    if (line % 3001 == 7) {
      report.Append(found ? "caf\xE9 NeEdLe" : "caf\xE9 hay");
    } else {
      report.Append(found ? "hay needle hay needle" : "hay hay hay hay hay");
    }
    if (!found) continue;
    if (line % 3001 == 7) {
      expected.push_back(Match{line, 5});
    } else {
      expected.push_back(Match{line, 4});
      expected.push_back(Match{line, 15});
    }
  }
  EXPECT_EQ(FindAll(report, QStringLiteral("NEEDLE"), false), expected);
  const std::size_t from = 70001;
  const std::vector<Match> later(std::find_if(expected.begin(), expected.end(),
                                              [&](const Match& m) { return m.line >= from; }),
                                 expected.end());
  EXPECT_EQ(FindAll(report, QStringLiteral("needle"), false, from), later);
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

// Marks that a source gives lines, painted each where it goes and never part of the text: a
// change's bar at the left edge (or on the top edge where lines were removed), dimmed text, tinted
// cells, and a finding's mark after the reference count.
TEST_F(ReportViewTest, MarksOfASourceArePaintedWhereTheyGoAndNeverInTheText) {
  struct Marks : LineMarkSource {
    std::map<std::size_t, LineMarks> lines;
    void AddMarks(std::size_t line, LineMarks& marks) const override {
      if (const auto found = lines.find(line); found != lines.end()) marks = found->second;
    }
  } source;
  for (const char* line : {"alpha", "beta", "gamma", "delta", "omega"}) Append(line);
  view_.AddMarks(&source);
  source.lines[0].change = LineMarks::Change::Changed;
  source.lines[1].dimmed = true;
  source.lines[2].tinted = {{1, 3}};
  source.lines[3].references = 2;
  source.lines[3].finding = "!!";
  source.lines[4].change = LineMarks::Change::RemovedBefore;
  view_.MarksChanged();
  view_.clearFocus();  // no caret in the picture

  const QImage image = view_.viewport()->grab().toImage();
  const QFontMetricsF metrics(view_.font());
  const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
  const int height = static_cast<int>(std::ceil(metrics.height()));
  const qreal scale = image.devicePixelRatio();
  // How many pixels of the row `row`, between the x positions [from, to), `wanted` holds.
  const auto count = [&](int row, qreal from, qreal to, const std::function<bool(QColor)>& wanted,
                         int firstY = 0, int lastY = -1) {
    int found = 0;
    for (int y = row * height + firstY; y < row * height + (lastY < 0 ? height : lastY); ++y)
      for (auto x = static_cast<int>(from); x < static_cast<int>(to); ++x)
        found += wanted(image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)));
    return found;
  };
  const auto column = [&](double cells) { return ReportView::kTextMargin + cells * width; };
  const auto change = [](QColor c) { return c == QColor(215, 110, 0); };
  const auto tint = [](QColor c) { return c == QColor(170, 215, 255); };
  const auto dark = [](QColor c) { return c.lightness() < 60; };
  const auto red = [](QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; };

  EXPECT_EQ(count(0, 0, ReportView::kTextMargin, change), ReportView::kTextMargin * height);
  EXPECT_EQ(count(1, 0, ReportView::kTextMargin, change), 0);
  // Dimmed text is drawn, but never as dark as the text of other lines.
  EXPECT_GT(count(1, column(0), column(4), [](QColor c) { return c.lightness() < 250; }), 0);
  EXPECT_EQ(count(1, column(0), column(4), dark), 0);
  EXPECT_GT(count(2, column(0), column(5), dark), 0);
  EXPECT_GT(count(2, column(1.2), column(2.8), tint), 0);
  EXPECT_EQ(count(2, column(0), column(0.9), tint) + count(2, column(3.1), column(8), tint), 0);
  // "delta", two blanks, "← 2", one blank, then the finding's mark.
  EXPECT_EQ(count(3, column(0), column(10.9), red), 0);
  EXPECT_GT(count(3, column(11), column(13), red), 0);
  EXPECT_GT(count(4, 0, column(2), change, 0, 2), 0);
  EXPECT_EQ(count(4, 0, column(2), change, 2), 0);

  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view_.SelectedText(), QStringLiteral("alpha\nbeta\ngamma\ndelta\nomega"));
  LineMarks marks;
  view_.MarksOf(3, marks);
  EXPECT_EQ(marks.references, 2u);
  EXPECT_EQ(marks.finding, "!!");
}

// Whether any pixel of the cells [first, last) of the row `row` in sight differs from the view's
// background.
bool CellsPainted(ReportView& view, int row, std::size_t first, std::size_t last) {
  const QImage image = view.viewport()->grab().toImage();
  const QFontMetricsF metrics(view.font());
  const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
  const int height = static_cast<int>(std::ceil(metrics.height()));
  const QRgb background = view.palette().color(QPalette::Base).rgb();
  const qreal scale = image.devicePixelRatio();
  for (int y = row * height; y < (row + 1) * height; ++y)
    // A pixel in from each end, where a neighbour's glyph may reach.
    for (auto x = static_cast<int>(ReportView::kTextMargin + static_cast<qreal>(first) * width) + 1;
         x < static_cast<int>(ReportView::kTextMargin + static_cast<qreal>(last) * width) - 1; ++x)
      if (image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) != background)
        return true;
  return false;
}

// The caret is painted on its own line only, at its column, while the view has the keyboard.
TEST_F(ReportViewTest, CaretIsPaintedOnItsLineAlone) {
  for (int i = 0; i < 6; ++i) Append("          ");  // blanks: only the caret paints here
  for (const std::size_t line : {0U, 2U, 5U}) {
    view_.SetCaret(ReportView::Position{line, 4}, false);
    for (int row = 0; row < 6; ++row) {
      EXPECT_EQ(CellsPainted(view_, row, 3, 5), row == static_cast<int>(line))
          << "caret on " << line << ", row " << row;
      EXPECT_FALSE(CellsPainted(view_, row, 6, 9)) << "caret on " << line << ", row " << row;
    }
  }
  view_.clearFocus();
  EXPECT_FALSE(CellsPainted(view_, 5, 3, 5));
}

// A control character is one blank cell: nothing is drawn for it, and the characters after it keep
// their columns.
TEST_F(ReportViewTest, ControlCharactersShowAsOneBlankCell) {
  for (const char* line : {"A\x01\x02\x1B\x7F"
                           "B",
                           "A    B", "A\x85\x9F  B"})
    Append(line);
  view_.SetCaret(ReportView::Position{0, 0}, false);
  view_.clearFocus();
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(CellsPainted(view_, row, 0, 1)) << row;
    EXPECT_FALSE(CellsPainted(view_, row, 1, 5)) << row;
    EXPECT_TRUE(CellsPainted(view_, row, 5, 6)) << row;
    EXPECT_FALSE(CellsPainted(view_, row, 6, 9)) << row;
  }
  // The text keeps the characters as they are.
  EXPECT_EQ(view_.LineTextAt(0), QString::fromLatin1("A\x01\x02\x1B\x7F"
                                                     "B"));
}

}  // namespace
}  // namespace quillon
