// SPDX-License-Identifier: MIT
// The window as a user meets it: the real buttons, the real file dialogs (Qt's own, not the
// platform's) and the real message boxes, on the offscreen platform. Every test runs in a fresh
// working directory that holds a small wristapp, a periodic task and labels.cfg.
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
namespace {

const QString kBoxTail = QStringLiteral(
    "\n\nPress Ok to ignore and risk data corruption.\nPress Cancel to kill the program.");

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

void WriteFile(const QString& path, std::string_view bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// The wristapp: its name holds two Latin-1 bytes; the COMMON block B1 B2 B3 B4 runs at 0x0100.
const std::string kWristApp =
    "[WristApp]\r\nName=Montre \xE9t\xE9\r\nPAR=WATCH.PAR\r\nCODE=WATCH.COD\r\n";
// Its parameter block: StateManagerAddress 0x0110, BackgroundAddress 0x0100.
const std::string kParameterBlock = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x01, 0x00, 0x01, 0, 0});
const std::string kWristAppCode =
    Bytes({0x00, 0x01, 0, 0, 2, 1, 0, 0, 0, 7, 0, 0, 0xB1, 0xB2, 0xB3, 0xB4});
// The periodic task: four blocks of one byte each, C1 to C4, all at 0xF31A.
const std::string kTask = "[Periodic Task]\r\nName=Tick\r\nCODE=TICK.COD\r\n";
const std::string kTaskCode =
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
ModalHandler::Handler Answer(QMessageBox::StandardButton answer, BoxSeen* seen = nullptr) {
  return [answer, seen](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(box, nullptr) << widget->metaObject()->className();
    if (seen) *seen = BoxSeen{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
    box->button(answer)->click();
  };
}

// Waits until a file dialog lists `expected` (sorted), as the user sees them: the dialog reads its
// directory in the background.
void ExpectListed(QFileDialog* dialog, const QStringList& expected) {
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
void TypeAndAccept(QFileDialog* dialog, const QString& name) {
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

TEST_F(WindowTest, LayoutHasTheControlsNamesCaptionsItemsGeometryAndStates) {
  const auto window = StartWindow();
  EXPECT_EQ(window->objectName(), "FrmMain");
  EXPECT_EQ(window->windowTitle(), "Quillon - V1.3");
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(361, 189));
  EXPECT_EQ(window->size(), QSize(853, 656));
  EXPECT_EQ(window->font().family(), "MS Sans Serif");
  EXPECT_EQ(window->font().pixelSize(), 11);

  struct Expected {
    const char* name;
    const char* caption;
    QRect geometry;
  };
  for (const Expected& control : {
           Expected{"BtLoad", "Load wristapp", {13, 7, 85, 20}},
           Expected{"BtSave", "Save datas", {13, 33, 85, 20}},
           Expected{"BtClear", "Clear buffer", {108, 33, 85, 20}},
           Expected{"CBDispDis", "Display disassembly code", {408, 7, 140, 13}},
           Expected{"CBDispCodeBlock", "Display code block", {408, 23, 110, 13}},
       }) {
    auto* button = Find<QAbstractButton>(*window, control.name);
    EXPECT_EQ(button->text(), control.caption) << control.name;
    EXPECT_EQ(button->geometry(), control.geometry) << control.name;
    EXPECT_EQ(button->parentWidget()->objectName(), "Panel1") << control.name;
    EXPECT_TRUE(button->isVisible() && button->isEnabled()) << control.name;
  }
  EXPECT_TRUE(Find<QCheckBox>(*window, "CBDispDis")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(*window, "CBDispCodeBlock")->isChecked());

  auto* dbType = Find<QComboBox>(*window, "CBDbType");
  EXPECT_EQ(dbType->geometry(), QRect(107, 7, 280, 21));
  EXPECT_FALSE(dbType->isEditable());
  ASSERT_EQ(dbType->count(), 4);
  EXPECT_EQ(dbType->itemText(0), "Sequential database structure");
  EXPECT_EQ(dbType->itemText(1), "Fixed-Sized random database structure");
  EXPECT_EQ(dbType->itemText(2), "Variable-Sized random database structure");
  EXPECT_EQ(dbType->itemText(3), "Link-List database structure");
  EXPECT_EQ(dbType->currentIndex(), 1);

  EXPECT_EQ(Find<QFrame>(*window, "Panel1")->geometry(), QRect(0, 0, 853, 57));
  EXPECT_EQ(Find<QFrame>(*window, "Panel1")->frameShape(), QFrame::NoFrame);
  auto* group = Find<QGroupBox>(*window, "GroupBox1");
  EXPECT_EQ(group->title(), " Analysis  ");
  EXPECT_EQ(group->geometry(), QRect(0, 57, 853, 599));

  auto* memo = Find<ReportView>(*window, "Memo");
  EXPECT_EQ(memo->parentWidget(), group);
  EXPECT_EQ(memo->geometry(), QRect(2, 16, 849, 581));
  EXPECT_EQ(memo->font().family(), "Courier New");
  EXPECT_EQ(memo->font().pixelSize(), 12);
  const QFontInfo memoFont(memo->font());
  EXPECT_TRUE(memoFont.fixedPitch()) << memoFont.family().toStdString();
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(window->focusWidget(), memo);

  // The tab order runs through the panel's controls, then into the report.
  std::vector<QString> order;
  QWidget* next = Find<QWidget>(*window, "BtLoad");
  for (int i = 0; i < 7; ++i, next = next->nextInFocusChain()) {
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    order.push_back(next->objectName());
  }
  EXPECT_EQ(order, (std::vector<QString>{"BtLoad", "BtSave", "CBDbType", "BtClear", "CBDispDis",
                                         "CBDispCodeBlock", "Memo"}));

  // The file dialogs are made when first used.
  EXPECT_TRUE(window->findChildren<QFileDialog*>().isEmpty());
  // The icon comes once the window is up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windowIcon().isNull(); }, 5000));

  // Panel1 keeps to the top edge, GroupBox1 and Memo take the rest.
  window->resize(1000, 800);
  EXPECT_EQ(Find<QFrame>(*window, "Panel1")->geometry(), QRect(0, 0, 1000, 57));
  EXPECT_EQ(group->geometry(), QRect(0, 57, 1000, 743));
  EXPECT_EQ(memo->geometry(), QRect(2, 16, 996, 725));
}

TEST_F(WindowTest, DatabaseListIsTheTableOfStructures) {
  const auto window = StartWindow();
  auto* dbType = Find<QComboBox>(*window, "CBDbType");
  const std::span<const DatabaseStructure> structures = DatabaseStructures();
  ASSERT_EQ(static_cast<std::size_t>(dbType->count()), structures.size());
  for (std::size_t i = 0; i < structures.size(); ++i) {
    const int index = static_cast<int>(i);
    EXPECT_EQ(dbType->itemText(index).toStdString(), structures[i].caption);
    dbType->setCurrentIndex(index);
    window->LoadFile(Path("WATCH.App"));
    EXPECT_EQ(window->session().options.dbStructure, structures[i].number) << index;
  }
  EXPECT_EQ(structures[1].number, Options().dbStructure) << "the item selected at start";
}

TEST_F(WindowTest, OpenDialogIsSetUpAnewAndCancelChangesNothing) {
  const auto window = StartWindow();
  const QString workingDirectory = QDir::currentPath();

  modals_.Next([this](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "OpenDialog");
    EXPECT_EQ(dialog->windowTitle(), "Ouvrir un fichier existant");
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"Wristapp file (*.app)", "Periodic task (*.tsk)"}));
    EXPECT_EQ(dialog->defaultSuffix(), "app");
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Both filters match the extension in any letter case.
    dialog->setDirectory(directory_.path());
    ExpectListed(dialog, {"BIG.APP", "NOPAR.app", "WATCH.App", "release.2", "watch.aPp"});
    dialog->selectNameFilter(QStringLiteral("Periodic task (*.tsk)"));
    ExpectListed(dialog, {"TICK.TSK", "release.2"});
    TypeAndAccept(dialog, Path("WATCH.App"));
  });
  Click(*window, "BtLoad");
  ASSERT_GT(Lines(*window), 2u);
  EXPECT_EQ(Line(*window, 1), "** Wristapp analysis **");
  EXPECT_EQ(QDir::currentPath(), workingDirectory);

  // The next click offers no name, and cancelling it appends nothing.
  const std::string before = window->session().report.Text("\n");
  modals_.Next([](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "");
    EXPECT_EQ(dialog->defaultSuffix(), "app");
    dialog->reject();
  });
  Click(*window, "BtLoad");
  EXPECT_EQ(window->session().report.Text("\n"), before);
}

TEST_F(WindowTest, ExtensionInAnyCaseSelectsTheAnalysisAndOtherNamesDoNothing) {
  const auto window = StartWindow();
  struct Case {
    const char* name;
    const char* title;  // the second line, or nullptr when nothing may be appended
  };
  for (const Case& test : {
           Case{"WATCH.App", "** Wristapp analysis **"},
           Case{"watch.aPp", "** Wristapp analysis **"},
           Case{"BIG.APP", "** Wristapp analysis **"},
           Case{"TICK.TSK", "** Periodic task analysis **"},
           Case{"watch.app.bak", nullptr},
           Case{"release.2/watch", nullptr},
       }) {
    Click(*window, "BtClear");
    window->LoadFile(Path(test.name));
    if (test.title == nullptr) {
      EXPECT_EQ(Lines(*window), 0u) << test.name;
    } else {
      ASSERT_GT(Lines(*window), 4u) << test.name;
      EXPECT_EQ(Line(*window, 1), test.title) << test.name;
      EXPECT_EQ(Line(*window, 3), "==[FILENAME: " + Path(test.name).toStdString() + "]=======");
    }
  }
}

TEST_F(WindowTest, LoadsStackAndTheViewShowsEachNewAnalysisAtItsTop) {
  const auto window = StartWindow();
  auto* memo = Find<ReportView>(*window, "Memo");
  window->LoadFile(Path("WATCH.App"));
  const std::size_t first = Lines(*window);
  const std::string firstText = window->session().report.Text("\n");
  ASSERT_GT(first, 40u);

  window->LoadFile(Path("TICK.TSK"));
  ASSERT_GT(Lines(*window), first + 4);
  EXPECT_EQ(window->session().report.Text("\n").substr(0, firstText.size()), firstText);
  EXPECT_EQ(Line(*window, first), "");
  EXPECT_EQ(Line(*window, first + 1), "** Periodic task analysis **");
  EXPECT_EQ(memo->verticalScrollBar()->value(),
            std::min<int>(static_cast<int>(first), memo->verticalScrollBar()->maximum()));
}

TEST_F(WindowTest, ClearEmptiesTheReportOnlyAndTheNextLoadStartsAtLineOne) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  const CodeImage& image = window->session().image;
  ASSERT_EQ(image.ReadImageByte(0x0100), 0xB1);
  ASSERT_EQ(window->session().StateManagerAddress, 0x0110);
  Find<QCheckBox>(*window, "CBDispDis")->setChecked(false);

  Click(*window, "BtClear");
  EXPECT_EQ(Lines(*window), 0u);
  EXPECT_EQ(Find<ReportView>(*window, "Memo")->verticalScrollBar()->maximum(), 0);

  window->LoadFile(Path("TICK.TSK"));
  ASSERT_GT(Lines(*window), 2u);
  EXPECT_EQ(Line(*window, 0), "");
  EXPECT_EQ(Line(*window, 1), "** Periodic task analysis **");
  // The wristapp's code stays where the task wrote none, and so do the load addresses.
  EXPECT_EQ(image.ReadImageByte(0x0100), 0xB1);
  EXPECT_EQ(image.ReadImageByte(0x0103), 0xB4);
  EXPECT_EQ(image.ReadImageByte(0xF31A), 0xC4);
  EXPECT_EQ(window->session().StateManagerAddress, 0x0110);
  EXPECT_EQ(window->session().BackgroundAddress, 0x0100);
  // The option unchecked before the clear still holds: no listing.
  EXPECT_FALSE(window->session().options.displayDisassembly);
}

TEST_F(WindowTest, SaveWritesTheExactBytesWithCrLfThroughTheSaveDialog) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));

  modals_.Next([this](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "SaveDialog");
    EXPECT_EQ(dialog->windowTitle(), "Enregistrer le fichier sous");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Text file (*.txt)", "All files (*.*)"}));
    EXPECT_EQ(dialog->defaultSuffix(), "TXT");
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    dialog->setDirectory(directory_.path());
    TypeAndAccept(dialog, QStringLiteral("report"));
  });
  Click(*window, "BtSave");
  const std::string saved = ReadFile(Path("report.TXT"));

  EXPECT_EQ(saved.substr(0, 29), "\r\n** Wristapp analysis **\r\n\r\n");
  EXPECT_NE(saved.find("\r\nName=Montre \xE9t\xE9\r\n"), std::string::npos);
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (saved[i] == '\n') {
      ++lineEnds;
      EXPECT_TRUE(i > 0 && saved[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  EXPECT_EQ(lineEnds, Lines(*window));

  // The next save offers the same name and asks before replacing the file.
  window->LoadFile(Path("TICK.TSK"));
  BoxSeen question;
  modals_.Next([this](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{Path("report.TXT")});
    TypeAndAccept(dialog, QStringLiteral("report.TXT"));
  });
  modals_.Next(Answer(QMessageBox::Yes, &question));
  Click(*window, "BtSave");
  EXPECT_TRUE(question.text.contains(QStringLiteral("report.TXT"))) << question.text.toStdString();
  EXPECT_EQ(ReadFile(Path("report.TXT")), window->session().report.Text("\r\n"));
  EXPECT_GT(ReadFile(Path("report.TXT")).size(), saved.size());
}

TEST_F(WindowTest, SaveAfterClearWritesAnEmptyFile) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  WriteFile(Path("old.txt"), "earlier report\r\n");
  Click(*window, "BtClear");
  window->SaveFile(Path("old.txt"));
  EXPECT_EQ(ReadFile(Path("old.txt")), "");
}

TEST_F(WindowTest, SaveThatCannotCreateItsFileShowsTheErrorBox) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  const QString path = Path("no such directory/report.txt");
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  window->SaveFile(path);
  EXPECT_EQ(box.text, "Unable to create file \"" + path + "\"." + kBoxTail);
  EXPECT_FALSE(QFile::exists(path));
}

#ifndef _WIN32
TEST_F(WindowTest, SaveThatFailsShowsTheSystemsReasonAndKeepsTheReport) {
  const auto window = StartWindow();
  // More than the 4 KiB that the FIFO below holds.
  while (window->session().report.Text("\r\n").size() < 16384) window->LoadFile(Path("WATCH.App"));
  const std::size_t lines = Lines(*window);
  const std::string fifo = Path("fifo").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto expectBox = [&](const QString& path, const QString& reason) {
    BoxSeen box;
    modals_.Next(Answer(QMessageBox::Ok, &box));
    window->SaveFile(path);
    EXPECT_EQ(box.text, reason + "." + kBoxTail);
    EXPECT_EQ(Lines(*window), lines);
  };
  {
    // Nobody reads the FIFO: the box comes at once instead of the window freezing.
    const testing::FifoWaitBreaker breaker(fifo, std::chrono::seconds(3));
    expectBox(QString::fromStdString(fifo), QStringLiteral("No such device or address"));
  }
  expectBox(QStringLiteral("/dev/full"), QStringLiteral("No space left on device"));

  // A reader that takes nothing and quits: the window stays, with the box.
  const testing::QuittingReader reader(fifo);
  ASSERT_TRUE(reader.Open());
  expectBox(QString::fromStdString(fifo), QStringLiteral("Broken pipe"));
}

TEST_F(WindowTest, LabelFileThatIsAFifoShowsTheErrorBoxAndTheWindowStarts) {
  ASSERT_TRUE(QFile::remove(Path("labels.cfg")));
  const std::string fifo = Path("labels.cfg").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const testing::FifoWaitBreaker breaker(fifo, std::chrono::seconds(3));
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  const auto window = StartWindow();
  EXPECT_EQ(box.text, "Unable to open file \"labels.cfg\"." + kBoxTail);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->session().labels.Lookup(0x0100), "");
  EXPECT_FALSE(breaker.FreedAReader());
}
#endif

TEST_F(WindowTest, MissingParameterBlockShowsTheErrorBoxAndKeepsTheLinesBefore) {
  const auto window = StartWindow();
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  window->LoadFile(Path("NOPAR.app"));
  EXPECT_EQ(box.text, "File not found." + kBoxTail);
  EXPECT_EQ(box.text.split(u'\n').size(), 4);
  EXPECT_EQ(box.title, "quillon-window-tests");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
  // Title, name line, ten summary lines and their empty line, then the build settings section.
  ASSERT_EQ(Lines(*window), 17u);
  EXPECT_EQ(Line(*window, 15), "No .scr file");
  EXPECT_EQ(Line(*window, 16), "");

  // After OK the window goes on working.
  window->LoadFile(Path("WATCH.App"));
  EXPECT_EQ(Line(*window, 18), "** Wristapp analysis **");
}

TEST_F(WindowTest, MissingLabelFileAtStartShowsTheErrorBoxAndTheWindowStarts) {
  ASSERT_TRUE(QFile::remove(Path("labels.cfg")));
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  const auto window = StartWindow();
  EXPECT_EQ(box.text, "Unable to open file \"labels.cfg\"." + kBoxTail);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->session().labels.Lookup(0x0100), "");
  window->LoadFile(Path("WATCH.App"));
  EXPECT_EQ(Line(*window, 1), "** Wristapp analysis **");
}

TEST_F(WindowTest, LabelsAreReadFromTheWorkingDirectoryAtStart) {
  const auto window = StartWindow();
  EXPECT_EQ(window->session().labels.Lookup(0x0100), "START");
  EXPECT_EQ(window->session().labels.Lookup(0xF31A), "TICK");
}

// Escape and the title bar's close answer the error box as OK does: the window and its report
// stay, and the keyboard is back in the report.
TEST_F(WindowTest, EscapeAndCloseInTheErrorBoxKeepTheProgramAndTheReport) {
  const auto window = StartWindow();
  auto* memo = Find<ReportView>(*window, "Memo");
  struct Case {
    const char* how;
    std::function<void(QMessageBox*)> dismiss;
  };
  for (const Case& test : {
           Case{"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
           Case{"close", [](QMessageBox* box) { box->close(); }},
       }) {
    Click(*window, "BtClear");
    window->LoadFile(Path("WATCH.App"));
    const std::size_t before = Lines(*window);
    bool defaultIsOk = false;
    modals_.Next([&](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      ASSERT_NE(box, nullptr);
      defaultIsOk = box->defaultButton() == box->button(QMessageBox::Ok);
      test.dismiss(box);
    });
    window->LoadFile(Path("NOPAR.app"));
    EXPECT_TRUE(defaultIsOk) << test.how;
    EXPECT_TRUE(window->isVisible()) << test.how;
    EXPECT_EQ(Lines(*window), before + 17) << test.how;
    EXPECT_EQ(Line(*window, 1), "** Wristapp analysis **") << test.how;
    EXPECT_EQ(window->focusWidget(), memo) << test.how;
  }
}

// After every command the keyboard is in the report view, whichever control was clicked.
TEST_F(WindowTest, EachCommandLeavesTheFocusInTheReport) {
  const auto window = StartWindow();
  auto* memo = Find<ReportView>(*window, "Memo");
  auto* save = Find<QPushButton>(*window, "BtSave");
  modals_.Next([this](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    TypeAndAccept(dialog, Path("WATCH.App"));
  });
  Click(*window, "BtLoad");
  EXPECT_EQ(window->focusWidget(), memo) << "load";
  modals_.Next([](QWidget* widget) { qobject_cast<QDialog*>(widget)->reject(); });
  Click(*window, "BtLoad");
  EXPECT_EQ(window->focusWidget(), memo) << "load cancelled";
  modals_.Next([this](QWidget* widget) {
    TypeAndAccept(qobject_cast<QFileDialog*>(widget), Path("saved.txt"));
  });
  save->setFocus();
  Click(*window, "BtSave");
  EXPECT_EQ(window->focusWidget(), memo) << "save";
  EXPECT_NE(ReadFile(Path("saved.txt")), "<missing>");
  Click(*window, "BtClear");
  EXPECT_EQ(window->focusWidget(), memo) << "clear";
  modals_.Next(Answer(QMessageBox::Ok));
  window->LoadFile(Path("NOPAR.app"));
  EXPECT_EQ(window->focusWidget(), memo) << "error box";
}

// A relative name typed in the open dialog reaches the report as the clean absolute path that
// clicking the file gives.
TEST_F(WindowTest, TypedRelativePathGivesTheCleanAbsoluteFileNameLine) {
  ASSERT_TRUE(QDir(directory_.path()).mkpath(QStringLiteral("wristapp")));
  ASSERT_TRUE(QDir(directory_.path()).mkpath(QStringLiteral("task")));
  WriteFile(Path("task/TICK.tsk"), kTask);
  WriteFile(Path("task/TICK.COD"), kTaskCode);
  const auto window = StartWindow();
  modals_.Next([this](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(Path("wristapp"));
    TypeAndAccept(dialog, QStringLiteral("../task/TICK.tsk"));
  });
  Click(*window, "BtLoad");
  ASSERT_GT(Lines(*window), 4u);
  EXPECT_EQ(Line(*window, 3),
            "==[FILENAME: " + QDir::cleanPath(Path("task/TICK.tsk")).toStdString() + "]=======");

  // The same for a path handed over with "." parts and doubled separators.
  Click(*window, "BtClear");
  window->LoadFile(directory_.path() + QStringLiteral("/./wristapp//../task/TICK.tsk"));
  ASSERT_GT(Lines(*window), 4u);
  EXPECT_EQ(Line(*window, 3),
            "==[FILENAME: " + QDir::cleanPath(Path("task/TICK.tsk")).toStdString() + "]=======");
}

// Dropping two descriptors and a text file loads the two in order, as two loads through the
// dialog would.
TEST_F(WindowTest, DropOfTwoDescriptorsLoadsThemInOrderAndIgnoresOtherFiles) {
  const auto reference = StartWindow();
  for (const char* name : {"TICK.TSK", "WATCH.App"}) {
    modals_.Next([this, name](QWidget* widget) {
      TypeAndAccept(qobject_cast<QFileDialog*>(widget), Path(name));
    });
    Click(*reference, "BtLoad");
  }
  const std::string expected = reference->session().report.Text("\n");
  ASSERT_FALSE(expected.empty());

  const auto window = StartWindow();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path("TICK.TSK")), QUrl::fromLocalFile(Path("notes.txt")),
                QUrl::fromLocalFile(Path("WATCH.App"))});
  auto* memo = Find<ReportView>(*window, "Memo");
  const QPoint point = memo->viewport()->rect().center();
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Lines(*window) == reference->session().report.LineCount(); }, 5000));
  EXPECT_EQ(window->session().report.Text("\n"), expected);
  EXPECT_EQ(window->focusWidget(), memo);

  // A descriptor that fails shows the error box; after OK the next one loads.
  Click(*window, "BtClear");
  QMimeData failing;
  failing.setUrls({QUrl::fromLocalFile(Path("NOPAR.app")), QUrl::fromLocalFile(Path("TICK.TSK"))});
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  QDragEnterEvent secondEnter(point, Qt::CopyAction, &failing, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &secondEnter);
  QDropEvent second(point, Qt::CopyAction, &failing, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &second);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*window) > 18; }, 5000));
  EXPECT_EQ(box.text, "File not found." + kBoxTail);
  EXPECT_EQ(Line(*window, 1), "** Wristapp analysis **");
  EXPECT_EQ(Line(*window, 18), "** Periodic task analysis **");

  // A drop of nothing but other files is refused.
  QMimeData other;
  other.setUrls({QUrl::fromLocalFile(Path("notes.txt"))});
  QDragEnterEvent refused(point, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

// The window only reads what is dropped: it answers every drag with a copy, whatever the drag
// proposes, so that the program the file came from never deletes it; a drag that cannot copy is
// refused.
TEST_F(WindowTest, DropsAreTakenAsCopiesNeverAsMoves) {
  const auto window = StartWindow();
  auto* memo = Find<ReportView>(*window, "Memo");
  const QPoint point = memo->viewport()->rect().center();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path("TICK.TSK"))});
  struct Case {
    Qt::DropActions offered;
    Qt::KeyboardModifiers modifiers;  // Shift proposes a move
    bool taken;
  };
  for (const Case& test : {
           Case{Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true},
           Case{Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, true},
           Case{Qt::MoveAction, Qt::ShiftModifier, false},
       }) {
    Click(*window, "BtClear");
    const auto expect = [&](QDropEvent& event, const char* what) {
      QApplication::sendEvent(memo->viewport(), &event);
      EXPECT_EQ(event.isAccepted(), test.taken) << what << " " << test.offered.toInt();
      if (test.taken) {
        EXPECT_EQ(event.dropAction(), Qt::CopyAction) << what;
      }
    };
    QDragEnterEvent enter(point, test.offered, &data, Qt::LeftButton, test.modifiers);
    if (test.modifiers.testFlag(Qt::ShiftModifier)) {
      ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    }
    expect(enter, "enter");
    QDragMoveEvent move(point, test.offered, &data, Qt::LeftButton, test.modifiers);
    expect(move, "move");
    QDropEvent drop(point, test.offered, &data, Qt::LeftButton, test.modifiers);
    expect(drop, "drop");
    if (test.taken) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*window) > 4; }, 5000));
    }
    QTest::qWait(10);
    EXPECT_EQ(Lines(*window) > 0, test.taken);
  }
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
  EXPECT_FALSE(memo_->GoTo(QStringLiteral("1412")));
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
                                      {"Back", "Alt+Left", false},
                                      {"Forward", "Alt+Right", false},
                                      {"Next Section", "Alt+Down", true},
                                      {"Previous Section", "Alt+Up", true},
                                      {"Reload", "F5", true},
                                  }));
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{carl, 18}));
  // On the operand, Follow follows it; then Back is offered and comes back.
  const std::vector<MenuItem> onTarget = menuAt(carl, 24, QStringLiteral("Follow"));
  ASSERT_EQ(onTarget.size(), 14u);
  EXPECT_TRUE(onTarget[6].enabled);
  EXPECT_EQ(memo_->Caret(), (ReportView::Position{showCounter, 0}));
  const std::vector<MenuItem> back = menuAt(showCounter, 40, QStringLiteral("Back"));
  ASSERT_EQ(back.size(), 14u);
  EXPECT_TRUE(back[9].enabled);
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

// The rows of a list over the report (references or outline), each as its cells' texts.
std::vector<std::vector<std::string>> Rows(const ReportView& view, const char* list) {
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

  // Where no address is, the bar says so.
  ClickAt(LineOf("Name=Counter"), 2);
  Keys(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(Find<QLabel>(*memo_, "ReportBarStatus")->text(), "No address here");
}

// F12 follows a jump; on an operand naming an address where no instruction is listed (a
// variable) it lists the references instead, and on what names nothing the bar says so. A jump
// that leads past every listing goes nowhere rather than to a nearby line.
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
    EXPECT_EQ(Find<QLabel>(*memo_, "ReportBarStatus")->text(), "Nothing to follow here")
        << Line(*window_, at);
    EXPECT_EQ(memo_->Caret(), (ReportView::Position{at, column}));
    Keys(Qt::Key_Escape);
  }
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

// Paths and names are shown and copied as their UTF-8 text; a Latin-1 name in a descriptor as
// Latin-1.
TEST_F(WindowTest, Utf8PathAndLatin1LineAreShownAndCopiedAsText) {
  const QString folder = directory_.filePath(QStringLiteral(u"T\u00E9l\u00E9chargements"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"WATCH.App", "WATCH.PAR", "WATCH.COD"})
    ASSERT_TRUE(QFile::copy(Path(name), folder + u'/' + QString::fromLatin1(name)));
  const auto window = StartWindow();
  auto* memo = Find<ReportView>(*window, "Memo");
  window->LoadFile(folder + QStringLiteral("/WATCH.App"));
  ASSERT_GT(Lines(*window), 10u);
  const QString name =
      QStringLiteral("==[FILENAME: ") + folder + QStringLiteral("/WATCH.App]=======");
  EXPECT_EQ(memo->LineTextAt(3), name);
  std::size_t summary = 0;
  while (summary < Lines(*window) && Line(*window, summary).find("Montre") == std::string::npos)
    ++summary;
  ASSERT_LT(summary, Lines(*window));
  EXPECT_TRUE(memo->LineTextAt(summary).endsWith(QStringLiteral(u"Montre \u00E9t\u00E9")))
      << memo->LineTextAt(summary).toStdString();

  memo->SetCaret(ReportView::Position{3, 0}, false);
  QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), name);
  // The report holds the path's bytes, which a save writes unchanged.
  EXPECT_EQ(Line(*window, 3), "==[FILENAME: " + folder.toStdString() + "/WATCH.App]=======");
}

TEST_F(WindowTest, CancelInTheErrorBoxEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const auto window = StartWindow();
        modals_.Next(Answer(QMessageBox::Cancel));
        window->LoadFile(Path("NOPAR.app"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

}  // namespace
}  // namespace quillon
