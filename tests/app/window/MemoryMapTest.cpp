// SPDX-License-Identifier: MIT
// The window's memory map, by real keys, clicks and mouse moves and by what it paints: it opens
// over the report without moving a control, the keyboard goes from block to block, a chosen block
// goes to its listing (or, with listings off, to the rule over its dump) into the history, and
// each block tells its range, size and file offset, to the eye and to a screen reader.
#include <QAbstractButton>
#include <QCheckBox>
#include <QScrollArea>
#include <map>
#include <string>
#include <vector>

#include "WorkbenchFixture.h"
#include "app/control/MapControl.h"
#include "app/view/MemoryMapView.h"

namespace quillon {
namespace {

// The examples, then the wristapp LAPS, whose COMMON block runs into its STATE area.
class MemoryMapTest : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    const QDir from(QStringLiteral(QUILLON_SOURCE_DIR "/examples/wristapp-laps"));
    ASSERT_TRUE(QDir(directory_.path()).mkpath(QStringLiteral("wristapp-laps")));
    for (const QString& name : from.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from.filePath(name),
                              directory_.filePath(QStringLiteral("wristapp-laps/") + name)));
    window_->LoadFile(Path("wristapp-laps/LAPS.app"));
  }

  MemoryMapView* OpenMap() {
    Keys(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    MemoryMapView* map = memo_->MemoryMap().Shown();
    EXPECT_NE(map, nullptr);
    if (map != nullptr) {
      EXPECT_TRUE(map->isVisible());
    }
    return map;
  }

  // The index of the focused block among the map's.
  static int Focused(const MemoryMapView& map) {
    for (std::size_t i = 0; i < map.Picture().blocks.size(); ++i)
      if (map.BlockControl(i)->hasFocus()) return static_cast<int>(i);
    return -1;
  }

  // The geometry of every control of the window, the map's own aside.
  std::map<std::string, QRect> Controls() const {
    std::map<std::string, QRect> controls;
    for (const QWidget* widget : window_->findChildren<QWidget*>()) {
      bool inMap = false;
      for (const QWidget* up = widget; up != nullptr; up = up->parentWidget())
        inMap = inMap || up->objectName().startsWith("MemoryMap");
      if (widget->objectName().isEmpty() || inMap) continue;
      controls[widget->objectName().toStdString()] = widget->geometry();
    }
    return controls;
  }
};

// Ctrl+Shift+M shows the map over the report's lines, with the keyboard on the first block, and no
// control of the window moves; each block is named by its load, range, size and file offset.
TEST_F(MemoryMapTest, OpensOverTheReportAndNamesEveryBlock) {
  const std::map<std::string, QRect> before = Controls();
  MemoryMapView* map = OpenMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Controls(), before);
  EXPECT_TRUE(memo_->viewport()->geometry().contains(map->geometry()));
  const std::string watch = Path("wristapp/WATCH.COD").toStdString();
  const std::string laps = Path("wristapp-laps/LAPS.COD").toStdString();
  const std::vector<std::string> expected = {
      "Load 1: COMMON: 1000-1040, 65 (0x0041) bytes, " + watch + " at offset 18 (0x0012)",
      "Load 1: STATE 00: 1400-1429, 42 (0x002A) bytes, " + watch + " at offset 86 (0x0056)",
      "Load 1: STATE 01: 1400-141B, 28 (0x001C) bytes, " + watch + " at offset 131 (0x0083)",
  };
  ASSERT_EQ(map->Picture().blocks.size(), 3u + 4 + 3);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(map->BlockControl(i)->accessibleName().toStdString(), expected[i]);
  EXPECT_EQ(map->BlockControl(8)->accessibleName().toStdString(),
            "Load 3: STATE 00: 2030-205E, 47 (0x002F) bytes, " + laps + " at offset 78 (0x004E)");
  for (std::size_t i = 0; i < map->Picture().blocks.size(); ++i) {
    QAccessibleInterface* block = QAccessible::queryAccessibleInterface(map->BlockControl(i));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->text(QAccessible::Name), map->BlockControl(i)->accessibleName());
    EXPECT_EQ(block->role(), QAccessible::Button);
  }
  EXPECT_EQ(Find<QLabel>(*map, "MemoryMapTitle")->text(), "Memory map of 3 loads");
  EXPECT_EQ(Focused(*map), 0);
  EXPECT_EQ(map->Told().toStdString(), expected[0]);

  // Escape closes it, and the keyboard is back in the report.
  Keys(Qt::Key_Escape);
  EXPECT_FALSE(map->isVisible());
  EXPECT_TRUE(memo_->hasFocus());
}

// Tab and the arrows go from block to block and round, telling each; Enter goes to the block's
// first listing line, and Back returns to where the caret was.
TEST_F(MemoryMapTest, KeysGoFromBlockToBlockAndEnterToItsListing) {
  const std::size_t from = LineOf("1016 F2 02 00    CARL ShowCounter");
  ClickAt(from, 5);
  MemoryMapView* map = OpenMap();
  ASSERT_NE(map, nullptr);
  const int blocks = static_cast<int>(map->Picture().blocks.size());
  Keys(Qt::Key_Tab);
  EXPECT_EQ(Focused(*map), 1);
  Keys(Qt::Key_Right);
  EXPECT_EQ(Focused(*map), 2);
  EXPECT_EQ(map->Told(), map->BlockControl(2)->accessibleName());
  Keys(Qt::Key_Down);
  Keys(Qt::Key_Left);
  Keys(Qt::Key_Up);
  EXPECT_EQ(Focused(*map), 1);
  Keys(Qt::Key_Tab, Qt::ShiftModifier);
  Keys(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(*map), blocks - 1);
  EXPECT_TRUE(map->isVisible());
  Keys(Qt::Key_Tab);
  Keys(Qt::Key_Tab);
  Keys(Qt::Key_Tab);
  EXPECT_EQ(Focused(*map), 2);

  // STATE 01 of the first load: its own first line, not STATE 00's at the same address.
  Keys(Qt::Key_Return);
  EXPECT_FALSE(map->isVisible());
  EXPECT_TRUE(memo_->hasFocus());
  const std::size_t stateOne = LineOf("StateEntry:1400 32 01       CP   A, #01H");
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{stateOne, 0}));
  Keys(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{from, 5}));
}

// A click on a block goes to it; with listings off, to the rule over its dump.
TEST_F(MemoryMapTest, ClickGoesToTheBlockOrItsRuleWithoutListings) {
  MemoryMapView* map = OpenMap();
  ASSERT_NE(map, nullptr);
  QWidget* task = map->BlockControl(4);  // MINUTE of TICK
  QTest::mouseClick(task, Qt::LeftButton, {}, task->rect().center());
  EXPECT_FALSE(map->isVisible());
  const std::size_t minute =
      LineOf("-- MINUTE code block -------------------------------------------");
  EXPECT_GT(memo_->Caret().line, minute);
  EXPECT_EQ(memo_->Caret().line, LineOf("TaskEntry:F31A CE D0 81 02 LD   A, [TickMinutes]"));

  QTest::mouseClick(Find<QPushButton>(*window_, "BtClear"), Qt::LeftButton);
  QTest::mouseClick(Find<QCheckBox>(*window_, "CBDispDis"), Qt::LeftButton);
  window_->LoadFile(Path("wristapp-laps/LAPS.app"));
  map = OpenMap();
  ASSERT_EQ(map->Picture().blocks.size(), 3u);
  QTest::mouseClick(map->BlockControl(2), Qt::LeftButton, {},
                    map->BlockControl(2)->rect().center());
  EXPECT_EQ(memo_->Caret().line,
            LineOf("-- STATE 01 code block -----------------------------------------"));
}

// What the map paints is the picture of the model: each block in its colour where no text is,
// COMMON's bytes in the STATE area in red; a block the mouse is over is told and framed.
TEST_F(MemoryMapTest, PaintsThePictureAndTellsTheBlockUnderTheMouse) {
  MemoryMapView* map = OpenMap();
  ASSERT_NE(map, nullptr);
  QWidget* canvas = map->findChild<QWidget*>(QStringLiteral("MemoryMapCanvas"));
  ASSERT_NE(canvas, nullptr);
  const QImage image = canvas->grab().toImage();
  const qreal scale = image.devicePixelRatio();
  const auto pixel = [&](double x, double y) {
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  const auto inCollision = [&](double x, double y) {
    for (const MapPicture::Shape& shape : map->Picture().shapes)
      if (shape.fill == MapPicture::Fill::Collision && shape.rect.Holds(x, y)) return true;
    return false;
  };
  int blocks = 0, collisions = 0;
  for (const MapPicture::Shape& shape : map->Picture().shapes) {
    // Under a block's three lines of text, and clear of the focus frame.
    const double x = shape.rect.x + shape.rect.width / 2;
    if (shape.fill == MapPicture::Fill::Block && shape.rect.height > 60 &&
        !inCollision(x, shape.rect.y + 52)) {
      ++blocks;
      EXPECT_EQ(pixel(x, shape.rect.y + 52), QColor(0xA9, 0xCD, 0xE6)) << x << "," << shape.rect.y;
    }
    if (shape.fill == MapPicture::Fill::Collision && shape.rect.height > 4) {
      ++collisions;
      const QColor at = pixel(x, shape.rect.y + shape.rect.height / 2);
      EXPECT_GT(at.red(), 180) << x << "," << shape.rect.y;
      EXPECT_LT(at.green(), 120) << x << "," << shape.rect.y;
    }
  }
  EXPECT_GE(blocks, 3);
  EXPECT_EQ(collisions, 3);  // COMMON's tail, and the first bytes of both states

  // The mouse moved as the window system moves it, so that the block sees it come.
  QWidget* tick = map->BlockControl(3);
  map->findChild<QScrollArea*>(QStringLiteral("MemoryMapPicture"))->ensureWidgetVisible(tick);
  QTest::mouseMove(window_->windowHandle(), tick->mapTo(window_.get(), tick->rect().center()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return map->Told() == tick->accessibleName(); }));
  const QImage hovered = tick->grab().toImage();
  EXPECT_EQ(hovered.pixelColor(1, hovered.height() / 2), map->palette().color(QPalette::Highlight));
}

}  // namespace
}  // namespace quillon
