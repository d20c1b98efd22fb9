// SPDX-License-Identifier: MIT
// The window over the bundled examples, for the tests of its workbench: go to, jumps, find, the
// lists over the report, notes and notices.
#pragma once

#include "WindowFixture.h"

namespace quillon {

// The rows of a list over the report (references or outline), each as its cells' texts.
inline std::vector<std::vector<std::string>> Rows(const ReportView& view, const char* list) {
  std::vector<std::vector<std::string>> rows;
  const auto* tree = view.findChild<QTreeView*>(QString::fromLatin1(list) + "Rows");
  if (tree == nullptr) return rows;
  const QAbstractItemModel* model = tree->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < model->columnCount(); ++column)
      cells.push_back(model->index(row, column).data().toString().toStdString());
    rows.push_back(cells);
  }
  return rows;
}

// The bundled examples in the test's directory, with their label file: listings with labels,
// jumps to labels and to bare addresses, and the same addresses in several listings.
class WorkbenchTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const QDir examples(QStringLiteral(QUILLON_SOURCE_DIR "/examples"));
    QFile::remove(Path("labels.cfg"));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("labels.cfg")), Path("labels.cfg")));
    for (const char* folder : {"wristapp", "task"}) {
      ASSERT_TRUE(QDir(directory_.path()).mkpath(QString::fromLatin1(folder)));
      const QDir from(examples.filePath(QString::fromLatin1(folder)));
      for (const QString& name : from.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name),
                                directory_.filePath(QString::fromLatin1(folder) + u'/' + name)));
    }
    window_ = StartWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    memo_ = Find<ReportView>(*window_, "Memo");
    window_->LoadFile(Path("wristapp/WATCH.app"));
    window_->LoadFile(Path("task/TICK.tsk"));
  }

  void TearDown() override {
    window_.reset();
    WindowTest::TearDown();
  }

  // The last report line that is `text`, or the first when `first` is set.
  std::size_t LineOf(std::string_view text, bool first = false) const {
    std::size_t found = Lines(*window_);
    for (std::size_t i = 0; i < Lines(*window_); ++i)
      if (Line(*window_, i) == text && (found == Lines(*window_) || !first)) found = i;
    EXPECT_LT(found, Lines(*window_)) << text;
    return found;
  }

  // Puts the caret on `column` of `line` by a click there, as the user does; with Ctrl the click
  // follows a jump.
  void ClickAt(std::size_t line, std::size_t column, Qt::KeyboardModifiers modifiers = {}) {
    memo_->SetCaret(ReportView::Position{line, 0}, false);
    const QFontMetricsF metrics(memo_->font());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    const int height = static_cast<int>(std::ceil(metrics.height()));
    const int row = static_cast<int>(line) - memo_->verticalScrollBar()->value();
    const QPoint point(static_cast<int>(ReportView::kTextMargin + (column + 0.25) * width -
                                        memo_->horizontalScrollBar()->value()),
                       row * height + height / 2);
    QTest::mouseClick(memo_->viewport(), Qt::LeftButton, modifiers, point);
  }

  void Keys(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_->focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }

  std::unique_ptr<TFrmMain> window_;
  ReportView* memo_ = nullptr;
};

}  // namespace quillon
