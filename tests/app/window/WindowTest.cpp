// SPDX-License-Identifier: MIT
// The window as a user meets it: the real buttons, the real file dialogs (Qt's own, not the
// platform's) and the real message boxes, on the offscreen platform. Every test runs in a fresh
// working directory that holds a small wristapp, a periodic task and labels.cfg.
#include "WindowFixture.h"

#ifndef _WIN32
#include <sys/file.h>

#include <atomic>
#endif

namespace quillon {
namespace {

// Rectangles are exact pixels, first at the starting size of 853 by 656 and then after a resize to
// 1000 by 800. The check that no file dialog exists yet only holds because nothing has been
// clicked before it.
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
    // The search goes through QAbstractButton, the common base of push buttons and check boxes, so
    // one loop can cover both kinds.
    auto* button = Find<QAbstractButton>(*window, control.name);
    EXPECT_EQ(button->text(), control.caption) << control.name;
    EXPECT_EQ(button->geometry(), control.geometry) << control.name;
    // A widget's geometry is relative to its parent, so the rectangles above mean nothing unless
    // the parent is Panel1.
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
  // The panel and the group share the window's height: 57 + 599 = 656.
  EXPECT_EQ(group->geometry(), QRect(0, 57, 853, 599));

  auto* memo = Find<ReportView>(*window, "Memo");
  EXPECT_EQ(memo->parentWidget(), group);
  // Relative to the group, not the window: 2 pixels stay free at the left, right and bottom and 16
  // at the top, so 853 - 4 = 849 wide and 599 - 16 - 2 = 581 high.
  EXPECT_EQ(memo->geometry(), QRect(2, 16, 849, 581));
  EXPECT_EQ(memo->font().family(), "Courier New");
  EXPECT_EQ(memo->font().pixelSize(), 12);
  // QFont only repeats the family that was asked for. QFontInfo describes the font that was really
  // found, so a machine without Courier New must still end up with a fixed-pitch substitute.
  const QFontInfo memoFont(memo->font());
  EXPECT_TRUE(memoFont.fixedPitch()) << memoFont.family().toStdString();
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // QWidget::focusWidget() gives the child that last received the focus inside this window, and
  // does not depend on the window being the active one.
  EXPECT_EQ(window->focusWidget(), memo);

  // The tab order runs through the panel's controls, then into the report.
  std::vector<QString> order;
  // The focus chain is a ring that also holds widgets which take no keyboard focus. The inner loop
  // steps over those, so seven rounds collect seven real tab stops starting at BtLoad.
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
  // Only the width of the panel grows. The group gets 800 - 57 = 743 pixels of height, and the
  // memo inside it 743 - 16 - 2 = 725 by 1000 - 4 = 996.
  EXPECT_EQ(Find<QFrame>(*window, "Panel1")->geometry(), QRect(0, 0, 1000, 57));
  EXPECT_EQ(group->geometry(), QRect(0, 57, 1000, 743));
  EXPECT_EQ(memo->geometry(), QRect(2, 16, 996, 725));
}

// The combo box and the table have to agree by position: item i shows the caption of entry i, and
// a load made with item i selected leaves that entry's number in the options. Reordering one
// without the other breaks the mapping.
TEST_F(WindowTest, DatabaseListIsTheTableOfStructures) {
  const auto window = StartWindow();
  auto* dbType = Find<QComboBox>(*window, "CBDbType");
  const std::span<const DatabaseStructure> structures = DatabaseStructures();
  // The sizes are asserted first because the loop uses the table's index for the combo box as
  // well.
  ASSERT_EQ(static_cast<std::size_t>(dbType->count()), structures.size());
  for (std::size_t i = 0; i < structures.size(); ++i) {
    const int index = static_cast<int>(i);
    EXPECT_EQ(dbType->itemText(index).toStdString(), structures[i].caption);
    dbType->setCurrentIndex(index);
    // The option is read after a load, so the check covers the value that an analysis works with.
    window->LoadFile(Path("WATCH.App"));
    EXPECT_EQ(window->session().options.dbStructure, structures[i].number) << index;
  }
  EXPECT_EQ(structures[1].number, Options().dbStructure) << "the item selected at start";
}

// Two clicks on the same button: the first accepts a file, the second finds the name field empty
// again and is cancelled. The report text taken between them shows that cancelling adds nothing.
TEST_F(WindowTest, OpenDialogIsSetUpAnewAndCancelChangesNothing) {
  const auto window = StartWindow();
  const QString workingDirectory = QDir::currentPath();

  // The handler must be queued before the click, since the click does not return until the modal
  // dialog has been closed.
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
    // release.2 is a folder, which is why it is listed under both filters while the files change
    // with the filter.
    ExpectListed(dialog, {"BIG.APP", "NOPAR.app", "WATCH.App", "release.2", "watch.aPp"});
    dialog->selectNameFilter(QStringLiteral("Periodic task (*.tsk)"));
    ExpectListed(dialog, {"TICK.TSK", "release.2"});
    TypeAndAccept(dialog, Path("WATCH.App"));
  });
  Click(*window, "BtLoad");
  ASSERT_GT(Lines(*window), 2u);
  EXPECT_EQ(Line(*window, 1), "** Wristapp analysis **");
  // Relative names such as labels.cfg are resolved against the process's working directory, so
  // using the dialog must leave it where it was.
  EXPECT_EQ(QDir::currentPath(), workingDirectory);

  // The next click offers no name, and cancelling it appends nothing.
  const std::string before = window->session().report.Text("\n");
  modals_.Next([](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    // fileNameEdit is the object name that Qt's own dialog gives its name field. A native dialog
    // would have no such child.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "");
    EXPECT_EQ(dialog->defaultSuffix(), "app");
    dialog->reject();
  });
  Click(*window, "BtLoad");
  EXPECT_EQ(window->session().report.Text("\n"), before);
}

// The extension alone picks the analysis. In "watch.app.bak" it is "bak", and in "release.2/watch"
// the only dot belongs to the folder, so neither name may add a line.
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
    // Each case starts from an empty report, so that zero lines means nothing was appended and the
    // fixed line numbers below hold.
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

// A second load appends. The earlier text must stay as an unchanged prefix, and the new analysis
// begins at the index that was the line count before it.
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

// Clear touches the report lines and nothing else in the session. The code image, the addresses
// found by the first load and the unchecked option are therefore compared again after a second
// load of another kind.
TEST_F(WindowTest, ClearEmptiesTheReportOnlyAndTheNextLoadStartsAtLineOne) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  // A reference, not a copy, so the reads after the second load see the session's current image.
  const CodeImage& image = window->session().image;
  ASSERT_EQ(image.ReadImageByte(0x0100), 0xB1);
  ASSERT_EQ(window->session().StateManagerAddress, 0x0110);
  Find<QCheckBox>(*window, "CBDispDis")->setChecked(false);

  Click(*window, "BtClear");
  EXPECT_EQ(Lines(*window), 0u);
  // A maximum of 0 shows that the view followed the change too, and not just the report behind it.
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

// The saved file is checked byte by byte: its start, a Latin-1 line, its end, and a carriage
// return before every line feed. A second save then goes over the first file, through the
// overwrite question.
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
    // The dialog itself has to ask before replacing a file. The second save below counts on that
    // question.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    dialog->setDirectory(directory_.path());
    // Typed without an extension, so the default suffix has to turn the name into report.TXT.
    TypeAndAccept(dialog, QStringLiteral("report"));
  });
  Click(*window, "BtSave");
  const std::string saved = ReadFile(Path("report.TXT"));

  // 29 bytes are one empty line (2), the title (23) with its line end (2), and another empty line
  // (2).
  EXPECT_EQ(saved.substr(0, 29), "\r\n** Wristapp analysis **\r\n\r\n");
  // Each é is the single byte E9 as in the descriptor. Had the save converted the text to UTF-8,
  // there would be two bytes, C3 A9, in its place.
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
  // The last line is ended as well, so there are as many line ends as lines and not one fewer.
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
  // The second modal is the overwrite question raised by the dialog, so its answer is queued after
  // the dialog's handler and before the click that starts both.
  modals_.Next(Answer(QMessageBox::Yes, &question));
  Click(*window, "BtSave");
  EXPECT_TRUE(question.text.contains(QStringLiteral("report.TXT"))) << question.text.toStdString();
  EXPECT_EQ(ReadFile(Path("report.TXT")), window->session().report.Text("\r\n"));
  // The second load was appended to the first, so the replaced file has to be longer than the
  // earlier one.
  EXPECT_GT(ReadFile(Path("report.TXT")).size(), saved.size());
}

// The file has content beforehand, so that a save which leaves old bytes behind would be noticed.
// A report of no lines gives zero bytes, not a lone line end.
TEST_F(WindowTest, SaveAfterClearWritesAnEmptyFile) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  WriteFile(Path("old.txt"), "earlier report\r\n");
  Click(*window, "BtClear");
  window->SaveFile(Path("old.txt"));
  EXPECT_EQ(ReadFile(Path("old.txt")), "");
}

// The parent folder does not exist, so creating the file fails. The save must report this and must
// not create the folder or the file on its own.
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

// A save must not overwrite what the report was read from. This covers the descriptor, the code
// and parameter files that were loaded along with it, and labels.cfg, which was read when the
// window started.
TEST_F(WindowTest, SaveOntoAFileOfTheReportIsRefused) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  const std::size_t lines = Lines(*window);
  for (const char* name : {"WATCH.App", "WATCH.COD", "WATCH.PAR", "labels.cfg"}) {
    const QString path = Path(name);
    const std::string before = ReadFile(path);
    BoxSeen box;
    modals_.Next(Answer(QMessageBox::Ok, &box));
    window->SaveFile(path);
    EXPECT_EQ(box.text,
              "Unable to create file \"" + path + "\": it is a file of the report." + kBoxTail);
    EXPECT_EQ(ReadFile(path), before) << name;
    EXPECT_EQ(Lines(*window), lines);
  }
  // A file that the report was not read from is saved; after Clear, so is the descriptor.
  window->SaveFile(Path("watch.app.bak"));
  EXPECT_EQ(ReadFile(Path("watch.app.bak")), window->session().report.Text("\r\n"));
  // Clearing also ends the protection: with no lines left, no file belongs to the report, and the
  // save replaces the descriptor with an empty file.
  Click(*window, "BtClear");
  window->SaveFile(Path("WATCH.App"));
  EXPECT_EQ(ReadFile(Path("WATCH.App")), "");
}

#ifndef _WIN32
// A hard link is a second name for the same file. Comparing path strings would take code.cod for
// an unrelated file and destroy WATCH.COD, so the refusal has to rest on the identity of the file.
TEST_F(WindowTest, SaveOntoAnotherNameOfAFileOfTheReportIsRefused) {
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  ASSERT_EQ(::link(Path("WATCH.COD").toUtf8().constData(), Path("code.cod").toUtf8().constData()),
            0);
  const std::string before = ReadFile(Path("WATCH.COD"));
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  window->SaveFile(Path("code.cod"));
  EXPECT_TRUE(box.text.startsWith("Unable to create file \"" + Path("code.cod") +
                                  "\": it is a file of the report."));
  EXPECT_EQ(ReadFile(Path("WATCH.COD")), before);
}

TEST_F(WindowTest, SaveHeldUpByALockRepaintsAndGivesUpInTime) {
  // A file of two names is saved in place under a lock; another program holds one on it. The
  // window waits about two seconds, repainting meanwhile, and then says why it gave up.
  const auto window = StartWindow();
  window->LoadFile(Path("WATCH.App"));
  WriteFile(Path("report.txt"), "old report");
  ASSERT_EQ(
      ::link(Path("report.txt").toUtf8().constData(), Path("second.txt").toUtf8().constData()), 0);
  // flock belongs to the open file description and not to the process, so a descriptor opened here
  // blocks the window's own save although both run in one process. Read access is enough to take
  // the lock.
  const int held = ::open(Path("report.txt").toUtf8().constData(), O_RDONLY);
  // A shared lock only keeps out exclusive ones, so this also requires the save to ask for an
  // exclusive lock.
  ASSERT_EQ(::flock(held, LOCK_SH), 0);
  // A save that waits without end gets the lock after ten seconds, and the test fails.
  std::atomic<bool> saved = false;
  // Closing the descriptor drops the lock. The thread looks at the flag every 20 ms, so it ends
  // soon after the save returns, and after ten seconds at the latest.
  std::thread release([held, &saved] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!saved && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(held);
  });
  // Counts the paint events of the widget it is installed on. Returning false passes each event
  // on, so the view still paints normally.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  auto* view = Find<ReportView>(*window, "Memo");
  // A scroll area paints its content on the viewport, so the filter belongs there and not on the
  // view itself.
  view->viewport()->installEventFilter(&counter);
  bool boxShown = false;
  int paintsWhileWaiting = -1;
  // Asks for a repaint in the middle of the wait. The timer and the paint event are handled only
  // if the save lets events through while it waits.
  QTimer::singleShot(300, [&] { view->viewport()->update(); });
  // Takes the count at 900 ms, well inside the wait of about two seconds. The box runs an event
  // loop of its own, in which paints would prove nothing, so -2 marks a box that came too early,
  // and -1 remains if the timer has not fired. Both fail the check for more than zero.
  QTimer::singleShot(900, [&] { paintsWhileWaiting = boxShown ? -2 : counter.paints; });
  BoxSeen box;
  modals_.Next([&](QWidget* widget) {
    boxShown = true;
    Answer(QMessageBox::Ok, &box)(widget);
  });
  const auto start = std::chrono::steady_clock::now();
  window->SaveFile(Path("report.txt"));
  const auto waited = std::chrono::steady_clock::now() - start;
  saved = true;
  view->viewport()->removeEventFilter(&counter);
  EXPECT_EQ(box.text, "Unable to create file \"" + Path("report.txt") +
                          "\": the file is locked by another program." + kBoxTail);
  EXPECT_GT(paintsWhileWaiting, 0);
  // Eight seconds lies between the expected two and the ten after which the lock is released, so a
  // save that simply waited for the lock is told apart from one that gave up.
  EXPECT_LT(waited, std::chrono::seconds(8));
  EXPECT_EQ(ReadFile(Path("report.txt")), "old report");
  // The thread must be joined before it goes out of scope, or std::terminate ends the program. An
  // ASSERT between its start and this line would return early and skip the join, so this stretch
  // of the test uses EXPECT.
  release.join();
}

// Three kinds of failure, at opening, at the first write and in the middle of writing, each have
// to show the system's own wording in the box and leave the report's line count as it was.
TEST_F(WindowTest, SaveThatFailsShowsTheSystemsReasonAndKeepsTheReport) {
  const auto window = StartWindow();
  // More than the 4 KiB that the FIFO below holds.
  while (window->session().report.Text("\r\n").size() < 16384) window->LoadFile(Path("WATCH.App"));
  const std::size_t lines = Lines(*window);
  const std::string fifo = Path("fifo").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Queues the answer, saves, and compares the whole box text. The reason is passed without its
  // full stop, which is added here.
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
    // This is the text for ENXIO, which a non-blocking open for writing gives when a FIFO has no
    // reader. A blocking open would wait for one instead.
    expectBox(QString::fromStdString(fifo), QStringLiteral("No such device or address"));
  }
  // /dev/full opens normally and fails each write with ENOSPC, so this reaches the error path
  // after a successful open.
  expectBox(QStringLiteral("/dev/full"), QStringLiteral("No space left on device"));

  // A reader that takes nothing and quits: the window stays, with the box.
  const testing::QuittingReader reader(fifo);
  ASSERT_TRUE(reader.Open());
  // Writing to a pipe without readers raises SIGPIPE, which ends a process by default. Getting a
  // box with the EPIPE text shows that the signal did not do so. The report exceeds the pipe's
  // capacity, so the write cannot finish before the reader quits.
  expectBox(QString::fromStdString(fifo), QStringLiteral("Broken pipe"));
}

TEST_F(WindowTest, LabelFileThatIsAFifoShowsTheErrorBoxAndTheWindowStarts) {
  // mkfifo fails if the name is taken, so the ordinary label file has to go first.
  ASSERT_TRUE(QFile::remove(Path("labels.cfg")));
  const std::string fifo = Path("labels.cfg").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const testing::FifoWaitBreaker breaker(fifo, std::chrono::seconds(3));
  BoxSeen box;
  // The labels are read while the window starts, so the answer must be waiting before StartWindow
  // is called.
  modals_.Next(Answer(QMessageBox::Ok, &box));
  const auto window = StartWindow();
  EXPECT_EQ(box.text, "Unable to open file \"labels.cfg\"." + kBoxTail);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->session().labels.Lookup(0x0100), "");
  // The start has to get past the FIFO by itself. Had the breaker been needed to free a blocked
  // open, the window would have hung without it.
  EXPECT_FALSE(breaker.FreedAReader());
}
#endif

// The analysis stops at the missing parameter file, but the lines written up to that point stay in
// the report, and a later load is appended after them.
TEST_F(WindowTest, MissingParameterBlockShowsTheErrorBoxAndKeepsTheLinesBefore) {
  const auto window = StartWindow();
  BoxSeen box;
  modals_.Next(Answer(QMessageBox::Ok, &box));
  window->LoadFile(Path("NOPAR.app"));
  EXPECT_EQ(box.text, "File not found." + kBoxTail);
  // Four parts mean three line breaks, all of them in the common tail, since the message itself
  // has none.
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

// Without labels the window still starts: looking up an address that normally has a name gives an
// empty string, and analyses work as before.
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

// No file is loaded here, so the names can only come from the start of the window.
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
           // QMessageBox by itself ties Escape and the close button to Cancel, and Cancel in this
           // box ends the program. These two cases hold only while the box names OK as its escape
           // button.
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
      // Noted while the box is open and checked after the load, when the box has been dismissed.
      defaultIsOk = box->defaultButton() == box->button(QMessageBox::Ok);
      test.dismiss(box);
    });
    window->LoadFile(Path("NOPAR.app"));
    EXPECT_TRUE(defaultIsOk) << test.how;
    EXPECT_TRUE(window->isVisible()) << test.how;
    // The failed load adds the same 17 lines as on an empty report, here after the analysis that
    // was already present.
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
  // Puts the focus on the button explicitly. Otherwise the memo could still have it from the
  // command before, and the check after the save would pass without the save having moved it.
  save->setFocus();
  Click(*window, "BtSave");
  EXPECT_EQ(window->focusWidget(), memo) << "save";
  // ReadFile answers "<missing>" for a file that is not there, so this makes sure the dialog's
  // name led to a real save.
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
    // The dialog stands in the wristapp folder, so the typed name leads up and over to its
    // sibling, task.
    TypeAndAccept(dialog, QStringLiteral("../task/TICK.tsk"));
  });
  Click(*window, "BtLoad");
  ASSERT_GT(Lines(*window), 4u);
  EXPECT_EQ(Line(*window, 3),
            "==[FILENAME: " + QDir::cleanPath(Path("task/TICK.tsk")).toStdString() + "]=======");

  // The same for a path handed over with "." parts and doubled separators.
  Click(*window, "BtClear");
  // Cleaning takes out "/./", the doubled slash and "wristapp/..", which leaves the task folder
  // directly below the test's directory.
  window->LoadFile(directory_.path() + QStringLiteral("/./wristapp//../task/TICK.tsk"));
  ASSERT_GT(Lines(*window), 4u);
  EXPECT_EQ(Line(*window, 3),
            "==[FILENAME: " + QDir::cleanPath(Path("task/TICK.tsk")).toStdString() + "]=======");
}

// Whether a drag and its drop were taken.
struct Dropped {
  bool entered;
  bool dropped;
};

// Drags `data` over the middle of the report, with the copy action, and drops it there.
Dropped DragAndDrop(ReportView& memo, const QMimeData& data) {
  // The events go straight to the viewport, so the point is in the viewport's coordinates.
  const QPoint point = memo.viewport()->rect().center();
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &enter);
  // The drop is sent whatever the answer to the enter event was. A real drag would not drop on a
  // widget that refused it, so callers have to look at both flags.
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &drop);
  return Dropped{enter.isAccepted(), drop.isAccepted()};
}

// Dropping two descriptors and a text file loads the two in order, as two loads through the
// dialog would.
#ifndef _WIN32
// A folder whose name is not UTF-8 (Latin-1 "dossier été") opens by a drop: the dropped URL's
// bytes are the path, as quillon-report takes it, and the report names it with those bytes.
TEST_F(WindowTest, DropFromAFolderWhoseNameIsNotUtf8LoadsIt) {
  // Kept as a byte string throughout. The lone E9 is not valid UTF-8, and a trip through a UTF-8
  // QString would not give the same byte back.
  const std::string folder =
      QFile::encodeName(directory_.path()).toStdString() + "/dossier \xE9t\xE9";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // Creates the files through POSIX calls, which take the path's bytes as they are.
  const auto write = [&](const char* name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0) << path;
    ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(file);
  };
  // The descriptor alone is not enough: the analysis also opens the parameter and code files
  // beside it, by paths built from the same folder bytes.
  write("WATCH.App", kWristApp);
  write("WATCH.PAR", kParameterBlock);
  write("WATCH.COD", kWristAppCode);
  // As a file manager puts it: the bytes percent-encoded, "%E9" for the Latin-1 é.
  const QByteArray url =
      "file://" + QByteArray::fromStdString(folder + "/./WATCH.App").toPercentEncoding("/");
  QMimeData data;
  // The URL list is set as raw bytes, because building it from a local file name would first need
  // the folder as a QString. The "/./" in it must be gone from the name that the report shows.
  data.setData(QStringLiteral("text/uri-list"), url + "\r\n");
  ASSERT_EQ(data.urls().size(), 1);
  const auto window = StartWindow();
  auto* memo = Find<ReportView>(*window, "Memo");
  EXPECT_TRUE(DragAndDrop(*memo, data).entered);
  // The load need not be finished when the drop event returns, so the test lets events run until
  // lines appear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(*window) > 10; }, 5000));
  EXPECT_EQ(Line(*window, 3), "==[FILENAME: " + folder + "/WATCH.App]=======");
  EXPECT_NE(window->session().report.Text("\n").find("==[FILENAME: " + folder + "/WATCH.COD]"),
            std::string::npos);
  // F5 reads it again by the same bytes.
  QTest::keyClick(memo, Qt::Key_F5);
  EXPECT_EQ(Line(*window, 3), "==[FILENAME: " + folder + "/WATCH.App]=======");
}
#endif

TEST_F(WindowTest, DropOfTwoDescriptorsLoadsThemInOrderAndIgnoresOtherFiles) {
  const auto reference = StartWindow();
  // The reference report is made through the open dialog, in the same order in which the other
  // window receives the drop. The two texts can then be compared whole.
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
  // The text file lies between the two descriptors, so it must be skipped without ending the list.
  data.setUrls({QUrl::fromLocalFile(Path("TICK.TSK")), QUrl::fromLocalFile(Path("notes.txt")),
                QUrl::fromLocalFile(Path("WATCH.App"))});
  auto* memo = Find<ReportView>(*window, "Memo");
  const QPoint point = memo->viewport()->rect().center();
  const Dropped dropped = DragAndDrop(*memo, data);
  EXPECT_TRUE(dropped.entered);
  EXPECT_TRUE(dropped.dropped);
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
  DragAndDrop(*memo, failing);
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
           // Shift makes the drag propose a move, but a copy is on offer as well, so the drag is
           // taken and answered with a copy.
           Case{Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true},
           Case{Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, true},
           Case{Qt::MoveAction, Qt::ShiftModifier, false},
       }) {
    Click(*window, "BtClear");
    // Sends one event of the drag and checks the answer. The action is compared only for an
    // accepted event, as it has no meaning after a refusal.
    const auto expect = [&](QDropEvent& event, const char* what) {
      QApplication::sendEvent(memo->viewport(), &event);
      EXPECT_EQ(event.isAccepted(), test.taken) << what << " " << test.offered.toInt();
      if (test.taken) {
        EXPECT_EQ(event.dropAction(), Qt::CopyAction) << what;
      }
    };
    QDragEnterEvent enter(point, test.offered, &data, Qt::LeftButton, test.modifiers);
    if (test.modifiers.testFlag(Qt::ShiftModifier)) {
      // Makes sure that Shift really proposes a move here. Otherwise the check for a copy would
      // pass without testing anything.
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
    // Gives a load that wrongly follows a refused drop the chance to run before the lines are
    // counted.
    QTest::qWait(10);
    EXPECT_EQ(Lines(*window) > 0, test.taken);
  }
}

// Paths and names are shown and copied as their UTF-8 text; a Latin-1 name in a descriptor as
// Latin-1.
TEST_F(WindowTest, Utf8PathAndLatin1LineAreShownAndCopiedAsText) {
  // The accents are written as escapes, so the name does not depend on the encoding in which the
  // source is read.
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
  // Searches for the summary line by its plain ASCII part, since the accented bytes after it are
  // what is being tested. The bound stops the search if the line is absent.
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

// Cancel ends the whole process, so the scenario runs in a child process whose exit code is
// examined, and the other tests carry on.
TEST_F(WindowTest, CancelInTheErrorBoxEndsTheProgram) {
  // In this style the child starts the test program afresh instead of continuing from a bare fork,
  // which would not carry over threads that are already running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child fails the check if LoadFile returns: it then reaches the exit with code 0, which is
  // not the expected EXIT_FAILURE.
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
