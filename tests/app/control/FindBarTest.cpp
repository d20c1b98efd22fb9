// SPDX-License-Identifier: MIT
// The find bar over a report view of its own, as it is drawn: the Go to field's whole placeholder,
// and its controls apart in a narrow view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <string>

#include "QtPrinters.h"
#include "app/view/ReportView.h"

namespace quillon {
namespace {

class FindBarTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 50; ++i) report_.Append("line " + std::to_string(i));
    view_.SetReport(&report_);
    view_.resize(600, 300);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));
  }

  QWidget* Bar() const { return view_.findChild<QWidget*>(QStringLiteral("ReportBar")); }
  QLineEdit* Field() const { return view_.findChild<QLineEdit*>(QStringLiteral("ReportBarText")); }

  Report report_;
  ReportView view_;
};

// The placeholder as the field draws it is not cut short: the same pixels as in a field with
// room to spare.
TEST_F(FindBarTest, GoToFieldShowsItsWholePlaceholder) {
  QTest::keyClick(&view_, Qt::Key_G, Qt::ControlModifier);
  QLineEdit* field = Field();
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->placeholderText(), "address, label or :line");
  const QImage shown = field->grab().toImage();
  const int width = field->width();
  field->setFixedWidth(width + 200);
  const QImage roomy = field->grab().toImage();
  field->setMinimumWidth(0);
  field->setMaximumWidth(QWIDGETSIZE_MAX);
  const qreal scale = shown.devicePixelRatio();
  int differing = 0;
  // Past the caret at the start and short of the frame at the end.
  for (int y = 0; y < shown.height(); ++y)
    for (int x = static_cast<int>(8 * scale); x < static_cast<int>((width - 4) * scale); ++x)
      if (shown.pixel(x, y) != roomy.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << "the placeholder is cut short in a field " << width << " wide";
  // Finding, the field is as it was.
  QTest::keyClick(field, Qt::Key_Escape);
  QTest::keyClick(&view_, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(field->placeholderText(), QString());
}

// In a narrow view "Match case" and the status go under the field: no control lies over another,
// all within the bar, and the bar within the view. Widened again, one row.
TEST_F(FindBarTest, ANarrowViewKeepsTheBarsControlsApart) {
  QTest::keyClick(&view_, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(Field(), QStringLiteral("line 4"));
  for (const int width : {600, 260, 600}) {
    SCOPED_TRACE(width);
    view_.resize(width, 300);
    QTest::keyClicks(Field(), QStringLiteral("9"));  // the status changes: "1 of 1"
    QTest::keyClick(Field(), Qt::Key_Backspace);
    QWidget* bar = Bar();
    const QList<QWidget*> controls = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
      if (!control->isVisible()) continue;
      EXPECT_TRUE(bar->rect().contains(control->geometry()))
          << control->objectName().toStdString() << " "
          << testing::PrintToString(control->geometry());
      for (QWidget* other : controls) {
        if (other == control || !other->isVisible()) continue;
        EXPECT_FALSE(control->geometry().intersects(other->geometry()))
            << control->metaObject()->className() << " " << other->metaObject()->className();
      }
    }
    EXPECT_TRUE(view_.rect().contains(bar->geometry())) << testing::PrintToString(bar->geometry());
    auto* matchCase = bar->findChild<QCheckBox*>(QStringLiteral("ReportBarCase"));
    const bool oneRow = matchCase->geometry().top() < Field()->geometry().bottom();
    EXPECT_EQ(oneRow, width == 600);
  }
}

}  // namespace
}  // namespace quillon
