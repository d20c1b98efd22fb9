// SPDX-License-Identifier: MIT
// What changed since the last load: the bundled wristapp rebuilt on disk, F5, the notice, the
// changes list, F7 and Shift+F7 and the change bars, as the user meets them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QtPrinters.h"
#include "WorkingDirectoryTest.h"
#include "app/control/ChangeControl.h"
#include "app/model/LineMarks.h"
#include "app/view/ReportView.h"
#include "app/window/Main.h"

namespace quillon {
namespace {

class ChangesTest : public WorkingDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WorkingDirectoryTest::SetUp());
    const QDir examples(QStringLiteral(QUILLON_SOURCE_DIR "/examples"));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("labels.cfg")), Path("labels.cfg")));
    const QDir from(examples.filePath(QStringLiteral("wristapp")));
    for (const QString& name : from.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from.filePath(name), Path(name)));
    for (const QString& name : from.entryList(QDir::Files))
      QFile(Path(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_NO_FATAL_FAILURE(Start());
    notice_ = window_->findChild<QWidget*>(QStringLiteral("ChangeNotice"));
    ASSERT_TRUE(notice_);
  }

  std::string Line(std::size_t line) const {
    return std::string(window_->session().report.Line(line));
  }
  std::size_t LineOf(std::string_view text) const {
    for (std::size_t line = 0; line < window_->session().report.LineCount(); ++line)
      if (Line(line) == text) return line;
    ADD_FAILURE() << "no line " << text;
    return 0;
  }
  // Writes `value` at `offset` of the file `name`, as a rebuild that changed one byte does.
  void Poke(const char* name, qint64 offset, char value) {
    QFile file(Path(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(&value, 1), 1);
  }
  void Keys(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_->focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  QString NoticeText() const {
    return notice_->findChild<QLabel*>(QStringLiteral("ChangeNoticeText"))->text();
  }
  // The lines that carry the change bar (or, removed before them, the mark on their top edge).
  std::vector<std::size_t> MarkedLines() const {
    std::vector<std::size_t> lines;
    LineMarks marks;
    for (std::size_t line = 0; line < window_->session().report.LineCount(); ++line) {
      memo_->MarksOf(line, marks);
      if (marks.change != LineMarks::Change::None) lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::vector<std::string>> ListRows() const {
    auto* rows = memo_->findChild<QTreeView*>(QStringLiteral("ChangesRows"));
    EXPECT_NE(rows, nullptr);
    std::vector<std::vector<std::string>> all;
    if (rows == nullptr) return all;
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < rows->model()->columnCount(); ++column)
        cells.push_back(rows->model()->index(row, column).data().toString().toStdString());
      all.push_back(cells);
    }
    return all;
  }

  QWidget* notice_ = nullptr;
};

// With the keyboard alone: the operand of "100D CP A, #64H" (file offset 0x0020) rebuilt as 63H;
// F5 tells one change, F7 goes to it, the list shows it, and Alt+Left goes back.
TEST_F(ChangesTest, OneChangedOperandIsToldListedMarkedAndReached) {
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  const std::size_t start = memo_->Caret().line;
  Poke("WATCH.COD", 0x20, 0x63);
  Keys(Qt::Key_F5);
  EXPECT_TRUE(notice_->isVisible());
  EXPECT_EQ(NoticeText(), QStringLiteral("1 change since the last load"));
  const std::size_t changed = LineOf("100D 32 63       CP   A, #63H");
  EXPECT_EQ(MarkedLines(), std::vector<std::size_t>{changed});

  Keys(Qt::Key_F7);
  EXPECT_EQ(memo_->Caret().line, changed);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, start);
  Keys(Qt::Key_F7, Qt::ShiftModifier);
  EXPECT_EQ(memo_->Caret().line, changed);

  memo_->SetCaret(ReportView::Position{0, 0}, false);
  Keys(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("ChangesTitle"))->text(),
            QStringLiteral("Changes since the last load: 1"));
  EXPECT_EQ(ListRows(),
            (std::vector<std::vector<std::string>>{
                {"WATCH.COD COMMON", "changed", "100D CP A, #64H \u2192 100D CP A, #63H"}}));
  Keys(Qt::Key_Return);
  EXPECT_EQ(memo_->Caret().line, changed);
  EXPECT_EQ(window_->focusWidget(), memo_);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, 0u);

  // Painted only: the text, a copy and a save have nothing of it.
  EXPECT_EQ(memo_->LineTextAt(changed), QStringLiteral("100D 32 63       CP   A, #63H"));
  // Clear forgets the changes.
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  EXPECT_TRUE(MarkedLines().empty());
}

// How many changes the notice tells, with the listing and the dumps shown or not: a block's
// counts line is no change of its own, and a reload of the same bytes finds none.
TEST_F(ChangesTest, TheNoticeCountsTheChangesWhateverTheListingShows) {
  struct Case {
    bool listing;
    bool dumps;
    std::vector<std::pair<qint64, char>> pokes;  // in WATCH.COD
    const char* notice;
  };
  for (const Case& test : {
           Case{true, true, {}, "No change since the last load"},
           Case{true, true, {{0x20, 0x63}}, "1 change since the last load"},
           Case{false, true, {{0x20, 0x63}}, "1 change since the last load"},
           Case{false, false, {{0x20, 0x63}}, "1 change since the last load"},
           // An operand, a field and the specific header's bytes.
           Case{true,
                true,
                {{0x20, 0x63}, {0x02, 0x17}, {0x07, 0x03}},
                "3 changes since the last load"},
       }) {
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
    QFile::remove(Path(QStringLiteral("WATCH.COD")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.COD"),
                            Path(QStringLiteral("WATCH.COD"))));
    QFile(Path(QStringLiteral("WATCH.COD"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    window_->findChild<QCheckBox*>(QStringLiteral("CBDispDis"))->setChecked(test.listing);
    window_->findChild<QCheckBox*>(QStringLiteral("CBDispCodeBlock"))->setChecked(test.dumps);
    window_->LoadFile(Path(QStringLiteral("WATCH.app")));
    for (const auto& [offset, value] : test.pokes) Poke("WATCH.COD", offset, value);
    Keys(Qt::Key_F5);
    EXPECT_EQ(NoticeText().toStdString(), test.notice)
        << test.listing << test.dumps << test.pokes.size();
    EXPECT_EQ(MarkedLines().size(), test.pokes.size()) << test.listing << test.dumps;
  }
}

// After Clear there is no last load to compare with: F5 tells no change, and the notice of the
// loads that Clear forgot goes away.
TEST_F(ChangesTest, FiveAfterClearTellsNoChange) {
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  Poke("WATCH.COD", 0x20, 0x63);
  Keys(Qt::Key_F5);
  ASSERT_TRUE(notice_->isVisible());
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
  ASSERT_EQ(window_->focusWidget(), memo_);
  Keys(Qt::Key_F5);
  EXPECT_FALSE(notice_->isVisible()) << NoticeText().toStdString();
  EXPECT_EQ(window_->session().report.LineCount(), 0u);
}

// A removed instruction is shown at the place it left: STATE 01 rebuilt one byte shorter, without
// its last RET, marks the line after its listing's end on its top edge, and the list tells it
// with the size field and the file size that changed with it.
TEST_F(ChangesTest, ARemovedInstructionIsMarkedWhereItWas) {
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  const std::size_t last = LineOf("RunningDone:141B F8          RET  ");
  QFile file(Path(QStringLiteral("WATCH.COD")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.resize(file.size() - 1));
  file.close();
  Poke("WATCH.COD", 0x80, 30);  // STATE 1 code block size
  Keys(Qt::Key_F5);
  EXPECT_EQ(NoticeText(), QStringLiteral("3 changes since the last load"));
  Keys(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  const std::vector<std::vector<std::string>> rows = ListRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"WATCH.COD STATE 01", "removed", "141B RET → none"}),
            rows.end())
      << testing::PrintToString(rows);
  Keys(Qt::Key_Escape);
  // The RET's line is now the blank line after the block's listing.
  LineMarks marks;
  memo_->MarksOf(last, marks);
  EXPECT_EQ(marks.change, LineMarks::Change::RemovedBefore);
  EXPECT_EQ(memo_->LineTextAt(last), QString());
  EXPECT_EQ(memo_->LineTextAt(last - 1), QStringLiteral("1418 FB 44 00    CALL [SysSetState]"));
}

using LineBytesTest = ChangesTest;

// The caret on STATE 00's "1402 E7 0E JRS NZ, 1411H" tints its two bytes in the block's dump and
// the status tells where they are in WATCH.COD; Ctrl+B goes to the first of them and back, each a
// jump that Alt+Left returns from.
TEST_F(LineBytesTest, AListingLinesBytesAreTintedToldAndReachedByCtrlB) {
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  const std::size_t jump = LineOf("1402 E7 0E       JRS  NZ, 1411H");
  const std::size_t dump =
      LineOf("0x0056 (00086) : 32 01 E7 0E CE D0 11 02 22 FE CE D4 11 02 F3 0A ");
  memo_->setFocus();
  memo_->SetCaret(ReportView::Position{jump, 3}, false);
  EXPECT_EQ(memo_->StatusShown(), QStringLiteral("WATCH.COD 0x0058 (00088), 2 bytes"));
  LineMarks marks;
  for (std::size_t line = 0; line < window_->session().report.LineCount(); ++line) {
    memo_->MarksOf(line, marks);
    if (line != dump) {
      EXPECT_TRUE(marks.tinted.empty()) << Line(line);
      continue;
    }
    ASSERT_EQ(marks.tinted.size(), 1u);
    // "E7 0E" from column 23 on.
    EXPECT_EQ(marks.tinted[0].first, 23u);
    EXPECT_EQ(marks.tinted[0].last, 28u);
  }

  Keys(Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{dump, 23}));
  EXPECT_EQ(memo_->StatusShown(), QStringLiteral("WATCH.COD 0x0056 (00086), 16 bytes"));
  // From any digit of a dump byte to the instruction that covers it: 0x0059 is 1402's second.
  memo_->SetCaret(ReportView::Position{dump, 27}, false);
  Keys(Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{jump, 0}));
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{dump, 27}));

  // The status takes room of its own: the view's lines end above it.
  auto* status = memo_->findChild<QLabel*>(QStringLiteral("ReportStatus"));
  ASSERT_NE(status, nullptr);
  const QRect shown(status->mapTo(memo_, QPoint(0, 0)), status->size());
  EXPECT_GT(shown.top(), memo_->viewport()->geometry().bottom());
  EXPECT_TRUE(memo_->rect().contains(shown)) << testing::PrintToString(shown);
}

// What the status tells of each kind of line.
TEST_F(LineBytesTest, TheStatusTellsTheFileAndOffsetOrLineOfEachKindOfLine) {
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  struct Case {
    const char* line;
    const char* status;
  };
  for (const Case& test : {
           Case{"0x0016 (00022) :                      StateManagerAddress =  5120 (0x1400)",
                "WATCH.PAR 0x0016 (00022), 2 bytes"},
           Case{"0x0007 (00007) : 02 00                                   ",
                "WATCH.COD 0x0007 (00007), 2 bytes"},
           Case{"0x0011 (00017) :                                 Reserved =     0 (0x00)",
                "WATCH.COD 0x0011 (00017), 1 byte"},
           Case{"05                            Banner Line 2 = START/STOP", "WATCH.scr line 5"},
           Case{"Name=Counter", "WATCH.app line 3"},
           Case{"100D 32 64       CP   A, #64H", "WATCH.COD 0x001F (00031), 2 bytes"},
           Case{"-- STATE 00 code block -----------------------------------------", ""},
           Case{"** Wristapp analysis **", ""},
       }) {
    memo_->SetCaret(ReportView::Position{LineOf(test.line), 0}, false);
    EXPECT_EQ(memo_->StatusShown().toStdString(), test.status) << test.line;
  }
}

// The find bar's Bytes mode finds a byte sequence in every dumped region, whatever the dumps and
// listings show, never across two regions, and goes to the line that holds its first byte.
TEST_F(LineBytesTest, FindBytesGoesToTheLineThatHoldsTheFirstByte) {
  struct Case {
    bool shown;  // the listing and the dumps
    const char* typed;
    const char* status;
    const char* line;  // where the first match from the report's start goes
    std::size_t column;
  };
  for (const Case& test : {
           Case{true, "ce d0 11", "1 of 3", "Background:1000 CE D0 11 02 LD   A, [AppFlags]", 0},
           Case{true, "CED011", "1 of 3", "Background:1000 CE D0 11 02 LD   A, [AppFlags]", 0},
           Case{true, "0c00", "1 of 1", "0x000E (00014) : 63 0C 00 01                             ",
                20},
           // The end of one database record and the start of the next.
           Case{true, "15 00 63", "Not found", nullptr, 0},
           Case{true, "c", "Hex digit pairs, as CE 67", nullptr, 0},
           Case{false, "ce d0 11", "1 of 3",
                "0x000F (00015) :                   COMMON code block size =    68 (0x0044)", 0},
       }) {
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
    window_->findChild<QCheckBox*>(QStringLiteral("CBDispDis"))->setChecked(test.shown);
    window_->findChild<QCheckBox*>(QStringLiteral("CBDispCodeBlock"))->setChecked(test.shown);
    window_->LoadFile(Path(QStringLiteral("WATCH.app")));
    memo_->SetCaret(ReportView::Position{0, 0}, false);
    Keys(Qt::Key_F, Qt::ControlModifier);
    auto* bytes = memo_->findChild<QCheckBox*>(QStringLiteral("ReportBarBytes"));
    auto* text = memo_->findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
    auto* status = memo_->findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
    ASSERT_TRUE(bytes && text && status);
    bytes->setChecked(true);
    text->selectAll();
    QTest::keyClicks(text, QString::fromLatin1(test.typed));
    EXPECT_EQ(status->text().toStdString(), test.status) << test.typed;
    if (test.line != nullptr) {
      EXPECT_EQ(memo_->Caret(), (ReportView::Position{LineOf(test.line), test.column}))
          << test.typed;
    }
    Keys(Qt::Key_Escape);
  }
  // F3 goes on, wrapping around: from COMMON's to STATE 00's and STATE 01's, then COMMON's again.
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
  window_->findChild<QCheckBox*>(QStringLiteral("CBDispDis"))->setChecked(true);
  window_->findChild<QCheckBox*>(QStringLiteral("CBDispCodeBlock"))->setChecked(true);
  window_->LoadFile(Path(QStringLiteral("WATCH.app")));
  memo_->SetCaret(ReportView::Position{0, 0}, false);
  Keys(Qt::Key_F, Qt::ControlModifier);
  auto* text = memo_->findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("ced011"));
  Keys(Qt::Key_Escape);
  std::vector<std::size_t> lines;
  for (int i = 0; i < 4; ++i) {
    Keys(Qt::Key_F3);
    lines.push_back(memo_->Caret().line);
  }
  const std::size_t common = LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]");
  EXPECT_LT(common, lines[0]);
  EXPECT_LT(lines[0], lines[1]);
  EXPECT_EQ(lines[2], common);
  EXPECT_EQ(lines[3], lines[0]);
}

}  // namespace
}  // namespace quillon
