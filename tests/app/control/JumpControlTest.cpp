// SPDX-License-Identifier: MIT
// The lists over the report and the ways back and forward as the user meets them: what closes a
// list, where the keyboard goes when a list or the bar closes, the menu key's menu, and Back and
// Forward across a reload.
#include "app/control/JumpControl.h"
#include "window/WorkbenchFixture.h"

namespace quillon {
namespace {

// Every widget that takes the keyboard while it lives.
class FocusTrail {
 public:
  FocusTrail() {
    connection_ = QObject::connect(qApp, &QApplication::focusChanged,
                                   [this](QWidget*, QWidget* now) { trail_.push_back(now); });
  }
  ~FocusTrail() { QObject::disconnect(connection_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const QWidget* widget : trail_)
      names.push_back(widget == nullptr ? "<none>" : widget->objectName().toStdString());
    return names;
  }

 private:
  QMetaObject::Connection connection_;
  std::vector<QWidget*> trail_;
};

using Names = std::vector<std::string>;

TEST_F(WorkbenchTest, AListClosesOnAClickInTheReportOrElsewhereAndOnEscape) {
  // A rebuild with one change, for the list of changes: "CP A, #64H" compares with 63H.
  std::string code = ReadFile(Path("wristapp/WATCH.COD"));
  ASSERT_EQ(code[0x20], '\x64');
  code[0x20] = '\x63';
  WriteFile(Path("wristapp/WATCH.COD"), code);
  memo_->setFocus();
  Keys(Qt::Key_F5);
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  const std::size_t other = LineOf("1004 96 01       BIT  A, #01H");
  struct Case {
    const char* list;
    std::function<void()> open;
  };
  for (const Case& test : {
           Case{"References",
                [&] {
                  ClickAt(carl, 24);
                  Keys(Qt::Key_F12, Qt::ShiftModifier);
                }},
           Case{"Outline", [&] { Keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier); }},
           Case{"Changes", [&] { Keys(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier); }},
           Case{"Findings", [&] { Keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }},
       }) {
    SCOPED_TRACE(test.list);
    test.open();
    auto* list = Find<QWidget>(*memo_, test.list);
    ASSERT_TRUE(list->isVisible());
    // A click in the report closes it, and puts the caret where it was clicked.
    ClickAt(other, 5);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{other, 5}));
    EXPECT_EQ(window_->focusWidget(), memo_);
    // A click on another control closes it and leaves the keyboard there.
    test.open();
    ASSERT_TRUE(list->isVisible());
    auto* option = Find<QCheckBox>(*window_, "CBDispDis");
    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(window_->focusWidget(), option);
    QTest::mouseClick(option, Qt::LeftButton);  // as it was
    // Escape closes it, and the keyboard goes straight back to the report: no other control has
    // it for a moment, as a screen reader would say its name.
    memo_->setFocus();
    test.open();
    ASSERT_TRUE(list->isVisible());
    {
      const FocusTrail trail;
      Keys(Qt::Key_Escape);
      EXPECT_EQ(trail.Names(), Names{"Memo"});
    }
    EXPECT_FALSE(list->isVisible());
    // And when a row is chosen.
    test.open();
    const auto* rows =
        memo_->findChild<QTreeView*>(QString::fromLatin1(test.list) + QStringLiteral("Rows"));
    if (rows == nullptr || rows->model()->rowCount() == 0) continue;
    {
      const FocusTrail trail;
      Keys(Qt::Key_Return);
      EXPECT_EQ(trail.Names(), Names{"Memo"});
    }
    EXPECT_FALSE(list->isVisible());
  }
  // One list opened over another: the keyboard goes from the one to the other by the report.
  memo_->setFocus();
  Keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  {
    const FocusTrail trail;
    Keys(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(trail.Names(), (Names{"Memo", "ChangesRows"}));
  }
  EXPECT_FALSE(Find<QWidget>(*memo_, "Outline")->isVisible());
}

TEST_F(WorkbenchTest, TheKeyboardGoesStraightBackToTheReportWhenTheBarCloses) {
  for (const auto& [key, typed, close] : std::initializer_list<std::tuple<int, const char*, int>>{
           {Qt::Key_F, "AppFlags", Qt::Key_Escape},
           {Qt::Key_G, "ShowCounter", Qt::Key_Return},
           {Qt::Key_G, "", Qt::Key_Escape},
       }) {
    Keys(key, Qt::ControlModifier);
    QTest::keyClicks(window_->focusWidget(), QString::fromLatin1(typed));
    // From "Match case" too, where Tab took the keyboard.
    if (key == Qt::Key_F) Keys(Qt::Key_Tab);
    const FocusTrail trail;
    Keys(close);
    EXPECT_EQ(trail.Names(), Names{"Memo"}) << typed;
    EXPECT_EQ(window_->focusWidget(), memo_) << typed;
  }
}

// The menu key's menu opens at the caret: the window asks the view where its caret is (as for an
// input method) and hands it a menu event there.
TEST_F(WorkbenchTest, TheMenuKeyOpensTheMenuAtTheCaret) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  // Near the line's start, where the menu has room on the screen to its right.
  ClickAt(carl, 4);
  const QRect cell(memo_->mapFromGlobal(memo_->CharacterRect(memo_->Caret()).topLeft()),
                   memo_->CharacterRect(memo_->Caret()).size());
  EXPECT_EQ(memo_->inputMethodQuery(Qt::ImCursorRectangle).toRect(), cell);
  QPoint shown(-1, -1);
  QTimer::singleShot(0, memo_, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    shown = menu->pos();
    menu->close();
  });
  const QPoint at = memo_->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, memo_->mapToGlobal(at));
  QApplication::sendEvent(memo_, &event);
  EXPECT_EQ(shown, memo_->mapToGlobal(cell.bottomLeft()));
  // The caret stays where it was, as the menu acts on it.
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 4}));
}

// F5 keeps the ways back and forward as it keeps the caret: by address and block, though every
// line moved (the dumps left out).
TEST_F(WorkbenchTest, F5KeepsBackAndForwardAtTheSameAddressesInTheSameBlocks) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter", true);
  ClickAt(carl, 24, Qt::ControlModifier);
  const std::size_t jrs = LineOf("1402 E7 0E       JRS  NZ, 1411H", true);
  ClickAt(jrs, 28, Qt::ControlModifier);
  ASSERT_EQ(Line(*window_, memo_->Caret().line), "1411 32 03       CP   A, #03H");
  Keys(Qt::Key_Left, Qt::AltModifier);  // back to the JRS; forward to 1411
  ASSERT_EQ(memo_->Caret().line, jrs);

  QTest::mouseClick(Find<QCheckBox>(*window_, "CBDispCodeBlock"), Qt::LeftButton);
  memo_->setFocus();
  Keys(Qt::Key_F5);
  ASSERT_NE(LineOf("1402 E7 0E       JRS  NZ, 1411H", true), jrs);
  const auto block = [&] {
    const ReportOutline::Item* item =
        window_->map().Outline().Holding(ReportOutline::Kind::Block, memo_->Caret().line);
    return item == nullptr ? std::string() : std::string(window_->map().Outline().Name(*item));
  };
  struct Step {
    Qt::Key key;
    const char* line;
    std::size_t column;
    const char* block;
  };
  for (const Step& step : {
           Step{Qt::Key_Right, "1411 32 03       CP   A, #03H", 0, "STATE 00"},
           // A Ctrl+click leaves the caret at the line's start, where ClickAt put it.
           Step{Qt::Key_Left, "1402 E7 0E       JRS  NZ, 1411H", 0, "STATE 00"},
           Step{Qt::Key_Left, "1016 F2 02 00    CARL ShowCounter", 0, "COMMON"},
       }) {
    Keys(step.key, Qt::AltModifier);
    EXPECT_EQ(Line(*window_, memo_->Caret().line), step.line);
    EXPECT_EQ(memo_->Caret().column, step.column) << step.line;
    EXPECT_EQ(block(), step.block) << step.line;
  }
  EXPECT_FALSE(memo_->Jumps().Places().CanGoBack());
}

}  // namespace
}  // namespace quillon
