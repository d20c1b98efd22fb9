// SPDX-License-Identifier: MIT
// What the checks find, in the window: the findings list (Ctrl+Shift+E) with its severity and
// text filters, Enter, F8 and Shift+F8, the finding marks, F5 and the rules file beside
// labels.cfg, as the user meets them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

#include "QtPrinters.h"
#include "WorkingDirectoryTest.h"
#include "app/model/LineMarks.h"
#include "app/view/ReportView.h"
#include "app/window/Main.h"

namespace quillon {
namespace {

class FindingsTest : public WorkingDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WorkingDirectoryTest::SetUp());
    const QDir examples(QStringLiteral(QUILLON_SOURCE_DIR "/examples"));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("labels.cfg")), Path("labels.cfg")));
    for (const char* build : {"bad-on-path", "trailing-bytes", "bad-opcode"}) {
      const QDir from(examples.filePath(QStringLiteral("broken/") + QLatin1String(build)));
      QDir(directory_.path()).mkdir(QLatin1String(build));
      for (const QString& name : from.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name), Path(QLatin1String(build) + '/' + name)));
    }
  }

  void Keys(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_->focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  std::vector<std::string> Rows(int column) const {
    auto* rows = memo_->findChild<QTreeView*>(QStringLiteral("FindingsRows"));
    EXPECT_NE(rows, nullptr);
    std::vector<std::string> all;
    if (rows == nullptr) return all;
    for (int row = 0; row < rows->model()->rowCount(); ++row)
      all.push_back(rows->model()->index(row, column).data().toString().toStdString());
    return all;
  }
  QString Title() const {
    return window_->findChild<QLabel*>(QStringLiteral("FindingsTitle"))->text();
  }
  // The lines that carry a finding mark, and their marks.
  std::vector<std::pair<std::size_t, std::string>> Marked() const {
    std::vector<std::pair<std::size_t, std::string>> lines;
    LineMarks marks;
    for (std::size_t line = 0; line < window_->session().report.LineCount(); ++line) {
      memo_->MarksOf(line, marks);
      if (!marks.finding.empty()) lines.emplace_back(line, marks.finding);
    }
    return lines;
  }
  std::string Line(std::size_t line) const {
    return std::string(window_->session().report.Line(line));
  }
};

TEST_F(FindingsTest, TheListFiltersAndGoesToTheLineMarksAndF8Follow) {
  Start();
  window_->LoadFile(Path(QStringLiteral("bad-on-path/WATCH.app")));
  window_->LoadFile(Path(QStringLiteral("trailing-bytes/WATCH.app")));
  const std::size_t start = memo_->Caret().line;

  Keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Title(), QStringLiteral("Findings: 4 (default rules, no quillon-rules.ini)"));
  EXPECT_EQ(Rows(1),
            (std::vector<std::string>{"bad-opcode", "bad-on-path", "unreached", "trailing-bytes"}));
  EXPECT_EQ(Rows(0), (std::vector<std::string>{"warning", "error", "note", "warning"}));
  // By severity, then by text too.
  auto* severity = window_->findChild<QComboBox*>(QStringLiteral("FindingsChoice"));
  ASSERT_NE(severity, nullptr);
  severity->setCurrentIndex(2);  // warnings
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"bad-opcode", "trailing-bytes"}));
  EXPECT_EQ(Title(), QStringLiteral("Findings: 2 of 4 (default rules, no quillon-rules.ini)"));
  QTest::keyClicks(window_->findChild<QLineEdit*>(QStringLiteral("FindingsFilter")), "PAR");
  EXPECT_EQ(Rows(1), std::vector<std::string>{"trailing-bytes"});
  severity->setCurrentIndex(0);
  window_->findChild<QLineEdit*>(QStringLiteral("FindingsFilter"))->setFocus();
  EXPECT_EQ(Rows(1), std::vector<std::string>{"trailing-bytes"});
  // Enter goes to its line, into the history.
  Keys(Qt::Key_Return);
  EXPECT_EQ(window_->focusWidget(), memo_);
  const std::size_t parameters = memo_->Caret().line;
  EXPECT_NE(Line(parameters).find("WATCH.PAR"), std::string::npos) << Line(parameters);
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret().line, start);

  // The marks, painted only.
  const auto marked = Marked();
  ASSERT_EQ(marked.size(), 3u);
  // The control flow's mark tells the BAD opcode on a path in words; the checks' marks the rest.
  EXPECT_EQ(marked[0].second, "\u26A0 BAD");
  EXPECT_EQ(Line(marked[0].first).substr(0, 4), "1408");
  EXPECT_EQ(marked[1].second, "\u25A0 unreached");
  EXPECT_EQ(marked[2].first, parameters);
  EXPECT_EQ(memo_->LineTextAt(marked[0].first).toStdString(), Line(marked[0].first));
  // F8 and Shift+F8 from the top, wrapping around.
  memo_->SetCaret(ReportView::Position{0, 0}, false);
  Keys(Qt::Key_F8);
  EXPECT_EQ(memo_->Caret().line, marked[0].first);
  Keys(Qt::Key_F8);
  EXPECT_EQ(memo_->Caret().line, marked[1].first);
  Keys(Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(memo_->Caret().line, marked[0].first);
  Keys(Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(memo_->Caret().line, marked[2].first);

  // Clear forgets them.
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("BtClear")), Qt::LeftButton);
  EXPECT_TRUE(Marked().empty());
}

// Two findings on one line, a BAD opcode that no path reaches: one mark and the count of the rest.
TEST_F(FindingsTest, OneMarkTellsHowManyMoreFindingsTheLineHas) {
  Start();
  window_->LoadFile(Path(QStringLiteral("bad-opcode/WATCH.app")));
  const auto marked = Marked();
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(Line(marked[0].first).substr(0, 7), "141C 7C");
  EXPECT_EQ(marked[0].second, "\u25A0 bad-opcode +1");
}

// The rules file beside labels.cfg is read at start-up and on F5; its mistakes are findings of
// their lines, never the error box.
TEST_F(FindingsTest, TheRulesFileIsReadAtStartAndOnF5) {
  QFile rules(Path(QStringLiteral("quillon-rules.ini")));
  ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
  rules.write("[rules]\ntrailing-bytes = off\n");
  rules.close();
  Start();
  window_->LoadFile(Path(QStringLiteral("trailing-bytes/WATCH.app")));
  Keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Title(), QStringLiteral("Findings: 0 (rules from quillon-rules.ini)"));
  Keys(Qt::Key_Escape);

  ASSERT_TRUE(rules.open(QIODevice::WriteOnly | QIODevice::Truncate));
  rules.write("[rules]\ntrailing-bytes = loud\n");
  rules.close();
  Keys(Qt::Key_F5);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  Keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"rules-file", "trailing-bytes"}));
  EXPECT_EQ(Rows(2)[0], "quillon-rules.ini: line 2");
}

}  // namespace
}  // namespace quillon
