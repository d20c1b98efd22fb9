// SPDX-License-Identifier: MIT
// What the window's tests share: a fresh working directory that holds a small wristapp, a periodic
// task and labels.cfg, the window as the program starts it, and a handler for the modal dialogs and
// boxes it shows.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest/QTest>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Child.h"
#endif
#include "QtPrinters.h"
#include "analysis/wristapp/Database.h"
#include "app/view/ReportView.h"
#include "app/window/Main.h"

namespace quillon {

inline const QString kBoxTail = QStringLiteral(
    "\n\nPress Ok to ignore and risk data corruption.\nPress Cancel to kill the program.");

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

inline void WriteFile(const QString& path, std::string_view bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// The wristapp: its name holds two Latin-1 bytes; the COMMON block B1 B2 B3 B4 runs at 0x0100.
inline const std::string kWristApp =
    "[WristApp]\r\nName=Montre \xE9t\xE9\r\nPAR=WATCH.PAR\r\nCODE=WATCH.COD\r\n";
// Its parameter block: StateManagerAddress 0x0110, BackgroundAddress 0x0100.
inline const std::string kParameterBlock =
    Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0,
           0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x01, 0x00, 0x01, 0, 0});
inline const std::string kWristAppCode =
    Bytes({0x00, 0x01, 0, 0, 2, 1, 0, 0, 0, 7, 0, 0, 0xB1, 0xB2, 0xB3, 0xB4});
// The periodic task: four blocks of one byte each, C1 to C4, all at 0xF31A.
inline const std::string kTask = "[Periodic Task]\r\nName=Tick\r\nCODE=TICK.COD\r\n";
inline const std::string kTaskCode =
    Bytes({0x40, 0, 0, 0,    9, 4, 0, 0x0F, 0, 0, 0, 0,    0, 0, 0, 0,
           4,    0, 0, 0xC1, 4, 0, 0, 0xC2, 4, 0, 0, 0xC3, 4, 0, 0, 0xC4});

// What a message box showed.
struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Hands each modal dialog or box, as it is shown, to the next queued handler, which runs inside
// the dialog's own event loop. It goes by the show event alone, never by time: a box closing back
// into the dialog that opened it is no new dialog. A modal widget that nobody expects fails the
// test and is closed, so a test never hangs on it.
class ModalHandler : public QObject {
 public:
  using Handler = std::function<void(QWidget*)>;

  ModalHandler() { QApplication::instance()->installEventFilter(this); }
  ~ModalHandler() override { QApplication::instance()->removeEventFilter(this); }

  void Next(Handler handler) { queue_.push_back(std::move(handler)); }
  bool AllShown() const { return queue_.empty(); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* modal = static_cast<QWidget*>(object);
    if (!modal->isWindow() || !modal->isModal()) return false;
    if (queue_.empty()) {
      const auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "unexpected " << modal->metaObject()->className() << " "
                    << (box ? box->text().toStdString() : std::string());
      QTimer::singleShot(0, modal, [modal] { modal->close(); });
      return false;
    }
    Handler handler = std::move(queue_.front());
    queue_.pop_front();
    // Posted: it runs once the dialog's event loop has started.
    QTimer::singleShot(0, modal, [handler, modal] { handler(modal); });
    return false;
  }

 private:
  std::deque<Handler> queue_;
};

// Records the box and presses `answer`.
inline ModalHandler::Handler Answer(QMessageBox::StandardButton answer, BoxSeen* seen = nullptr) {
  return [answer, seen](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(box, nullptr) << widget->metaObject()->className();
    if (seen) *seen = BoxSeen{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
    box->button(answer)->click();
  };
}

// Waits until a file dialog lists `expected` (sorted), as the user sees them: the dialog reads its
// directory in the background.
inline void ExpectListed(QFileDialog* dialog, const QStringList& expected) {
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(view, nullptr);
  QStringList names;
  const bool listed = QTest::qWaitFor(
      [&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
          const QModelIndex index = view->model()->index(row, 0, root);
          if (index.flags().testFlag(Qt::ItemIsEnabled) && !view->isRowHidden(row))
            names << index.data().toString();
        }
        names.sort();
        return names == expected;
      },
      5000);
  EXPECT_TRUE(listed) << names.join(u' ').toStdString();
}

// Types `name` into a file dialog and presses Return, as the user does.
inline void TypeAndAccept(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(directory_.isValid());
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory_.path()));
    WriteFile(Path("labels.cfg"), "START=0100\r\nTICK=F31A\r\n");
    for (const char* name : {"WATCH.App", "watch.aPp", "BIG.APP", "watch.app.bak"})
      WriteFile(Path(name), kWristApp);
    WriteFile(Path("WATCH.PAR"), kParameterBlock);
    WriteFile(Path("WATCH.COD"), kWristAppCode);
    WriteFile(Path("TICK.TSK"), kTask);
    WriteFile(Path("TICK.COD"), kTaskCode);
    WriteFile(Path("notes.txt"), "not a descriptor");
    WriteFile(Path("NOPAR.app"), "[WristApp]\r\nPAR=MISSING.PAR\r\nCODE=WATCH.COD\r\n");
    ASSERT_TRUE(QDir(directory_.path()).mkdir(QStringLiteral("release.2")));
    WriteFile(Path("release.2/watch"), kWristApp);
  }

  void TearDown() override {
    EXPECT_TRUE(modals_.AllShown()) << "an expected dialog or box was never shown";
    QDir::setCurrent(previous_);
  }

  QString Path(const char* name) const { return directory_.filePath(QString::fromLatin1(name)); }

  // The window as the program starts it: created, then shown.
  std::unique_ptr<TFrmMain> StartWindow() {
    auto window = std::make_unique<TFrmMain>();
    window->show();
    return window;
  }

  template <class Control>
  static Control* Find(const QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  static void Click(const QWidget& window, const char* button) {
    QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton);
  }

  static std::size_t Lines(const TFrmMain& window) { return window.session().report.LineCount(); }
  static std::string Line(const TFrmMain& window, std::size_t index) {
    return std::string(window.session().report.Line(index));
  }

  QTemporaryDir directory_;
  QString previous_;
  ModalHandler modals_;
};

}  // namespace quillon
