// SPDX-License-Identifier: MIT
// What the window's tests of changed files and findings share: a fresh working directory of
// their own, which the test fills, and the window as the program starts it there.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>

#include "app/view/ReportView.h"
#include "app/window/Main.h"

namespace quillon {

class WorkingDirectoryTest : public ::testing::Test {
 protected:
  // Into the fresh directory.
  void SetUp() override {
    ASSERT_TRUE(directory_.isValid());
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory_.path()));
  }

  void TearDown() override {
    window_.reset();
    QDir::setCurrent(previous_);
  }

  // Shows the window, active, and finds its report view.
  void Start() {
    window_ = std::make_unique<TFrmMain>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    memo_ = window_->findChild<ReportView*>(QStringLiteral("Memo"));
    ASSERT_TRUE(memo_);
  }

  QString Path(const QString& name) const { return directory_.filePath(name); }

  QTemporaryDir directory_;
  QString previous_;
  std::unique_ptr<TFrmMain> window_;
  ReportView* memo_ = nullptr;
};

}  // namespace quillon
