// SPDX-License-Identifier: MIT
// F5 and the notice of changed files, as the user meets them: a wristapp rebuilt on disk while
// its report is open, then reloaded by key or by the notice's button. Each test runs in a fresh
// working directory with its own wristapp, periodic task and labels.cfg.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QtPrinters.h"
#include "WorkingDirectoryTest.h"
#include "app/view/ReportView.h"
#include "app/window/Main.h"

namespace quillon {
namespace {

void WriteFile(const QString& path, std::string_view bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void Word(std::string& bytes, std::size_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

// A code file of a COMMON block and one block per state, each given as its code bytes.
std::string CodeFile(const std::vector<std::string>& blocks) {
  std::string bytes;
  Word(bytes, 0x0400);
  Word(bytes, 0);
  bytes.push_back(2);
  Word(bytes, blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) Word(bytes, 0);
  for (const std::string& code : blocks) {
    Word(bytes, code.size() + 3);
    bytes.push_back(0);
    bytes += code;
  }
  return bytes;
}

// NOPs (FF) and then `tail`.
std::string Code(std::size_t nops, std::string_view tail = {}) {
  return std::string(nops, '\xFF') + std::string(tail);
}

// The parameter block: the states run at 0x0200, COMMON at 0x0100.
std::string ParameterBlock() {
  std::string bytes(22, '\0');
  Word(bytes, 0x0200);
  Word(bytes, 0x0100);
  Word(bytes, 0);
  return bytes;
}

const std::string kWristApp = "[WristApp]\r\nName=Clock\r\nPAR=CLOCK.PAR\r\nCODE=CLOCK.COD\r\n";
const std::string kTask = "[Periodic Task]\r\nName=Tick\r\nCODE=TICK.COD\r\n";
// Four one-byte blocks at 0xF31A.
const std::string kTaskCode = std::string(
    "\x40\x00\x00\x00\x09\x04\x00\x0F\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x04\x00\x00\xC1\x04\x00\x00\xC2\x04\x00\x00\xC3\x04\x00\x00\xC4",
    32);

class ReloadTest : public WorkingDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WorkingDirectoryTest::SetUp());
    WriteFile(Path("labels.cfg"), "Entry=0200\r\n");
    WriteFile(Path("CLOCK.app"), kWristApp);
    WriteFile(Path("CLOCK.PAR"), ParameterBlock());
    // STATE 1 holds a jump to 0x0204 behind four NOPs: "JRS 0204H" at 0x0202 is F1 00.
    WriteFile(Path("CLOCK.COD"),
              CodeFile({Code(8), Code(6), Code(2, std::string("\xF1\x00", 2)) + Code(4)}));
    WriteFile(Path("TICK.tsk"), kTask);
    WriteFile(Path("TICK.COD"), kTaskCode);
    ASSERT_NO_FATAL_FAILURE(Start());
    notice_ = window_->findChild<QWidget*>(QStringLiteral("ChangeNotice"));
    ASSERT_TRUE(notice_);
  }

  std::size_t Lines() const { return window_->session().report.LineCount(); }
  std::string Line(std::size_t line) const {
    return std::string(window_->session().report.Line(line));
  }
  std::string Text() const { return window_->session().report.Text("\n"); }
  // The first line that is `text` from `from` on.
  std::size_t LineOf(std::string_view text, std::size_t from = 0) const {
    for (std::size_t line = from; line < Lines(); ++line)
      if (window_->session().report.Line(line) == text) return line;
    ADD_FAILURE() << "no line " << text;
    return Lines();
  }
  // The report a window just started shows after loading `paths`.
  std::string FreshReport(const std::vector<const char*>& paths) const {
    TFrmMain fresh;
    for (const char* path : paths) fresh.LoadFile(Path(path));
    return fresh.session().report.Text("\n");
  }

  QWidget* notice_ = nullptr;
};

// The caret's place is found again in the rebuilt report: a listing line by its address in its
// block, another line by its line in its section, with its column and its row in the view.
TEST_F(ReloadTest, F5KeepsTheCaretAtTheSameAddressInTheSameBlockElseTheSameLineOfItsSection) {
  window_->LoadFile(Path("CLOCK.app"));
  window_->LoadFile(Path("TICK.tsk"));
  const std::size_t stateOne =
      LineOf("-- STATE 01 code block -----------------------------------------");
  struct Case {
    std::size_t line;  // where the caret is before the rebuild
    std::string then;  // the caret's line after it
  };
  const std::vector<Case> cases{
      // In STATE 1, which moves down by the lines that COMMON gains.
      {LineOf(" 205 FF          NOP  ", stateOne), " 205 FF          NOP  "},
      // A line of the task's settings, after the wristapp's sections.
      {LineOf("Name=Tick") + 3, "Code file=TICK.COD"},
      // Other lines of a block: its rule, counted from its start; the next block's header fields
      // after its listing, counted back from its end.
      {stateOne, "-- STATE 01 code block -----------------------------------------"},
      {stateOne - 2, "0x0049 (00073) :                  STATE 1 code block size =    11 (0x000B)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.then);
    // Each time the build is put back as it was, and reloaded.
    WriteFile(Path("CLOCK.COD"),
              CodeFile({Code(8), Code(6), Code(2, std::string("\xF1\x00", 2)) + Code(4)}));
    QTest::keyClick(memo_, Qt::Key_F5);
    memo_->SetCaret(ReportView::Position{test.line, 3}, false);
    const int row = static_cast<int>(test.line) - memo_->verticalScrollBar()->value();
    // COMMON gains 40 NOPs: three more dump lines and 40 more listing lines.
    WriteFile(Path("CLOCK.COD"),
              CodeFile({Code(48), Code(6), Code(2, std::string("\xF1\x00", 2)) + Code(4)}));
    QTest::keyClick(memo_, Qt::Key_F5);
    EXPECT_EQ(window_->session().report.Text("\n"), FreshReport({"CLOCK.app", "TICK.tsk"}));
    ASSERT_LT(memo_->Caret().line, Lines());
    EXPECT_EQ(Line(memo_->Caret().line), test.then);
    EXPECT_EQ(memo_->Caret().column, 3u);
    EXPECT_NE(memo_->Caret().line, test.line);
    EXPECT_EQ(static_cast<int>(memo_->Caret().line) - memo_->verticalScrollBar()->value(), row);
    EXPECT_EQ(window_->focusWidget(), memo_);
  }
}

// What a reload makes is what a window just started makes, though this window's earlier loads
// left bytes in its code image, and labels.cfg is read again.
TEST_F(ReloadTest, F5MakesTheReportOfAWindowJustStartedWithLabelsReadAgain) {
  // A COMMON block ending in a NOP, listed after one that left 0x11 behind it: "CP A, #nnH" (32)
  // at its end reads its operand from the image.
  WriteFile(Path("CLOCK.COD"), CodeFile({Code(3, "\xFF\x11"), Code(1)}));
  window_->LoadFile(Path("CLOCK.app"));
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
  WriteFile(Path("CLOCK.COD"), CodeFile({Code(3, "\x32"), Code(1)}));
  window_->LoadFile(Path("CLOCK.app"));
  window_->LoadFile(Path("TICK.tsk"));
  const std::string before = Text();
  EXPECT_NE(before.find(" 103 32 11       CP   A, #11H"), std::string::npos) << before;
  WriteFile(Path("labels.cfg"), "Entry=0200\r\nStart=0100\r\n");
  QTest::keyClick(memo_, Qt::Key_F5);
  const std::string after = Text();
  EXPECT_EQ(after, FreshReport({"CLOCK.app", "TICK.tsk"}));
  EXPECT_NE(after.find(" 103 32 00       CP   A, #00H"), std::string::npos) << after;
  EXPECT_NE(after.find("Start: 100 FF"), std::string::npos) << after;
}

// A file of the report that changes on disk is told by a slim notice over the view, and nothing
// reloads by itself; a file written beside them (the saved report) or only touched is not told.
// The notice's button reloads, as F5 does, and the notice goes.
TEST_F(ReloadTest, ChangedFileOfTheReportIsToldAndOffersReload) {
  window_->LoadFile(Path("CLOCK.app"));
  window_->SaveFile(Path("report.txt"));
  WriteFile(Path("unrelated.txt"), "x");
  QTest::qWait(300);
  EXPECT_FALSE(notice_->isVisible());

  const std::string before = Text();
  // Replaced as a build or an editor does it: a new file renamed over the old one.
  WriteFile(Path("CLOCK.COD.new"), CodeFile({Code(12), Code(6)}));
  ASSERT_TRUE(QFile::remove(Path("CLOCK.COD")));
  ASSERT_TRUE(QFile::rename(Path("CLOCK.COD.new"), Path("CLOCK.COD")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return notice_->isVisible(); }, 5000));
  auto* text = notice_->findChild<QLabel*>(QStringLiteral("ChangeNoticeText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains(QStringLiteral("CLOCK.COD"))) << text->text().toStdString();
  EXPECT_TRUE(text->text().contains(QStringLiteral("F5"))) << text->text().toStdString();
  // Over the view, inside it, the layout as it was.
  const QRect shown(notice_->mapTo(memo_, QPoint(0, 0)), notice_->size());
  EXPECT_TRUE(memo_->rect().contains(shown)) << testing::PrintToString(shown);
  EXPECT_EQ(Text(), before);

  auto* reload = notice_->findChild<QPushButton*>(QStringLiteral("ChangeNoticeReload"));
  QTest::mouseClick(reload, Qt::LeftButton);
  // The notice now tells what the reload found changed, with no button.
  EXPECT_TRUE(text->text().endsWith(QStringLiteral("changes since the last load")))
      << text->text().toStdString();
  EXPECT_FALSE(reload->isVisible());
  EXPECT_NE(Text(), before);
  EXPECT_EQ(Text(), FreshReport({"CLOCK.app"}));
  EXPECT_EQ(window_->focusWidget(), memo_);

  // Changed again after the reload, told again; labels.cfg is one of the report's files too.
  WriteFile(Path("labels.cfg"), "Other=0100\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return reload->isVisible(); }, 5000));
  EXPECT_TRUE(text->text().contains(QStringLiteral("labels.cfg"))) << text->text().toStdString();
  // Clear forgets the files and the notice.
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
  EXPECT_FALSE(notice_->isVisible());
}

// A build whose four states each jump back to their start, Entry, from 0x0201.
std::string StatesCode(std::size_t common) {
  const std::string state = std::string("\xFF\xF1\xFE\xFF\xFF", 5);
  return CodeFile({Code(common), state, state, state, state});
}

// With the keyboard alone: open a build, list who jumps to a label, go there and back, go to STATE
// 3 through the outline, rebuild and reload, and stay at the same address in the same block.
TEST_F(ReloadTest, KeyboardAloneOpensListsGoesAndReloadsInPlace) {
  WriteFile(Path("CLOCK.COD"), StatesCode(4));
  const auto keys = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_->focusWidget(), static_cast<Qt::Key>(key), modifiers);
  };
  const auto type = [&](const char* text) {
    QTest::keyClicks(window_->focusWidget(), QString::fromLatin1(text));
  };
  // The load button from the keyboard, the name typed into the open dialog.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name =
        dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (name == nullptr || !name->isVisible()) return;
    poll.stop();
    // The whole path, as the dialog opens where the last one ended; set rather than typed, so
    // that no name completion stands in the way of Return.
    name->setText(Path("CLOCK.app"));
    QTest::keyClick(name, Qt::Key_Return);
    QTimer::singleShot(3000, dialog, [dialog] {
      if (!dialog->isVisible()) return;
      ADD_FAILURE() << "the open dialog did not take the name";
      dialog->reject();
    });
  });
  poll.start();
  auto* load = window_->findChild<QPushButton*>(QStringLiteral("BtLoad"));
  load->setFocus(Qt::TabFocusReason);
  keys(Qt::Key_Space);
  ASSERT_EQ(window_->focusWidget(), memo_);
  ASSERT_GT(Lines(), 0u);

  keys(Qt::Key_G, Qt::ControlModifier);
  type("Entry");
  keys(Qt::Key_Return);
  const std::size_t entry = memo_->Caret().line;
  EXPECT_EQ(Line(entry), "Entry: 200 FF          NOP  ");
  keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("ReferencesTitle"))->text(),
            "References to Entry: 1");
  keys(Qt::Key_Return);
  const std::size_t jump = memo_->Caret().line;
  EXPECT_EQ(Line(jump), " 201 F1 FE       JRS  Entry");
  // STATE 3's own: each state's jump names its own Entry, and go to lands in the latest listing.
  EXPECT_GT(jump, entry);
  keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, entry);

  keys(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  type("state 3");
  keys(Qt::Key_Return);
  EXPECT_EQ(Line(memo_->Caret().line),
            "0x0030 (00048) :                  STATE 3 code block size =     8 (0x0008)");
  // Down to the NOP at 0x0203 in STATE 3's listing.
  while (Line(memo_->Caret().line) != " 203 FF          NOP  ") keys(Qt::Key_Down);
  const std::size_t before = memo_->Caret().line;

  WriteFile(Path("CLOCK.COD"), StatesCode(40));
  keys(Qt::Key_F5);
  EXPECT_EQ(Line(memo_->Caret().line), " 203 FF          NOP  ");
  EXPECT_GT(memo_->Caret().line, before);
  const ReportOutline& outline = window_->map().Outline();
  const ReportOutline::Item* block =
      outline.Holding(ReportOutline::Kind::Block, memo_->Caret().line);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(outline.Name(*block), "STATE 03");
}

// Go to a label whose address lies inside an instruction that nothing names lands on the line
// that covers it, as Go to its address does; the label comes with labels.cfg read again by F5.
TEST_F(ReloadTest, GoToALabelInsideAnInstructionLandsOnTheCoveringLine) {
  WriteFile(Path("CLOCK.COD"), CodeFile({std::string("\xCE\xD0\x11\x02\xFF", 5), Code(1)}));
  window_->LoadFile(Path("CLOCK.app"));
  WriteFile(Path("labels.cfg"), "Entry=0200\r\nInside=0102\r\n");
  QTest::keyClick(memo_, Qt::Key_F5);
  for (const char* typed : {"Inside", "0102"}) {
    memo_->SetCaret(ReportView::Position{0, 0}, false);
    QTest::keyClick(memo_, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(window_->focusWidget(), QString::fromLatin1(typed));
    QTest::keyClick(window_->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Line(memo_->Caret().line), " 100 CE D0 11 02 LD   A, [0211H]") << typed;
    EXPECT_EQ(window_->focusWidget(), memo_) << typed;
  }
}

// The notice takes room of its own at the foot of the view: it covers no line, the last line
// stays in reach, no control of the form moves. Its text is whole beside its buttons and names
// the file that changed; a screen reader is told it as an alert. Escape in the report or its
// close button puts it away, and the lines take their room back.
TEST_F(ReloadTest, ChangeNoticeTakesItsOwnRoomAndIsPutAwayByEscapeOrItsCloseButton) {
  for (int i = 0; i < 4; ++i) window_->LoadFile(Path("CLOCK.app"));
  std::vector<QRect> before;
  const QList<QWidget*> controls = window_->findChildren<QWidget*>();
  for (QWidget* control : controls) before.push_back(control->geometry());
  const QRect viewport = memo_->viewport()->geometry();
  QTest::keyClick(memo_, Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(memo_->Caret().line, Lines() - 1);

  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Escape" : "close button");
    // A file is told once until the report is made anew.
    if (!byEscape) {
      QTest::keyClick(memo_, Qt::Key_F5);
      // What the reload found is told in the same place, and put away the same way.
      ASSERT_TRUE(notice_->isVisible());
      QTest::keyClick(memo_, Qt::Key_Escape);
      ASSERT_FALSE(notice_->isVisible());
      QTest::keyClick(memo_, Qt::Key_End, Qt::ControlModifier);
    }
    // The third file of the report changes; the first two are only touched.
    WriteFile(Path("CLOCK.app"), kWristApp);
    QFile labels(Path("labels.cfg"));
    ASSERT_TRUE(labels.open(QIODevice::ReadWrite));
    ASSERT_TRUE(labels.setFileTime(QDateTime::currentDateTime().addSecs(byEscape ? 60 : 120),
                                   QFileDevice::FileModificationTime));
    labels.close();
    std::string parameters = ParameterBlock();
    parameters[0] = byEscape ? '\1' : '\2';
    WriteFile(Path("CLOCK.PAR"), parameters);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice_->isVisible(); }, 5000));
    auto* text = notice_->findChild<QLabel*>(QStringLiteral("ChangeNoticeText"));
    auto* reload = notice_->findChild<QPushButton*>(QStringLiteral("ChangeNoticeReload"));
    auto* close = notice_->findChild<QToolButton*>(QStringLiteral("ChangeNoticeClose"));
    ASSERT_TRUE(text && reload && close);
    EXPECT_EQ(text->text(), "CLOCK.PAR has changed on disk. F5 reloads the report.");
    EXPECT_EQ(notice_->toolTip(), Path("CLOCK.PAR"));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(notice_);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::AlertMessage);
    EXPECT_EQ(told->text(QAccessible::Name), text->text());
    // The text whole, left of the buttons, which are as wide as they need.
    EXPECT_GE(text->width(), text->sizeHint().width());
    EXPECT_LE(text->geometry().right(), reload->geometry().left());
    EXPECT_LE(reload->width(), reload->sizeHint().width() + 8);
    EXPECT_LE(reload->geometry().right(), close->geometry().left());

    // Under the lines, inside the view; the lines make room, and the caret's last line is still
    // in sight.
    const QRect shown(notice_->mapTo(memo_, QPoint(0, 0)), notice_->size());
    const QRect lines = memo_->viewport()->geometry();
    EXPECT_TRUE(memo_->rect().contains(shown)) << testing::PrintToString(shown);
    EXPECT_FALSE(lines.intersects(shown)) << testing::PrintToString(lines);
    EXPECT_EQ(lines.top(), viewport.top());
    EXPECT_EQ(lines.bottom() + 1, shown.top());
    EXPECT_LT(lines.height(), viewport.height());
    const int top = memo_->verticalScrollBar()->value();
    EXPECT_GE(static_cast<int>(Lines()) - 1, top);
    EXPECT_LT(static_cast<int>(Lines()) - 1, top + lines.height() / memo_->LineHeight());
    EXPECT_EQ(memo_->verticalScrollBar()->maximum(),
              static_cast<int>(Lines()) - lines.height() / memo_->LineHeight());
    for (int i = 0; i < controls.size(); ++i)
      if (controls[i]->isWindow() || memo_->isAncestorOf(controls[i]))
        continue;
      else
        EXPECT_EQ(controls[i]->geometry(), before[static_cast<std::size_t>(i)])
            << controls[i]->objectName().toStdString();

    if (byEscape) {
      QTest::keyClick(memo_, Qt::Key_Escape);
    } else {
      QTest::mouseClick(close, Qt::LeftButton);
    }
    EXPECT_FALSE(notice_->isVisible());
    EXPECT_EQ(memo_->viewport()->geometry(), viewport);
    EXPECT_EQ(window_->focusWidget(), memo_);
  }
}

}  // namespace
}  // namespace quillon
