// SPDX-License-Identifier: MIT
// Faults of the disk and of the system around a load: special files, files that cannot be read,
// too few file descriptors, files that change while they are read, and saves that cannot be
// completed. Each must end with its clear message and lose nothing: the lines appended before it,
// the session and an earlier saved report all stay. POSIX only: the faults are made with FIFOs,
// file modes, resource limits and child processes.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "Checks.h"
#include "Child.h"
#include "MemoryFiles.h"
#include "TempDir.h"
#include "analysis/Session.h"
#include "io/Error.h"
#include "io/FileAccess.h"
#include "io/Output.h"
#include "report/Format.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::ErrorOf;
using testing::TempDir;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

class FaultTest : public ::testing::Test {
 protected:
  // The bundled examples in the test's directory: wristapp/, task/ and labels.cfg.
  void SetUp() override {
    fs::copy(kExamples / "wristapp", dir / "wristapp");
    fs::copy(kExamples / "task", dir / "task");
    fs::copy_file(kExamples / "labels.cfg", dir / "labels.cfg");
  }

  // quillon-report run in the test's directory.
  ChildResult Report(std::vector<std::string> arguments,
                     const std::function<void()>& prepare = {}) {
    arguments.insert(arguments.begin(), program);
    return testing::RunProgram(dir / "", arguments, prepare);
  }

  // Lets an ordinary user, to whom file modes apply (the tests may run as root), run quillon-report
  // here: everything in the test's directory is made readable to others, and the program is
  // copied here, since the build tree may lie where others cannot go.
  void OpenToOrdinaryUser() {
    program = dir / "quillon-report";
    fs::copy_file(QUILLON_REPORT_EXE, program, fs::copy_options::overwrite_existing);
    fs::permissions(dir / "", fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(dir / "")) {
      fs::permissions(entry.path(),
                      fs::perms(entry.is_directory() || entry.path() == program ? 0755 : 0644));
    }
  }

  TempDir dir;
  std::string program = QUILLON_REPORT_EXE;
};

TEST_F(FaultTest, FifosAndDevicesAreNeverOpened) {
  // A settings file that is a FIFO counts as missing; a parameter block that is a device is
  // refused unopened, so nothing blocks or reads without end. (The descriptor and the label file
  // are the user's own choice and are opened as given.)
  fs::remove(dir / "wristapp/WATCH.scr");
  ASSERT_EQ(::mkfifo((dir / "wristapp/WATCH.scr").c_str(), 0600), 0);
  fs::remove(dir / "wristapp/WATCH.PAR");
  fs::create_symlink("/dev/zero", dir / "wristapp/WATCH.PAR");

  const ChildResult run = Report({"wristapp/WATCH.app"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "wristapp/WATCH.app: wristapp/WATCH.PAR: Not a regular file.\n");
  const std::string tail = "Application interface=Yes\n\nNo .scr file\n\n";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

TEST_F(FaultTest, UnreadableFilesAreAccessDenied) {
  OpenToOrdinaryUser();
  const ChildResult clean = Report({"wristapp/WATCH.app"}, testing::BecomeOrdinaryUser);
  ASSERT_EQ(clean.status, 0) << clean.err;
  struct Case {
    const char* locked;
    const char* message;      // after the descriptor's name
    const char* stopsBefore;  // the first line of the clean report that is missing
  };
  const Case cases[] = {
      {"wristapp/WATCH.app", "Access denied.", "Name=Counter\n"},
      {"wristapp", "Access denied.", "Name=Counter\n"},  // a folder that may not be searched
      {"wristapp/WATCH.scr", "wristapp/WATCH.scr: Access denied.",
       "==[FILENAME: wristapp/WATCH.scr]"},
      {"wristapp/WATCH.PAR", "wristapp/WATCH.PAR: Access denied.",
       "==[FILENAME: wristapp/WATCH.PAR]"},
      {"wristapp/WATCH.DB", "wristapp/WATCH.DB: Access denied.", "==[FILENAME: wristapp/WATCH.DB]"},
  };
  for (const Case& c : cases) {
    fs::permissions(dir / c.locked, fs::perms::none);
    const ChildResult run = Report({"wristapp/WATCH.app"}, testing::BecomeOrdinaryUser);
    fs::permissions(dir / c.locked, fs::perms(fs::is_directory(dir / c.locked) ? 0755 : 0644));
    EXPECT_EQ(run.status, 1) << c.locked;
    EXPECT_EQ(run.err, std::string("wristapp/WATCH.app: ") + c.message + "\n") << c.locked;
    EXPECT_EQ(run.out, clean.out.substr(0, clean.out.find(c.stopsBefore))) << c.locked;
  }

  // Without its labels the report is made all the same.
  fs::permissions(dir / "labels.cfg", fs::perms::none);
  const ChildResult unlabelled = Report({"wristapp/WATCH.app"}, testing::BecomeOrdinaryUser);
  EXPECT_EQ(unlabelled.status, 0);
  EXPECT_EQ(unlabelled.err, "warning: Unable to open file \"labels.cfg\"\n");
}

TEST_F(FaultTest, SaveIntoAFolderThatCannotBeWritten) {
  // The file is written in place when it may be written itself; else it stays as it was.
  fs::create_directory(dir / "saved");
  const ChildResult clean = Report({"--output", "clean.txt", "wristapp/WATCH.app"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  dir.Write("saved/locked.txt", "earlier report\r\n");
  dir.Write("saved/open.txt", "earlier report\r\n");
  OpenToOrdinaryUser();
  fs::permissions(dir / "saved/locked.txt", fs::perms(0444));
  fs::permissions(dir / "saved/open.txt", fs::perms(0666));
  fs::permissions(dir / "saved", fs::perms(0555));
  const struct {
    const char* name;
    int status;
    std::string saved;
  } cases[] = {
      {"saved/locked.txt", 1, "earlier report\r\n"},
      {"saved/new.txt", 1, ""},
      {"saved/open.txt", 0, TempDir::Read(dir / "clean.txt")},
  };
  for (const auto& c : cases) {
    const ChildResult run =
        Report({"--output", c.name, "wristapp/WATCH.app"}, testing::BecomeOrdinaryUser);
    EXPECT_EQ(run.status, c.status) << c.name;
    if (c.status != 0) {
      EXPECT_EQ(run.err, "quillon-report: Unable to create file \"" + std::string(c.name) +
                             "\": Permission denied\n");
    }
    EXPECT_EQ(TempDir::Read(dir / c.name), c.saved) << c.name;
  }
  EXPECT_EQ(dir.Names("saved"), (std::vector<std::string>{"locked.txt", "open.txt"}));
}

TEST_F(FaultTest, FileThatMayNotBeWrittenIsRefusedInAFolderThatMay) {
  OpenToOrdinaryUser();
  fs::create_directory(dir / "free");
  fs::permissions(dir / "free", fs::perms(0777));
  dir.Write("free/locked.txt", "earlier report\r\n");
  fs::permissions(dir / "free/locked.txt", fs::perms(0444));
  const ChildResult run =
      Report({"--output", "free/locked.txt", "wristapp/WATCH.app"}, testing::BecomeOrdinaryUser);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quillon-report: Unable to create file \"free/locked.txt\": Permission denied\n");
  EXPECT_EQ(TempDir::Read(dir / "free/locked.txt"), "earlier report\r\n");
  EXPECT_EQ(dir.Names("free"), std::vector<std::string>{"locked.txt"});
}

TEST_F(FaultTest, SaveFailuresNameTheFileAndTheReason) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/full", "quillon-report: /dev/full: No space left on device\n"},
      // Nobody reads the FIFO: the save fails at once instead of waiting.
      {"fifo", "quillon-report: fifo: No such device or address\n"},
  };
  for (const auto& [path, err] : cases) {
    const testing::FifoWaitBreaker breaker(dir / "fifo", std::chrono::seconds(3));
    const ChildResult run = Report({"--output", path, "wristapp/WATCH.app"});
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.err, err);
  }

  // A reader that takes nothing and quits: the write is told so instead of the program ending.
  ChildResult run;
  {
    const testing::QuittingReader reader(dir / "fifo");
    ASSERT_TRUE(reader.Open());
    run = Report({"--output", "fifo", "wristapp/WATCH.app", "task/TICK.tsk"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillon-report: fifo: Broken pipe\n");
}

TEST_F(FaultTest, LabelFileThatIsAFifoIsNotOpened) {
  // As a companion that is no regular file: a warning, and the report without labels.
  fs::remove(dir / "labels.cfg");
  ASSERT_EQ(::mkfifo((dir / "labels.cfg").c_str(), 0600), 0);
  const testing::FifoWaitBreaker breaker(dir / "labels.cfg", std::chrono::seconds(3));
  const ChildResult run = Report({"wristapp/WATCH.app"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "warning: Unable to open file \"labels.cfg\"\n");
  EXPECT_NE(run.out.find("** Wristapp analysis **"), std::string::npos);
  EXPECT_FALSE(breaker.FreedAReader());
}

TEST_F(FaultTest, SaveWithStandardInputClosed) {
  // Descriptor 0 is then the first that the save opens, and as good as any other.
  const ChildResult clean = Report({"--output", "clean.txt", "wristapp/WATCH.app"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  dir.Write("report.txt", "earlier report\r\n");
  for (const char* name : {"report.txt", "new.txt"}) {
    const ChildResult run =
        Report({"--output", name, "wristapp/WATCH.app"}, [] { ::close(STDIN_FILENO); });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TempDir::Read(dir / name), TempDir::Read(dir / "clean.txt")) << name;
  }
}

TEST_F(FaultTest, SaveFailingMidwayKeepsTheSavedReport) {
  // With files limited to 4 KiB the report's first 4 KiB are written and the rest is refused, as
  // on a disk that fills up.
  dir.Write("report.txt", "earlier report\r\n");
  const ChildResult run =
      Report({"--output", "report.txt", "wristapp/WATCH.app", "task/TICK.tsk"}, [] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillon-report: report.txt: File too large\n");
  EXPECT_EQ(TempDir::Read(dir / "report.txt"), "earlier report\r\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"child-err.txt", "child-out.txt", "labels.cfg",
                                                   "report.txt", "task", "wristapp"}));
}

TEST_F(FaultTest, StandardOutputPastTheFileSizeLimitIsAFailedWrite) {
  // Standard output is a file here: past the limit the write fails and says so, instead of the
  // system ending the program without a word.
  const ChildResult run = Report({"wristapp/WATCH.app"}, [] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillon-report: standard output: File too large\n");
}

TEST_F(FaultTest, TooManyOpenFilesEndsTheLoadAndTheSessionGoesOn) {
  const std::string app = dir / "wristapp/WATCH.app";
  const std::string saved = dir.Write("saved.txt", "earlier report\r\n");
  const std::string second = dir / "second.txt";
  // In a child: every descriptor below a lowered limit is taken, then three are given back (a
  // save holds the folder, the old file and the new one open at once).
  const std::string result = testing::InChild([&] {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // A load, a failed one and a failed save first, as a session has made before its
    // descriptors run out. (They also let the sanitizers learn the types they check, which they
    // cannot without a free descriptor.)
    Session session;
    const auto save = [&session](const std::string& path) {
      SaveFile(path, [&session](OutputStream& out) { session.report.WriteTo(out, "\r\n"); });
    };
    session.Load(app);
    ErrorOf([&] { session.Load(dir / "missing/A.app"); });
    ErrorOf([&] { save(dir / "missing/saved.txt"); });
    session.report.Clear();
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
    std::string text = ErrorOf([&] { session.Load(app); });
    text += "|" + std::to_string(session.report.LineCount());
    text += "|" + ErrorOf([&] { save(saved); });
    for (int i = 0; i < 3; ++i) {
      ::close(held.back());
      held.pop_back();
    }
    text += "|" + ErrorOf([&] { session.Load(app); });
    text += "|" + std::to_string(session.report.LineCount());
    return text + "|" + ErrorOf([&] { save(second); });
  });
  // The failed load kept its title lines, the failed save the earlier report; the next load and
  // save, with descriptors free, are whole.
  EXPECT_EQ(result, "Too many open files|4|Unable to create file \"" + saved + "\"||206|");
  EXPECT_EQ(TempDir::Read(saved), "earlier report\r\n");
  const std::string report = TempDir::Read(second);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 206);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"labels.cfg", "saved.txt", "second.txt", "task",
                                                   "wristapp"}));
}

// The files of the disk, with one change made to one of them just before or just after it is
// opened: between the test that it exists and its opening, or between its size line and the reads.
class ChangingFiles final : public FileSystem {
 public:
  enum When { kBeforeOpen, kAfterOpen };
  ChangingFiles(std::string victim, When when, std::function<void()> change)
      : victim_(std::move(victim)), when_(when), change_(std::move(change)) {}

  FileKind Kind(const std::string& path) const override { return NativeFileSystem().Kind(path); }
  std::unique_ptr<InputFile> Open(const std::string& path, Opening how) const override {
    const bool victim = path == victim_;
    if (victim && when_ == kBeforeOpen) change_();
    auto file = NativeFileSystem().Open(path, how);
    if (victim && when_ == kAfterOpen) change_();
    return file;
  }

 private:
  std::string victim_;
  When when_;
  std::function<void()> change_;
};

TEST_F(FaultTest, FilesThatShrinkOrVanishWhileTheyAreRead) {
  const std::string app = dir / "wristapp/WATCH.app";
  Session clean;
  clean.Load(app);
  const auto cleanLines = testing::Lines(clean.report);
  struct Case {
    const char* file;
    ChangingFiles::When when;
    int keptBytes;  // the length it shrinks to, or -1: it is removed
    const char* message;
    std::string lastLine;  // or its beginning
  };
  const Case cases[] = {
      {"WATCH.PAR", ChangingFiles::kAfterOpen, 10, "Read past end of file", "0x0008 (00008) : "},
      {"WATCH.COD", ChangingFiles::kAfterOpen, 0, "Read past end of file",
       "File size in bytes: 159"},
      {"WATCH.DB", ChangingFiles::kAfterOpen, 5, "Read past end of file",
       "-- Specific Header block -"},
      {"WATCH.scr", ChangingFiles::kAfterOpen, 0, "\"\" is an invalid integer",
       SettingLine(16, "Numbers of parameter file(s)", "")},
      {"WATCH.scr", ChangingFiles::kBeforeOpen, -1, "File not found", ""},
      {"WATCH.PAR", ChangingFiles::kBeforeOpen, -1, "File not found", ""},
      {"WATCH.COD", ChangingFiles::kAfterOpen, -1, "", ""},
  };
  for (const Case& c : cases) {
    const std::string victim = dir / (std::string("wristapp/") + c.file);
    fs::copy(kExamples / "wristapp", dir / "wristapp",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const ChangingFiles files(victim, c.when, [&] {
      if (c.keptBytes < 0) {
        fs::remove(victim);
      } else {
        fs::resize_file(victim, static_cast<std::uintmax_t>(c.keptBytes));
      }
    });
    Session session(files);
    const std::string label = std::string(c.file) + (c.keptBytes < 0 ? " removed" : " shrunk");
    EXPECT_EQ(ErrorOf([&] { session.Load(app); }), c.message) << label;
    const auto lines = testing::Lines(session.report);
    if (c.message[0] == '\0') {
      EXPECT_EQ(lines, cleanLines) << label;
      continue;
    }
    // Up to the changed file's size line (or its name line, when it was never opened) the report
    // is the clean one; the file's size line shows its size when it was opened.
    const std::string nameLine = FileNameLine(victim);
    const auto name = std::find(cleanLines.begin(), cleanLines.end(), nameLine);
    ASSERT_NE(name, cleanLines.end()) << label;
    const std::size_t same = static_cast<std::size_t>(name - cleanLines.begin()) +
                             (c.when == ChangingFiles::kAfterOpen ? 2 : 0);
    ASSERT_GE(lines.size(), same) << label;
    EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(same),
                           cleanLines.begin()))
        << label;
    EXPECT_TRUE(c.lastLine.empty() ? lines.back().empty() : lines.back().starts_with(c.lastLine))
        << label << ": " << lines.back();
  }
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
