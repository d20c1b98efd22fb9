// SPDX-License-Identifier: MIT
// The window's workbench over the bundled examples: go to, following jumps, the find bar, the
// context menu, the references and the outline, the section steps, the marks painted on lines and
// the accessible text.
#include "WorkbenchFixture.h"
#include "app/control/JumpControl.h"

namespace quillon {
namespace {

// Ctrl+G: an address in any of its spellings, a label, or ":N"; the caret lands on the line's start
// and the line is in sight. What names no line says "Not found" and moves nothing.
TEST_F(WorkbenchTest, GoToReachesAddressesLabelsAndLinesAndSaysWhatIsNotFound) {
  struct Case {
    const char* typed;
    std::size_t line;
  };
  const std::size_t stateOne = LineOf("StateEntry:1400 32 01       CP   A, #01H");
  const std::size_t none = Lines(*window_);
  for (const Case& test : {
           // The latest listing holding the address: STATE 1, not STATE 0.
           Case{"1412", LineOf("RunningKey:1412 32 02       CP   A, #02H")},
           // Inside an instruction: the line of the instruction holding it.
           Case{"0x1413", LineOf("RunningKey:1412 32 02       CP   A, #02H")},
           // Beyond STATE 1's end, within STATE 0's.
           Case{"1420H", LineOf("StoppedStart:1420 32 02       CP   A, #02H")},
           Case{"f324h", LineOf("F324 CE D4 82 02 LD   [TickHours], A")},
           Case{"0X1400", stateOne},
           // Past every listing's end: the nearest line before it.
           Case{"FFF0", LineOf("F33F F8          RET  ")},
           Case{"ShowCounter", LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]")},
           Case{"showcounter", LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]")},
           // A label that labels no instruction: its first use.
           Case{"AppFlags", LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]")},
           Case{":5", 4},
           Case{"nosuchlabel", none},
           Case{"0x0010", none},
           Case{"10000", none},
           Case{":0", none},
           Case{":99999999", none},
       }) {
    memo_->SetCaret(ReportView::Position{7, 3}, false);
    Keys(Qt::Key_G, Qt::ControlModifier);
    auto* bar = memo_->findChild<QWidget*>(QStringLiteral("ReportBar"));
    auto* text = memo_->findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
    auto* status = memo_->findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
    ASSERT_TRUE(bar && text && status);
    ASSERT_TRUE(bar->isVisible()) << test.typed;
    EXPECT_EQ(window_->focusWidget(), text);
    QTest::keyClicks(text, QString::fromLatin1(test.typed));
    const int top = memo_->verticalScrollBar()->value();
    QTest::keyClick(text, Qt::Key_Return);
    if (test.line == none) {
      EXPECT_EQ(status->text(), "Not found") << test.typed;
      EXPECT_TRUE(bar->isVisible()) << test.typed;
      EXPECT_EQ(memo_->Caret(), (ReportView::Position{7, 3})) << test.typed;
      EXPECT_EQ(memo_->verticalScrollBar()->value(), top) << test.typed;
      QTest::keyClick(text, Qt::Key_Escape);
      continue;
    }
    EXPECT_FALSE(bar->isVisible()) << test.typed;
    EXPECT_EQ(window_->focusWidget(), memo_) << test.typed;
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{test.line, 0}))
        << test.typed << ": " << Line(*window_, memo_->Caret().line);
    const int value = memo_->verticalScrollBar()->value();
    EXPECT_TRUE(static_cast<int>(test.line) >= value &&
                static_cast<int>(test.line) < value + memo_->verticalScrollBar()->pageStep())
        << test.typed;
  }
}

// Ctrl+click and F12 on a label or a bare hexadecimal target go to its line; Alt+Left comes back
// the same way, one step at a time.
TEST_F(WorkbenchTest, FollowingJumpsAndGoingBack) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  ClickAt(carl, 24, Qt::ControlModifier);
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{showCounter, 0}));

  const std::size_t jrs = LineOf("1402 E7 0E       JRS  NZ, 1411H");
  ClickAt(jrs, 28, Qt::ControlModifier);
  // 1411 lies in STATE 1's listing too, which came later (a RET there), but the jump stays in
  // STATE 0's listing, where 1411 is a CP.
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{LineOf("1411 32 03       CP   A, #03H"), 0}));

  // F12 at the caret: on "F324H" of the task's first listing, to its line in that same
  // listing (SECOND's), though later listings hold F324 too.
  const std::size_t task = LineOf("F321 E4 02       JRS  C, F324H", true);
  ClickAt(task, 27);
  Keys(Qt::Key_F12);
  EXPECT_EQ(memo_->Caret(),
            (ReportView::Position{LineOf("F324 CE D4 80 02 LD   [TickSeconds], A"), 0}));

  // Clicks that name no target go nowhere: a mnemonic, an immediate, the line's own label, a
  // line that is no listing line.
  const ReportView::Position before = memo_->Caret();
  for (const auto& [line, column] : std::initializer_list<std::pair<std::size_t, std::size_t>>{
           {carl, 18}, {showCounter + 1, 23}, {showCounter, 3}, {3, 5}}) {
    ClickAt(line, column, Qt::ControlModifier);
    EXPECT_EQ(memo_->Caret().line, line) << Line(*window_, line);
  }
  memo_->SetCaret(before, false);

  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{task, 27}));
  // A Ctrl+click leaves the caret where it was.
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{jrs, 0}));
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 0}));
  Keys(Qt::Key_Left, Qt::AltModifier);  // nothing further back
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 0}));

  // Clearing the report forgets the listing: a go to finds nothing in the next one's absence.
  Click(*window_, "BtClear");
  EXPECT_FALSE(memo_->Jumps().GoTo(QStringLiteral("1412")));
}

// The find bar opens at once after a command, lies over the report and leaves the layout as it is;
// its count follows the report.
TEST_F(WorkbenchTest, FindBarFloatsOverTheReportAndFindsInTheListing) {
  std::vector<QRect> before;
  const QList<QWidget*> controls = window_->findChildren<QWidget*>();
  for (QWidget* control : controls) before.push_back(control->geometry());
  Click(*window_, "BtClear");
  window_->LoadFile(Path("wristapp/WATCH.app"));
  Keys(Qt::Key_F, Qt::ControlModifier);
  auto* bar = memo_->findChild<QWidget*>(QStringLiteral("ReportBar"));
  auto* text = memo_->findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  auto* status = memo_->findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  ASSERT_TRUE(bar && text && status);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(memo_->rect().contains(bar->geometry()));
  QTest::keyClicks(text, QStringLiteral("appflags"));
  EXPECT_EQ(status->text(), "1 of 5");
  EXPECT_EQ(memo_->SelectedText(), "AppFlags");
  // Ctrl+G and Ctrl+F also open the bar from a control of the panel.
  QTest::keyClick(text, Qt::Key_Escape);
  Find<QCheckBox>(*window_, "CBDispDis")->setFocus();
  Keys(Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(window_->focusWidget(), text);
  QTest::keyClick(text, Qt::Key_Escape);
  Find<QCheckBox>(*window_, "CBDispDis")->setFocus();
  Keys(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(text->text(), "appflags");
  for (int i = 0; i < controls.size(); ++i)
    if (!bar->isAncestorOf(controls[i]) && controls[i] != bar) {
      EXPECT_EQ(controls[i]->geometry(), before[static_cast<std::size_t>(i)])
          << controls[i]->objectName().toStdString();
    }

  // With the bar open, Clear buffer and loading a descriptor keep its count up to date.
  Click(*window_, "BtClear");
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(status->text(), "Not found");
  window_->LoadFile(Path("wristapp/WATCH.app"));
  EXPECT_EQ(status->text(), "5 matches");
  window_->LoadFile(Path("wristapp/WATCH.app"));
  EXPECT_EQ(status->text(), "10 matches");
  // The next match from the caret, on the second report's first line, is that report's first.
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(status->text(), "6 of 10");
  EXPECT_EQ(memo_->SelectedText(), "AppFlags");
}

// What the view's context menu showed for one command.
struct MenuItem {
  QString text;  // without its "&"
  QString keys;
  bool enabled = false;
  auto operator<=>(const MenuItem&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MenuItem& item) {
  return out << item.text.toStdString() << " [" << item.keys.toStdString() << "]"
             << (item.enabled ? "" : " disabled");
}

// The context menu offers every command with its key, greyed out where it has nothing to act on;
// a right click puts the caret where it was, and choosing an item runs its command.
TEST_F(WorkbenchTest, ContextMenuOffersEveryCommandWithItsKeyAndRunsIt) {
  // Right-clicks at `column` of `line` and chooses `choice` in the menu, or closes it when none.
  const auto menuAt = [&](std::size_t line, std::size_t column, const QString& choice) {
    std::vector<MenuItem> items;
    memo_->verticalScrollBar()->setValue(static_cast<int>(line));
    memo_->horizontalScrollBar()->setValue(0);
    const QFontMetricsF metrics(memo_->font());
    const QPoint point(
        static_cast<int>(ReportView::kTextMargin +
                         (static_cast<qreal>(column) + 0.25) * metrics.horizontalAdvance(u'M')),
        static_cast<int>(std::ceil(metrics.height())) / 2);
    QTimer::singleShot(0, memo_, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const QString text = action->text().remove(u'&');
        items.push_back(MenuItem{text, action->shortcut().toString(), action->isEnabled()});
        if (text == choice) chosen = action;
      }
      menu->close();
      if (chosen != nullptr) chosen->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, memo_->viewport()->mapToGlobal(point));
    QApplication::sendEvent(memo_->viewport(), &event);
    return items;
  };

  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  // On the mnemonic nothing is followed; nothing has been jumped from yet.
  EXPECT_EQ(menuAt(carl, 18, {}), (std::vector<MenuItem>{
                                      {"Copy", "Ctrl+C", false},
                                      {"Select All", "Ctrl+A", true},
                                      {"Find...", "Ctrl+F", true},
                                      {"Find Next", "F3", true},
                                      {"Find Previous", "Shift+F3", true},
                                      {"Go to...", "Ctrl+G", true},
                                      {"Follow", "F12", false},
                                      {"References", "Shift+F12", true},
                                      {"Outline...", "Ctrl+Shift+O", true},
                                      {"Memory Map...", "Ctrl+Shift+M", true},
                                      {"Back", "Alt+Left", false},
                                      {"Forward", "Alt+Right", false},
                                      {"Next Section", "Alt+Down", true},
                                      {"Previous Section", "Alt+Up", true},
                                      {"Dump or Listing", "Ctrl+B", true},
                                      {"Changes...", "Ctrl+Shift+D", true},
                                      {"Next Change", "F7", false},
                                      {"Previous Change", "Shift+F7", false},
                                      {"Findings...", "Ctrl+Shift+E", true},
                                      {"Next Finding", "F8", false},
                                      {"Previous Finding", "Shift+F8", false},
                                      {"Reload", "F5", true},
                                  }));
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 18}));
  // On the operand, Follow follows it; then Back is offered and comes back.
  const std::vector<MenuItem> onTarget = menuAt(carl, 24, QStringLiteral("Follow"));
  ASSERT_EQ(onTarget.size(), 22u);
  EXPECT_TRUE(onTarget[6].enabled);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{showCounter, 0}));
  const std::vector<MenuItem> back = menuAt(showCounter, 40, QStringLiteral("Back"));
  ASSERT_EQ(back.size(), 22u);
  EXPECT_TRUE(back[10].enabled);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 24}));

  // A right click inside the selection keeps it, and Copy copies it.
  ClickAt(carl, 17);
  Keys(Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(memo_->SelectedText(), "CARL ShowCounter");
  const std::vector<MenuItem> copy = menuAt(carl, 20, QStringLiteral("Copy"));
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(copy[0].enabled);
  EXPECT_EQ(QApplication::clipboard()->text(), "CARL ShowCounter");
  // The keys still run every command after a menu greyed some out.
  Keys(Qt::Key_Home);
  Keys(Qt::Key_C, Qt::ControlModifier);
  Keys(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(memo_->SelectedText().size(),
            static_cast<qsizetype>(window_->session().report.Text("\n").size()) - 1);
}

// Shift+F12 on a label, an address operand or a listing line's own address lists the lines that
// name it, in report order, with their address, label, instruction and block; Up/Down choose,
// Enter goes there (Alt+Left comes back, Alt+Right goes again), Escape closes and moves nothing.
TEST_F(WorkbenchTest, ReferencesListWhoNamesAnAddressAndGoThere) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  const std::size_t background = LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]");
  auto* list = memo_->findChild<QWidget*>(QStringLiteral("References"));
  EXPECT_EQ(list, nullptr);  // made when first asked for
  struct Case {
    std::size_t line;
    std::size_t column;
    const char* title;
    std::size_t rows;
  };
  for (const Case& test : {
           Case{carl, 24, "References to ShowCounter: 3", 3},         // a label operand
           Case{showCounter, 3, "References to ShowCounter: 3", 3},   // the line's own label
           Case{showCounter, 13, "References to ShowCounter: 3", 3},  // its own address
           Case{showCounter, 40, "References to AppCounter: 4", 4},   // a variable
           Case{LineOf("1402 E7 0E       JRS  NZ, 1411H"), 28, "References to 1411H: 1", 1},
           Case{LineOf("1011 38          XOR  A, A"), 20, "References to 1011H: 0", 0},
       }) {
    ClickAt(test.line, test.column);
    Keys(Qt::Key_F12, Qt::ShiftModifier);
    list = memo_->findChild<QWidget*>(QStringLiteral("References"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible()) << test.title;
    EXPECT_EQ(Find<QLabel>(*memo_, "ReferencesTitle")->text(), test.title);
    EXPECT_EQ(Find<QTreeView>(*memo_, "ReferencesRows")->accessibleName(), test.title);
    EXPECT_EQ(Rows(*memo_, "References").size(), test.rows) << test.title;
    EXPECT_EQ(window_->focusWidget(), Find<QTreeView>(*memo_, "ReferencesRows"));
    Keys(Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(window_->focusWidget(), memo_);
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{test.line, test.column})) << test.title;
  }

  ClickAt(background, 3);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(Find<QLabel>(*memo_, "ReferencesTitle")->text(), "References to Background: 0");
  Keys(Qt::Key_Escape);
  ClickAt(carl, 24);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(Rows(*memo_, "References"),
            (std::vector<std::vector<std::string>>{
                {"1016", "", "CARL ShowCounter", "COMMON (WATCH.app #1)"},
                {"140E", "", "JRL  ShowCounter", "STATE 00 (WATCH.app #1)"},
                {"141D", "", "JRL  ShowCounter", "STATE 00 (WATCH.app #1)"},
            }));
  Keys(Qt::Key_Down);
  Keys(Qt::Key_Down);
  Keys(Qt::Key_Return);
  const std::size_t third = LineOf("141D F3 FB FB    JRL  ShowCounter");
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(window_->focusWidget(), memo_);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{third, 0}));
  EXPECT_EQ(memo_->LandingLine(), third);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 24}));
  Keys(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{third, 0}));
  Keys(Qt::Key_Right, Qt::AltModifier);  // nothing further forward
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{third, 0}));

  // A double click on a row goes there too.
  ClickAt(carl, 24);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  auto* rows = Find<QTreeView>(*memo_, "ReferencesRows");
  const QRect second = rows->visualRect(rows->model()->index(1, 2));
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{LineOf("140E F3 0A FC    JRL  ShowCounter"), 0}));
  EXPECT_FALSE(list->isVisible());

  // Where no address is, a note by the caret says so.
  ClickAt(LineOf("Name=Counter"), 2);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(memo_->NoteShown(), "No address here");
}

// F12 follows a jump; on an operand naming an address where no instruction is listed (a
// variable) it lists the references instead, and on what names nothing a small note by the caret
// says so, without opening the Go to field: the keyboard stays in the report, and the note goes
// with the next key. A screen reader is told the note as an alert.
TEST_F(WorkbenchTest, F12OnAVariableListsItsReferencesAndOnNothingSaysSo) {
  const std::size_t line = LineOf("1008 CE D0 10 02 LD   A, [AppCounter]");
  ClickAt(line, 26);
  Keys(Qt::Key_F12);
  auto* list = Find<QWidget>(*memo_, "References");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(Find<QLabel>(*memo_, "ReferencesTitle")->text(), "References to AppCounter: 4");
  Keys(Qt::Key_Escape);

  for (const auto& [at, column] : std::initializer_list<std::pair<std::size_t, std::size_t>>{
           {line, 18},                                     // the mnemonic
           {LineOf("1004 96 01       BIT  A, #01H"), 24},  // an immediate
           {LineOf("Name=Counter"), 1}}) {
    ClickAt(at, column);
    Keys(Qt::Key_F12);
    EXPECT_FALSE(list->isVisible()) << Line(*window_, at);
    EXPECT_EQ(memo_->NoteShown(), "Nothing to follow here") << Line(*window_, at);
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{at, column}));
    auto* bar = memo_->findChild<QWidget*>(QStringLiteral("ReportBar"));
    EXPECT_TRUE(bar == nullptr || !bar->isVisible()) << Line(*window_, at);
    EXPECT_EQ(window_->focusWidget(), memo_);
    // Just under the caret's cell, inside the view.
    auto* note = Find<QLabel>(*memo_, "ReportNote");
    const QRect cell(memo_->mapFromGlobal(memo_->CharacterRect(memo_->Caret()).topLeft()),
                     memo_->CharacterRect(memo_->Caret()).size());
    EXPECT_LE(std::abs(note->y() - cell.bottom()), 4) << Line(*window_, at);
    EXPECT_LE(std::abs(note->x() - cell.left()), 1) << Line(*window_, at);
    EXPECT_TRUE(memo_->viewport()->geometry().contains(note->geometry()));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(note);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::AlertMessage);
    EXPECT_EQ(told->text(QAccessible::Name), "Nothing to follow here");
    Keys(Qt::Key_Right);
    EXPECT_EQ(memo_->NoteShown(), QString());
  }
  // Shift+F12 there too, and a click takes the note away.
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(memo_->NoteShown(), "No address here");
  ClickAt(line, 3);
  EXPECT_EQ(memo_->NoteShown(), QString());
}

// Ctrl+Shift+O lists the report's structure; typing filters it (any part of a name, no regard to
// case or to a number's leading zeros), Up/Down choose and Enter goes there.
TEST_F(WorkbenchTest, OutlineFiltersAsTypedAndGoesToTheChosenItem) {
  memo_->SetCaret(ReportView::Position{5, 2}, false);
  Keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  auto* outline = Find<QWidget>(*memo_, "Outline");
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->isVisible());
  auto* filter = Find<QLineEdit>(*memo_, "OutlineFilter");
  EXPECT_EQ(window_->focusWidget(), filter);
  const auto rows = Rows(*memo_, "Outline");
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"WATCH.app", "load", "2"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"  WATCH.app", "descriptor", "4"}));
  EXPECT_EQ(rows[4],
            (std::vector<std::string>{
                "  WATCH.COD", "code file",
                std::to_string(LineOf("==[FILENAME: " + Path("wristapp/WATCH.COD").toStdString() +
                                      "]=======") +
                               1)}));
  EXPECT_EQ(rows[6],
            (std::vector<std::string>{
                "      Background", "label",
                std::to_string(LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]") + 1)}));
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  for (const Case& test : {
           // Each item found comes under the items that hold it.
           Case{"state 1", {"WATCH.app", "  WATCH.COD", "    STATE 01"}},
           Case{"timer",
                {"TICK.tsk", "  TICK.COD", "    SECOND", "      TimerLoop", "      TimerNext"}},
           Case{"record 2", {"WATCH.app", "  WATCH.DB", "    Record Data 002"}},
           Case{"no such thing", {}},
       }) {
    filter->selectAll();
    QTest::keyClicks(filter, QString::fromLatin1(test.typed));
    std::vector<std::string> names;
    for (const auto& row : Rows(*memo_, "Outline")) names.push_back(row[0]);
    EXPECT_EQ(names, test.names) << test.typed;
  }
  // Enter with nothing left does nothing; Escape closes and the caret stays.
  Keys(Qt::Key_Return);
  EXPECT_TRUE(outline->isVisible());
  Keys(Qt::Key_Escape);
  EXPECT_FALSE(outline->isVisible());
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{5, 2}));

  Keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(filter->text(), QString());
  QTest::keyClicks(filter, QStringLiteral("TIMER"));
  Keys(Qt::Key_Down);
  Keys(Qt::Key_Return);
  const std::size_t timerNext = LineOf("TimerNext:F33C 92          INCw IX");
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{timerNext, 0}));
  EXPECT_EQ(window_->focusWidget(), memo_);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{5, 2}));
}

// The outline names a record as its rule line does, finds each typed word on its own, keeps the
// load and section of what it finds (quieter, so that two loads' STATE 01 can be told apart) with
// the first item found current, and opens on the caret's block.
TEST_F(WorkbenchTest, OutlineRowsAreTheReportsTitlesUnderWhatHoldsThem) {
  window_->LoadFile(Path("wristapp/WATCH.app"));
  const auto open = [&](std::size_t caret) {
    memo_->SetCaret(ReportView::Position{caret, 0}, false);
    Keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  };
  open(0);
  Keys(Qt::Key_Escape);
  auto* rows = Find<QTreeView>(*memo_, "OutlineRows");
  const auto current = [&] { return rows->currentIndex().data().toString().toStdString(); };
  // Opened on the block, else the section, else the load the caret is in: the second load's
  // STATE 01, its database's header block, the task's settings.
  const std::size_t stateOne =
      LineOf("-- STATE 01 code block -----------------------------------------");
  const std::size_t header =
      LineOf("-- Fixed-sized random database type ----------------------------");
  struct Opening {
    std::size_t caret;
    const char* row;
    std::size_t rowLine;
  };
  for (const Opening& test : {
           Opening{
               stateOne + 2, "    STATE 01",
               LineOf(
                   "0x0080 (00128) :                  STATE 1 code block size =    31 (0x001F)")},
           Opening{header + 2, "    Header", header + 1},
           Opening{LineOf("Name=Tick"), "  TICK.tsk", 0},
           Opening{0, "WATCH.app", 0},
       }) {
    open(test.caret);
    EXPECT_EQ(current(), test.row) << Line(*window_, test.caret);
    if (test.rowLine > 0) {
      EXPECT_EQ(rows->currentIndex().siblingAtColumn(2).data().toString().toStdString(),
                std::to_string(test.rowLine + 1))
          << test.row;
    }
    EXPECT_TRUE(rows->visualRect(rows->currentIndex()).intersects(rows->viewport()->rect()));
    Keys(Qt::Key_Escape);
  }

  open(0);
  auto* filter = Find<QLineEdit>(*memo_, "OutlineFilter");
  struct Case {
    const char* typed;
    std::vector<std::string> names;
    const char* current;
  };
  for (const Case& test : {
           Case{"state 1",
                {"WATCH.app", "  WATCH.COD", "    STATE 01", "WATCH.app", "  WATCH.COD",
                 "    STATE 01"},
                "    STATE 01"},
           Case{"data",
                {"WATCH.app", "  WATCH.DB", "    Record Data 001", "    Record Data 002",
                 "    Record Data 003", "WATCH.app", "  WATCH.DB", "    Record Data 001",
                 "    Record Data 002", "    Record Data 003"},
                "    Record Data 001"},
           Case{"watch.db", {"WATCH.app", "  WATCH.DB", "WATCH.app", "  WATCH.DB"}, "  WATCH.DB"},
           Case{"watch", {}, "WATCH.app"},
       }) {
    filter->selectAll();
    QTest::keyClicks(filter, QString::fromLatin1(test.typed));
    if (!test.names.empty()) {
      std::vector<std::string> names;
      for (const auto& row : Rows(*memo_, "Outline")) names.push_back(row[0]);
      EXPECT_EQ(names, test.names) << test.typed;
    }
    EXPECT_EQ(current(), test.current) << test.typed;
    // What is there only as a holder is quieter than what was found.
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
      const QModelIndex index = rows->model()->index(row, 0);
      const bool found =
          QString::fromStdString(index.data().toString().toStdString())
              .contains(QString::fromLatin1(test.typed).split(u' ').first(), Qt::CaseInsensitive);
      EXPECT_EQ(index.data(Qt::ForegroundRole).isValid(), !found)
          << test.typed << ": " << index.data().toString().toStdString();
    }
  }
  // Enter goes to the first item found, in the first load.
  filter->selectAll();
  QTest::keyClicks(filter, QStringLiteral("record 2"));
  Keys(Qt::Key_Return);
  EXPECT_EQ(Line(*window_, memo_->Caret().line), "-- Record Data 002 " + std::string(45, '-'));
  EXPECT_LT(memo_->Caret().line, LineOf("Name=Tick"));
}

// Alt+Down and Alt+Up go from one section's start to the next and the previous one.
TEST_F(WorkbenchTest, AltDownAndAltUpStepFromSectionToSection) {
  std::vector<std::size_t> starts;
  for (std::size_t line = 0; line < Lines(*window_); ++line)
    if (Line(*window_, line).starts_with("==[FILENAME: ")) starts.push_back(line);
  ASSERT_EQ(starts.size(), 8u);  // two descriptors, six companions
  memo_->SetCaret(ReportView::Position{0, 0}, false);
  for (std::size_t start : starts) {
    Keys(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{start, 0}));
  }
  Keys(Qt::Key_Down, Qt::AltModifier);  // none after the last
  EXPECT_EQ(memo_->Caret().line, starts.back());
  memo_->SetCaret(ReportView::Position{starts.back() + 3, 4}, false);
  for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
    Keys(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{*start, 0}));
  }
}

// What the view shows in the cells [first, last) of `line`'s row: whether any pixel there is not
// the view's background.
bool Painted(ReportView& view, std::size_t line, std::size_t first, std::size_t last) {
  const QImage image = view.viewport()->grab().toImage();
  const QFontMetricsF metrics(view.font());
  const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
  const int height = static_cast<int>(std::ceil(metrics.height()));
  const int row = static_cast<int>(line) - view.verticalScrollBar()->value();
  const QRgb background = view.palette().color(QPalette::Base).rgb();
  const qreal scale = image.devicePixelRatio();
  for (int y = row * height + 1; y < (row + 1) * height - 1; ++y)
    for (auto x = static_cast<int>(ReportView::kTextMargin + first * width);
         x < static_cast<int>(ReportView::kTextMargin + last * width); ++x)
      if (x < view.viewport()->width() &&
          image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) != background)
        return true;
  return false;
}

// The line a jump lands on is marked across the view for a moment; a listing line whose address
// other lines name shows how many behind its end, painted only: the text, copy and save do not
// have it.
TEST_F(WorkbenchTest, LandingLineIsMarkedForAMomentAndReferencedLinesShowTheirCount) {
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  const std::size_t next = showCounter + 1;  // 101E, named by nothing
  const auto end = [&](std::size_t line) { return Line(*window_, line).size(); };
  Keys(Qt::Key_G, Qt::ControlModifier);
  QTest::keyClicks(window_->focusWidget(), QStringLiteral("ShowCounter"));
  Keys(Qt::Key_Return);
  ASSERT_EQ(memo_->Caret().line, showCounter);
  EXPECT_EQ(memo_->LandingLine(), showCounter);
  // Past the line's text and its mark, the row is tinted; the next row is not.
  EXPECT_TRUE(Painted(*memo_, showCounter, end(showCounter) + 12, end(showCounter) + 20));
  EXPECT_FALSE(Painted(*memo_, next, end(next) + 12, end(next) + 20));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !memo_->LandingLine(); }, 3000));
  EXPECT_FALSE(Painted(*memo_, showCounter, end(showCounter) + 12, end(showCounter) + 20));

  // The count's mark behind the line's end, none behind a line nothing names.
  memo_->SetCaret(ReportView::Position{next + 2, 0}, false);
  EXPECT_TRUE(Painted(*memo_, showCounter, end(showCounter) + 1, end(showCounter) + 6));
  EXPECT_FALSE(Painted(*memo_, next, end(next) + 1, end(next) + 6));
  // Not in the text: a copy of the line holds the line alone.
  memo_->SetCaret(ReportView::Position{showCounter, 0}, false);
  Keys(Qt::Key_End, Qt::ShiftModifier);
  Keys(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Line(*window_, showCounter));
  EXPECT_EQ(memo_->Selection().LineLength(showCounter), end(showCounter));
}

// With Ctrl held, the target that Ctrl+click follows is underlined under the mouse and the
// pointer is a hand; anywhere else, or without Ctrl, it is the text pointer.
TEST_F(WorkbenchTest, CtrlHeldUnderlinesTheFollowableTargetUnderTheMouse) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  memo_->verticalScrollBar()->setValue(static_cast<int>(carl) - 3);
  memo_->SetCaret(ReportView::Position{carl + 6, 0}, false);
  const QFontMetricsF metrics(memo_->font());
  const auto at = [&](std::size_t line, std::size_t column) {
    return QPoint(
        static_cast<int>(ReportView::kTextMargin + (static_cast<qreal>(column) + 0.25) *
                                                       metrics.horizontalAdvance(QLatin1Char('M'))),
        static_cast<int>((static_cast<int>(line) - memo_->verticalScrollBar()->value()) *
                             std::ceil(metrics.height()) +
                         metrics.height() / 2));
  };
  const auto move = [&](QPoint point, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseMove, point, memo_->viewport()->mapToGlobal(point), Qt::NoButton,
                      Qt::NoButton, modifiers);
    QApplication::sendEvent(memo_->viewport(), &event);
  };
  const auto underlined = [&] {
    // The underline lies under the word's cells, below the text's baseline.
    const QImage image = memo_->viewport()->grab().toImage();
    const QColor link = memo_->palette().color(QPalette::Link);
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == link) return true;
    return false;
  };
  const Qt::CursorShape text = Qt::IBeamCursor;
  move(at(carl, 24), Qt::NoModifier);
  EXPECT_EQ(memo_->viewport()->cursor().shape(), text);
  EXPECT_FALSE(underlined());
  // Ctrl pressed with the mouse still over the target.
  QTest::keyPress(memo_, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(memo_->viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(underlined());
  // Over the mnemonic, nothing to follow.
  move(at(carl, 18), Qt::ControlModifier);
  EXPECT_EQ(memo_->viewport()->cursor().shape(), text);
  EXPECT_FALSE(underlined());
  move(at(carl, 26), Qt::ControlModifier);
  EXPECT_EQ(memo_->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::keyRelease(memo_, Qt::Key_Control);
  EXPECT_EQ(memo_->viewport()->cursor().shape(), text);
  EXPECT_FALSE(underlined());
}

// A screen reader reads the caret's line and the selection through the text interface.
TEST_F(WorkbenchTest, AccessibleTextGivesTheCaretLineAndTheSelection) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo_);
  ASSERT_NE(accessible, nullptr);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(accessible->state().readOnly);
  const std::size_t line = LineOf("1016 F2 02 00    CARL ShowCounter");
  memo_->SetCaret(ReportView::Position{line, 22}, false);
  int start = 0;
  int end = 0;
  const int caret = text->cursorPosition();
  EXPECT_EQ(text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end),
            "1016 F2 02 00    CARL ShowCounter");
  EXPECT_EQ(caret - start, 22);
  EXPECT_EQ(text->textAtOffset(caret, QAccessible::WordBoundary, &start, &end), "ShowCounter");
  EXPECT_EQ(text->selectionCount(), 0);
  for (int i = 0; i < 4; ++i) Keys(Qt::Key_Right, Qt::ShiftModifier);
  Keys(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(text->text(start, end), memo_->SelectedText());
  EXPECT_TRUE(memo_->SelectedText().startsWith("Show"));
  EXPECT_EQ(text->characterCount(),
            static_cast<int>(window_->session().report.Text("\n").size()) - 1);
}

// Where each character lies on the screen, so that a magnifier can follow the caret, and the text
// around a place one unit at a time.
TEST_F(WorkbenchTest, AccessibleTextTellsWhereCharactersLieAndTheUnitsAroundThem) {
  window_->LoadFile(Path("wristapp/WATCH.app"));
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo_)->textInterface();
  ASSERT_NE(text, nullptr);
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  memo_->SetCaret(ReportView::Position{carl, 22}, false);
  const int caret = text->cursorPosition();
  // The caret's character is the cell that a click there lands in.
  const QRect cell = text->characterRect(caret);
  ASSERT_TRUE(cell.isValid());
  EXPECT_TRUE(memo_->viewport()->rect().contains(memo_->viewport()->mapFromGlobal(cell.center())));
  EXPECT_EQ(text->offsetAtPoint(cell.center() - QPoint(cell.width() / 4, 0)), caret);
  // The next character is the next cell along; the line's start a line above the next line's.
  const QRect next = text->characterRect(caret + 1);
  EXPECT_EQ(next.top(), cell.top());
  EXPECT_NEAR(next.left() - cell.left(), cell.width(), 1);
  const int lineStart = caret - 22;
  const int below = lineStart + static_cast<int>(Line(*window_, carl).size()) + 1;
  EXPECT_EQ(text->characterRect(below).top() - text->characterRect(lineStart).top(), cell.height());
  EXPECT_EQ(text->characterRect(below).left(), text->characterRect(lineStart).left());
  // Off the report, no place.
  EXPECT_EQ(text->offsetAtPoint(memo_->mapToGlobal(QPoint(-5, -5))), -1);

  struct Case {
    QAccessible::TextBoundaryType boundary;
    const char* before;
    const char* at;
    const char* after;
  };
  for (const Case& test : {
           Case{QAccessible::CharBoundary, "S", "h", "o"},
           Case{QAccessible::WordBoundary, " ", "ShowCounter", "\n"},
           Case{QAccessible::LineBoundary, "BackgroundStore:1012 CE D4 10 02 LD   [AppCounter], A",
                "1016 F2 02 00    CARL ShowCounter", "BackgroundDone:1019 F8          RET  "},
       }) {
    const int at = caret + 1;  // on "h" of "ShowCounter"
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(at, test.boundary, &start, &end), test.at) << test.boundary;
    EXPECT_EQ(text->text(start, end), test.at);
    EXPECT_EQ(text->textBeforeOffset(at, test.boundary, &start, &end), test.before)
        << test.boundary;
    EXPECT_EQ(text->text(start, end), test.before);
    EXPECT_EQ(text->textAfterOffset(at, test.boundary, &start, &end), test.after) << test.boundary;
    EXPECT_EQ(text->text(start, end), test.after);
  }
}

}  // namespace
}  // namespace quillon
