// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Child.h"
#include "Records.h"
#include "ReportRun.h"
#include "Sanitized.h"
#include "TempDir.h"
#include "analysis/wristapp/Database.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <thread>
#endif

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::ReportCommand;
using testing::TempDir;
using Result = testing::ChildResult;
using Arguments = std::vector<std::string>;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

class CliTest : public ::testing::Test {
 protected:
  // Runs quillon-report with `arguments` in the test's directory.
  // JSON Lines on standard output are kept for the check against the schema.
  Result Report(const Arguments& arguments) { return testing::RunReport(dir / "", arguments); }

  // Copies the folder `folder` of the examples into the test's directory as `name`.
  void CopyExample(const std::string& folder, const std::string& name) {
    fs::remove_all(dir.Path(name));
    fs::copy(kExamples / folder, dir.Path(name));
  }

  // A wristapp whose parameter block is missing and whose settings file ends early: two lines
  // of summary values and a failure, enough to see how the front end passes lines and errors.
  void WriteDescriptor(const std::string& name, const std::string& appName) {
    dir.Write(name, "[WristApp]\r\nName=" + appName + "\r\nPAR=missing.PAR\r\n");
  }

  // A wristapp A.app that loads 00 7F at F31A and a periodic task T.tsk that loads only B0 there,
  // so that its listing of LD A, nn takes the value byte that the wristapp left when both run in
  // one session; no labels.
  void WriteOverlappingLoads() {
    const std::string noCode("\x03\x00\x00", 3);
    dir.Write("A.app", "[WristApp]\nPAR=A.PAR\nCODE=A.COD\n");
    dir.Write("A.PAR", std::string(24, '\0') + "\x1A\xF3" + std::string(2, '\0'));
    dir.Write("A.COD", std::string("\0\0\0\0\x02\x01\0\0\0\x05\0\0\x00\x7F", 14));
    dir.Write("T.tsk", "[Periodic Task]\nCODE=T.COD\n");
    dir.Write("T.COD", std::string(16, '\0') + std::string("\x04\x00\x00\xB0", 4) + noCode +
                           noCode + noCode);
    dir.Write("labels.cfg", "");
  }

  // The options that --help names.
  std::set<std::string> HelpOptions() {
    const std::string help = Report({"--help"}).out;
    std::set<std::string> options;
    const std::regex option("(^|[ ,])(--?[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it) {
      options.insert((*it)[2]);
    }
    return options;
  }

  TempDir dir;
};

TEST_F(CliTest, UsageErrors) {
  for (const Arguments& arguments :
       {Arguments{}, Arguments{"--db-structure", "7", "a.app"}, Arguments{"--bogus", "a.app"},
        Arguments{"--flow", "a.app"}, Arguments{"--flow", "--format", "text", "a.app"},
        Arguments{"--flow", "--format", "jsonl", "--compare", "a.app", "b.app"}}) {
    const Result run = Report(arguments);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(run.err.find("usage: quillon-report"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(arguments);
  }
}

TEST_F(CliTest, HelpAndVersion) {
  const Result help = Report({"--help"});
  EXPECT_EQ(help.status, 0);
  // Every line fits a terminal of 80 columns, and values are named as the manual names them.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    for (const char* generic : {"TEXT", "INT", "UINT", "FLOAT"}) {
      EXPECT_EQ(line.find(generic), std::string::npos) << line;
    }
  }
  for (const char* option : {"--db-structure N ", "--labels FILE ", "--output FILE "}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // The structures from the table, the default marked, a number kept with its name.
  EXPECT_NE(help.out.find("\n  --db-structure N      Database structure: 1 sequential, 2 fixed "
                          "(default),\n                        3 variable, 4 linked\n"),
            std::string::npos)
      << help.out;
  const Result version = Report({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quillon-report 1.4.0\n");
}

TEST_F(CliTest, DatabaseStructureByNumberOrName) {
  const std::string watch = QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app";
  dir.Write("labels.cfg", "");
  const struct {
    const char* number;
    const char* name;
    const char* rule;  // the database section's first rule, if it has one
  } cases[] = {
      {"1", "sequential", "-- Sequential Database type"},
      {"2", "fixed", "-- Fixed-sized random database type"},
      {"3", "variable", nullptr},
      {"4", "linked", nullptr},
  };
  const Result plain = Report({watch});
  const Result help = Report({"--help"});
  for (const auto& c : cases) {
    const Result byNumber = Report({"--db-structure", c.number, watch});
    const Result byName = Report({"--db-structure", c.name, watch});
    EXPECT_EQ(byNumber.status, 0) << byNumber.err;
    EXPECT_EQ(byNumber.out, byName.out) << c.name;
    const std::string database = byNumber.out.substr(byNumber.out.find("WATCH.DB]"));
    EXPECT_EQ(database.find("\n-- ") != std::string::npos, c.rule != nullptr) << c.name;
    if (c.rule) {
      EXPECT_NE(database.find(std::string("\n") + c.rule + " "), std::string::npos);
    }
    EXPECT_NE(help.out.find(std::string(c.number) + " " + c.name), std::string::npos) << c.name;
  }
  EXPECT_EQ(plain.out, Report({"--db-structure", "fixed", watch}).out);
}

TEST_F(CliTest, FailedAnalysisKeepsItsLinesAndTheNextFileRuns) {
  WriteDescriptor("A.app", "First");
  WriteDescriptor("B.APP", std::string("Caf\xE9", 4));
  dir.Write("labels.cfg", "");
  const Result run = Report({"A.app", "notes.txt", "B.APP"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "A.app: missing.PAR: File not found.\n"
            "notes.txt: not a wristapp (.app) or periodic task (.tsk) descriptor\n"
            "B.APP: missing.PAR: File not found.\n");
  EXPECT_EQ(run.out.find("\r"), std::string::npos);
  const std::size_t second = run.out.find("==[FILENAME: B.APP]=======\nName=Caf\xE9\n");
  EXPECT_NE(second, std::string::npos) << "8-bit bytes pass unchanged";
  EXPECT_LT(run.out.find("Name=First\n"), second);
  EXPECT_EQ(run.out.substr(run.out.size() - 14), "No .scr file\n\n");
}

TEST_F(CliTest, ErrorsNameTheCompanionFileThatFailed) {
  // Each case spoils files of the examples; the error line names the file in whose step the
  // analysis ended, as that step's name line spells it. A NUL byte in the name shows as a blank.
  std::string badCount;
  for (int i = 0; i < 15; ++i) badCount += "a\r\n";
  badCount += std::string("n\0pe\r\n", 7);
  std::string nulName = TempDir::Read(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  nulName.replace(nulName.find("PAR=WATCH.PAR"), 13, std::string("PAR=WA\0TCH.PAR", 15));
  // A name that is not UTF-8 can be a file's name on POSIX; on Windows it names no file.
  std::string latin1Name = TempDir::Read(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  latin1Name.replace(latin1Name.find("PAR=WATCH.PAR"), 13, "PAR=W\xC9.PAR");
#ifdef _WIN32
  const std::string latin1Error = "w/WATCH.app: w/W\xC9.PAR: Invalid filename.\n";
#else
  const std::string latin1Error = "w/WATCH.app: w/W\xC9.PAR: File not found.\n";
#endif
  // COMMON runs at FFFF: its one code byte is a prefix whose second byte lies outside the image.
  const std::string backgroundAtEdge = std::string(24, '\0') + "\xFF\xFF" + std::string(2, '\0');
  const std::string prefixAlone("\0\0\0\0\x02\x01\0\0\0\x04\0\0\xCE", 13);
  const struct {
    std::vector<std::pair<std::string, std::string>> files;
    const char* descriptor;
    std::string err;
  } cases[] = {
      {{{"w/WATCH.app", "[WristApp]\nPAR=NOSUCH.PAR\n"}},
       "w/WATCH.app",
       "w/WATCH.app: w/NOSUCH.PAR: File not found.\n"},
      {{{"w/WATCH.scr", badCount}},
       "w/WATCH.app",
       "w/WATCH.app: w/WATCH.scr: \"n pe\" is an invalid integer.\n"},
      {{{"w/WATCH.PAR", "\x01"}},
       "w/WATCH.app",
       "w/WATCH.app: w/WATCH.PAR: Read past end of file.\n"},
      {{{"w/WATCH.COD", ""}}, "w/WATCH.app", "w/WATCH.app: w/WATCH.COD: Read past end of file.\n"},
      {{{"w/WATCH.PAR", backgroundAtEdge}, {"w/WATCH.COD", prefixAlone}},
       "w/WATCH.app",
       "w/WATCH.app: w/WATCH.COD: Invalid address requested for write (00010000).\n"},
      {{{"w/WATCH.DB", std::string("\0\0\0\0\x01\0\0\0", 8)}},
       "w/WATCH.app",
       "w/WATCH.app: w/WATCH.DB: Invalid header size 1.\n"},
      {{{"w/WATCH.app", nulName}}, "w/WATCH.app", "w/WATCH.app: w/WA TCH.PAR: Invalid filename.\n"},
      {{{"w/WATCH.app", latin1Name}}, "w/WATCH.app", latin1Error},
      {{{"t/TICK.psc", ""}}, "t/TICK.tsk", "t/TICK.tsk: t/TICK.psc: \"\" is an invalid integer.\n"},
      {{{"t/TICK.COD", std::string(1, '\0')}},
       "t/TICK.tsk",
       "t/TICK.tsk: t/TICK.COD: Read past end of file.\n"},
  };
  dir.Write("labels.cfg", "");
  for (const auto& c : cases) {
    CopyExample("wristapp", "w");
    CopyExample("task", "t");
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    const Result run = Report({c.descriptor});
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(CliTest, LabelFiles) {
  WriteDescriptor("A.app", "x");
  const Result defaultMissing = Report({"A.app"});
  EXPECT_EQ(defaultMissing.err.substr(0, 44), "warning: Unable to open file \"labels.cfg\"\nA.");
  EXPECT_NE(defaultMissing.out, "");

  // A label file given that cannot be opened or read: (on POSIX) an endless device is read up to
  // the limit.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"other.cfg", "Unable to open file \"other.cfg\""},
      {"", "Unable to open file \"\""},
  };
#ifndef _WIN32
  cases.emplace_back("/dev/zero", "/dev/zero: File too large");
#endif
  for (const auto& [name, message] : cases) {
    const Result explicitMissing = Report({"--labels", name, "A.app"});
    EXPECT_EQ(explicitMissing.status, 2) << name;
    EXPECT_EQ(explicitMissing.err, "quillon-report: " + message + "\n");
    EXPECT_EQ(explicitMissing.out, "") << name;
  }
}

#ifndef _WIN32
TEST_F(CliTest, LabelFileFromAPipe) {
  // The label file is opened as the user names it, so a pipe can hand the labels over.
  const std::string pipe = dir / "labels.pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&pipe] {
    const int end = ::open(pipe.c_str(), O_WRONLY);
    if (end < 0) return;
    static_cast<void>(::write(end, "Start=1000\n", 11));
    ::close(end);
  });
  const Result run = Report({"--no-code-block", "--labels", "labels.pipe",
                             QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app"});
  writer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nStart:1000 "), std::string::npos);
}
#endif

#ifndef _WIN32
TEST_F(CliTest, OutputToStandardOutputThatIsAPipe) {
  // /dev/stdout and /dev/fd/1 lead to the pipe itself, which only the system can follow.
  const std::string app = QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app";
  dir.Write("labels.cfg", "");
  const Result plain = Report({"--output", "plain.txt", app});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* path : {"/dev/stdout", "/dev/fd/1"}) {
    const Result piped = testing::RunProgram(
        dir / "",
        {"/bin/sh", "-c", "\"$0\" --output \"$1\" \"$2\" | cat", QUILLON_REPORT_EXE, path, app});
    EXPECT_EQ(piped.status, 0) << path;
    EXPECT_EQ(piped.err, "") << path;
    EXPECT_EQ(piped.out, TempDir::Read(dir / "plain.txt")) << path;
  }
}
#endif

TEST_F(CliTest, CompanionNamesMeanOneFileHoweverTheDescriptorIsSpelled) {
  // Names are looked for in the descriptor's folder, whether it is given as "a.app" or "./a.app":
  // a name that starts with a separator too, and an empty name, which names that folder.
  dir.Write("labels.cfg", "");
  dir.Write("slash.app", "[WristApp]\r\nPAR=/sub/W.PAR\r\n");
  dir.Write("empty.app", "[WristApp]\r\nPAR=\r\n");
  fs::create_directory(dir.Path("sub"));
  dir.Write("sub/W.PAR", std::string(3, '\0'));
  const struct {
    const char* descriptor;
    const char* err;
  } cases[] = {
      {"slash.app", "slash.app: /sub/W.PAR: Read past end of file.\n"},
      {"./slash.app", "./slash.app: .//sub/W.PAR: Read past end of file.\n"},
      {"empty.app", "empty.app: : Is a directory.\n"},
      {"./empty.app", "./empty.app: ./: Is a directory.\n"},
  };
  for (const auto& c : cases) {
    const Result run = Report({c.descriptor});
    EXPECT_EQ(run.status, 1) << c.descriptor;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(CliTest, NamesOnStandardErrorStayOnOneLine) {
  // A file name with a line feed, a carriage return or an escape in it cannot forge a line or
  // move the terminal's cursor.
  dir.Write("labels.cfg", "");
  Arguments names = {"a\nwarning: b.app", "c\r\x1B[2Jd.app"};
#ifdef _WIN32
  // Windows takes no control character in a name.
  const std::string err =
      "a\\nwarning: b.app: Invalid filename.\n"
      "c\\r\\x1B[2Jd.app: Invalid filename.\n";
#else
  // Nor can the 8-bit controls (CSI 9B, NEL 85), in UTF-8 or as a byte that is not UTF-8; other
  // UTF-8 and Latin-1 letters stay as they are.
  names.push_back(
      "e\xC2\x9B"
      "2Jf\xC2\x85g\xC3\xA9\xE9\x9B"
      "2J.app");
  const std::string err =
      "a\\nwarning: b.app: File not found.\n"
      "c\\r\\x1B[2Jd.app: File not found.\n"
      "e\\xC2\\x9B2Jf\\xC2\\x85g\xC3\xA9\xE9\\x9B2J.app: File not found.\n";
#endif
  const Result run = Report(names);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, err);
  Arguments save = {"--output", "no\nfolder/r.txt"};
  save.insert(save.end(), names.begin(), names.end());
  const Result saved = Report(save);
  // The output that cannot be made ends the run before any FILE is analysed.
  const std::string failure = "quillon-report: Unable to create file \"no\\nfolder/r.txt\": ";
  ASSERT_TRUE(saved.err.starts_with(failure)) << saved.err;
  const std::string reason = saved.err.substr(failure.size());
#ifndef _WIN32
  EXPECT_EQ(reason, "No such file or directory\n");
#endif
  EXPECT_EQ(reason.find('\n'), reason.size() - 1) << "the system's reason on one line";
}

TEST_F(CliTest, LoadsInOneRunShareTheCodeImage) {
  WriteOverlappingLoads();
  const Result run = Report({"--no-code-block", "A.app", "T.tsk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nF31A B0 7F       LD   A, #7FH\n"), std::string::npos) << run.out;

  const Result alone = Report({"--no-code-block", "T.tsk"});
  EXPECT_NE(alone.out.find("\nF31A B0 00       LD   A, #00H\n"), std::string::npos) << alone.out;
}

TEST_F(CliTest, OutputFileHasCrLfAndIsReplacedWhole) {
  WriteDescriptor("A.app", "x");
  dir.Write("labels.cfg", "");
  const Result plain = Report({"A.app"});
  dir.Write("report.txt", "old contents that are longer than nothing");
  const Result saved = Report({"--output", "report.txt", "A.app"});
  EXPECT_EQ(saved.status, 1);
  EXPECT_EQ(saved.out, "");
  std::string expected;
  for (const char c : plain.out) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(TempDir::Read(dir / "report.txt"), expected);
  // A name that is not ASCII is the file's name, on every system.
  const std::string name = "rapport \xC3\xA9.txt";
  EXPECT_EQ(Report({"--output", name, "A.app"}).status, 1);
  EXPECT_EQ(TempDir::Read(dir / name), expected);

  const Result unwritable = Report({"--output", "nodir/report.txt", "A.app"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("Unable to create file \"nodir/report.txt\""), std::string::npos);
}

#ifndef _WIN32
// Every name of every file the run reads, the standard output among them: the run writes nothing,
// says why, and every file stays as it was.
TEST_F(CliTest, OutputThatTheRunReadsIsRefused) {
  CopyExample("wristapp", "wristapp");
  dir.Write("labels.cfg", "Start=0110\n");
  dir.Write("rules.txt", "");
  fs::create_hard_link(dir / "wristapp/WATCH.COD", dir / "code-too.cod");
  fs::create_symlink("wristapp/WATCH.DB", dir / "database.lnk");
  const std::map<std::string, std::string> before = [&] {
    std::map<std::string, std::string> bytes;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path(""))) {
      if (entry.is_regular_file()) bytes[entry.path().string()] = TempDir::Read(entry.path());
    }
    return bytes;
  }();
  const struct {
    Arguments arguments;
    std::string refused;     // the file named in the message, or "standard output"
    std::string appendedTo;  // the file that standard output appends to, if any
    int status;
  } cases[] = {
      {{"--output", "wristapp/WATCH.app", "wristapp/WATCH.app"}, "wristapp/WATCH.app", "", 1},
      {{"--output", "wristapp/WATCH.scr", "wristapp/WATCH.app"}, "wristapp/WATCH.scr", "", 1},
      {{"--output", "code-too.cod", "wristapp/WATCH.app"}, "code-too.cod", "", 1},
      {{"--output", "database.lnk", "wristapp/WATCH.app"}, "database.lnk", "", 1},
      {{"--output", "labels.cfg", "wristapp/WATCH.app"}, "labels.cfg", "", 1},
      {{"--output", "./labels.cfg", "--labels", "labels.cfg", "wristapp/WATCH.app"},
       "./labels.cfg",
       "",
       1},
      {{"--compare", "wristapp/WATCH.app", "wristapp/WATCH.app", "--output", "wristapp/WATCH.PAR"},
       "wristapp/WATCH.PAR",
       "",
       2},
      {{"wristapp/WATCH.app"}, "standard output", "wristapp/WATCH.COD", 1},
      {{"--format", "jsonl", "wristapp/WATCH.app"}, "standard output", "code-too.cod", 1},
      {{"--compare", "wristapp/WATCH.app", "wristapp/WATCH.app"},
       "standard output",
       "labels.cfg",
       2},
  };
  for (const auto& c : cases) {
    const Result run = testing::RunProgram(
        dir / "", ReportCommand(c.arguments),
        [&] {
          if (c.appendedTo.empty()) return;
          ::dup2(::open(c.appendedTo.c_str(), O_WRONLY | O_APPEND), 1);
        },
        dir / "unused-out.txt");
    EXPECT_EQ(run.status, c.status) << c.refused;
    const std::string reason = "it is an input of this run\n";
    EXPECT_EQ(run.err, c.refused == "standard output" ? "quillon-report: standard output: " + reason
                                                      : "quillon-report: Unable to create file \"" +
                                                            c.refused + "\": " + reason);
    for (const auto& [path, bytes] : before) EXPECT_EQ(TempDir::Read(path), bytes) << path;
  }
  // The same files as outputs of a run that reads others are written.
  const Result other = Report({"--output", "rules.txt", "wristapp/WATCH.app"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_NE(TempDir::Read(dir / "rules.txt"), "");
}

TEST_F(CliTest, DescriptorFromAPipeIsReadBeforeTheOutputIsChosen) {
  // A descriptor that is a FIFO can be read only once: it is read whole before anything is saved,
  // so that the files it names are known inputs too, and the report is made from those bytes.
  CopyExample("wristapp", "wristapp");
  dir.Write("labels.cfg", "");
  const std::string pipe = dir / "wristapp/PIPED.app";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string descriptor = TempDir::Read(dir / "wristapp/WATCH.app");
  const std::string code = TempDir::Read(dir / "wristapp/WATCH.COD");
  const auto withWriter = [&](const Arguments& arguments) {
    std::thread writer([&] {
      const int end = ::open(pipe.c_str(), O_WRONLY);
      if (end < 0) return;
      static_cast<void>(::write(end, descriptor.data(), descriptor.size()));
      ::close(end);
    });
    const Result run = Report(arguments);
    // A run that never read the pipe lets the writer go.
    const int release = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) ::close(release);
    return run;
  };
  const Result refused = withWriter({"--output", "wristapp/WATCH.COD", "wristapp/PIPED.app"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "quillon-report: Unable to create file \"wristapp/WATCH.COD\": it is an input of this "
            "run\n");
  EXPECT_EQ(TempDir::Read(dir / "wristapp/WATCH.COD"), code);

  const Result saved = withWriter({"--output", "report.txt", "wristapp/PIPED.app"});
  EXPECT_EQ(saved.status, 0) << saved.err;
  std::string report = TempDir::Read(dir / "report.txt");
  report.erase(std::remove(report.begin(), report.end(), '\r'), report.end());
  dir.Write("wristapp/COPY.app", descriptor);
  std::string expected = Report({"wristapp/COPY.app"}).out;
  expected.replace(expected.find("COPY.app"), 8, "PIPED.app");
  EXPECT_EQ(report, expected);
}

// A wristapp of COMMON and 21 STATE blocks of 65,532 code bytes each, whose text report runs to
// about a million lines: A.app.
void WriteLargestWristApp(const TempDir& dir) {
  dir.Write("A.app", "[WristApp]\nName=Large\nPAR=A.PAR\nCODE=A.COD\n");
  dir.Write("A.PAR", std::string(28, '\0'));
  constexpr int kRecords = 22;
  constexpr int kSize = 65532;
  const auto word = [](unsigned value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  };
  std::string code = word(65535) + word(0) + '\x02' + word(kRecords);
  for (int i = 0; i < kRecords; ++i) code += word(0);
  std::uint32_t x = 20240601;
  for (int i = 0; i < kRecords; ++i) {
    code += word(kSize + 3) + '\0';
    for (int b = 0; b < kSize; ++b) {
      x = x * 69069 + 1;
      code += static_cast<char>(x >> 24);
    }
  }
  dir.Write("A.COD", code);
}

using testing::kSanitized;

// Under a limit of 48 MiB of address space, which the report of about a million lines
// (70 MB) would not fit in: --output writes it as it is made, as standard output does.
TEST_F(CliTest, OutputStreamsWithinAMemoryLimit) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers take more address space than the limit";
  WriteLargestWristApp(dir);
  dir.Write("labels.cfg", "");
  const auto limited = [] {
    const rlimit limit{48u << 20, 48u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  for (const Arguments& format : {Arguments{}, Arguments{"--format", "jsonl"}}) {
    Arguments arguments = format;
    arguments.push_back("A.app");
    const Result written = testing::RunProgram(dir / "", ReportCommand(arguments), limited);
    ASSERT_EQ(written.status, 0) << written.err;
    ASSERT_GT(std::count(written.out.begin(), written.out.end(), '\n'), 900000);
    arguments.insert(arguments.begin(), {"--output", "saved.txt"});
    const Result saved = testing::RunProgram(dir / "", ReportCommand(arguments), limited);
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
    std::string expected;
    for (const char c : written.out)
      expected += c == '\n' && format.empty() ? "\r\n" : std::string(1, c);
    EXPECT_TRUE(TempDir::Read(dir / "saved.txt") == expected) << "the saved report differs";
  }
}

// Running out of memory is told; the file to save keeps what it held, and no temporary stays.
TEST_F(CliTest, OutOfMemoryIsAnError) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers take more address space than the limit";
  // A descriptor value of 15 MiB, which a limit of 40 MiB leaves no room to report.
  dir.Write("H.app", "[WristApp]\nName=" + std::string(15u << 20, 'x') + "\nPAR=H.PAR\n");
  dir.Write("labels.cfg", "");
  dir.Write("report.txt", "the old report");
  const auto limited = [] {
    const rlimit limit{40u << 20, 40u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  for (const auto& [arguments, status] :
       {std::pair{Arguments{"--output", "report.txt", "H.app"}, 1},
        std::pair{Arguments{"--format", "jsonl", "--output", "report.txt", "H.app"}, 1},
        std::pair{Arguments{"H.app"}, 1},
        std::pair{Arguments{"--compare", "H.app", "H.app", "--output", "report.txt"}, 2}}) {
    const Result run =
        testing::RunProgram(dir / "", ReportCommand(arguments), limited, dir / "out.txt");
    EXPECT_EQ(run.status, status) << arguments.front();
    EXPECT_EQ(run.err, "quillon-report: out of memory\n") << arguments.front();
    EXPECT_EQ(TempDir::Read(dir / "report.txt"), "the old report");
    EXPECT_EQ(dir.Names(),
              (Arguments{"H.app", "child-err.txt", "labels.cfg", "out.txt", "report.txt"}));
  }
}

// A line that fills the standard output's buffer to its last byte.
TEST_F(CliTest, LineAsLongAsTheOutputBuffer) {
  const std::string name(65535 - 5, 'n');  // "Name=" and the name
  dir.Write("A.app", "[WristApp]\nName=" + name + "\nDescription=d\n");
  dir.Write("labels.cfg", "");
  const Result run = Report({"A.app"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\nName=" + name + "\nDescription=d\n"), std::string::npos);
}
#endif

#ifdef __GLIBC__
// The libraries that keep a saved file's ACL and attributes are loaded by the save over an existing
// file, not at every start: the dynamic loader tells which libraries it starts (LD_DEBUG).
TEST_F(CliTest, PermissionLibrariesAreLoadedOnlyBySavesThatKeepPermissions) {
  WriteDescriptor("A.app", "x");
  dir.Write("labels.cfg", "");
  // The libraries of the two that the loader started for a run with `arguments`.
  const auto loaded = [&](const Arguments& arguments) {
    const Result run = testing::RunProgram(dir / "", ReportCommand(arguments),
                                           [] { ::setenv("LD_DEBUG", "libs", 1); });
    EXPECT_NE(run.err.find("calling init: "), std::string::npos) << run.err;
    std::set<std::string> names;
    for (const std::string name : {"libacl.so.1", "libattr.so.1"}) {
      if (std::regex_search(run.err, std::regex("calling init: \\S*/" + name))) names.insert(name);
    }
    return names;
  };
  const std::set<std::string> both{"libacl.so.1", "libattr.so.1"};
  EXPECT_EQ(loaded({"A.app"}), std::set<std::string>());
  EXPECT_EQ(loaded({"--output", "new.txt", "A.app"}), std::set<std::string>());
  EXPECT_EQ(loaded({"--output", "new.txt", "A.app"}), both);
}
#endif

TEST_F(CliTest, OutputNamesStandardOutputOrNothing) {
  WriteDescriptor("A.app", "x");
  dir.Write("labels.cfg", "");
  const Result plain = Report({"A.app"});
  const Result dash = Report({"--output", "-", "A.app"});
  EXPECT_EQ(dash.status, plain.status);
  EXPECT_EQ(dash.out, plain.out);
  EXPECT_EQ(dash.err, plain.err);
  EXPECT_EQ(dir.Names(), (Arguments{"A.app", "child-err.txt", "child-out.txt", "labels.cfg"}));

  const Result empty = Report({"--output", "", "A.app"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_TRUE(empty.err.starts_with("quillon-report: --output: the file name is empty\nusage: "))
      << empty.err;
  EXPECT_EQ(empty.out, "");
}

TEST_F(CliTest, DescriptorThatIsNotThereIsRefused) {
  // Refused before anything is appended, with the message that opening it gives; the next FILE
  // is analysed all the same.
  WriteDescriptor("A.app", "x");
  dir.Write("labels.cfg", "");
  fs::create_directory(dir.Path("folder.app"));
  // A name from the root (of the drive, on Windows) is a FILE, never an option.
  Arguments names = {"nosuch.app", "nodir/x.app", "/quillon-nodir/x.app", "A.app/x.tsk",
                     "folder.app"};
  std::string errors =
      "nosuch.app: File not found.\n"
      "nodir/x.app: Invalid filename.\n"
      "/quillon-nodir/x.app: Invalid filename.\n"
      "A.app/x.tsk: Invalid filename.\n"
      "folder.app: Is a directory.\n";
#ifndef _WIN32  // where making a symbolic link takes no privilege
  fs::create_symlink("nothing.app", dir.Path("broken.app"));
  names.push_back("broken.app");
  errors += "broken.app: File not found.\n";
#endif
  names.push_back("A.app");
  const Result alone = Report({"A.app"});
  const Result run = Report(names);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, errors + alone.err);
  EXPECT_EQ(run.out, alone.out);
}

#ifndef _WIN32  // symbolic links, endless and full devices, pipes and their signal
TEST_F(CliTest, DescriptorThatCannotBeReadEndsAfterItsNameLine) {
  dir.Write("labels.cfg", "");
  fs::create_symlink("loop.app", dir.Path("loop.app"));
  fs::create_symlink("/dev/zero", dir.Path("zero.tsk"));
  const std::string overlong = std::string(300, 'n') + ".app";
  const struct {
    std::string name;
    const char* title;
    const char* message;
  } cases[] = {
      {"loop.app", "Wristapp analysis", "Too many levels of symbolic links."},
      {overlong, "Wristapp analysis", "File name too long."},
      {"zero.tsk", "Periodic task analysis", "File too large."},
  };
  for (const auto& c : cases) {
    const Result run = Report({c.name});
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, c.name + ": " + c.message + "\n");
    EXPECT_EQ(run.out,
              std::string("\n** ") + c.title + " **\n\n==[FILENAME: " + c.name + "]=======\n");
  }
}

TEST_F(CliTest, StandardOutputFailures) {
  // A full disk is an error with the system's message; a reader that stops reading (head) ends
  // the report quietly, whether the closed pipe comes as a signal or, with the signal ignored, as
  // a failed write.
  const std::string app = QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app";
  dir.Write("labels.cfg", "");
  for (const std::string& argument : {app, std::string("--help"), std::string("--version")}) {
    const Result full = testing::RunProgram(dir / "", ReportCommand({argument}), {}, "/dev/full");
    EXPECT_EQ(full.status, 1) << argument;
    EXPECT_EQ(full.err, "quillon-report: standard output: No space left on device\n") << argument;
  }
  const Arguments many = ReportCommand(Arguments(100, app));
  const struct {
    void (*prepare)();
    int status;
  } cases[] = {{nullptr, 128 + SIGPIPE}, {[] { std::signal(SIGPIPE, SIG_IGN); }, 1}};
  for (const auto& c : cases) {
    const Result head = testing::RunReadingFirstLine(dir / "", many, c.prepare);
    EXPECT_EQ(head.status, c.status);
    EXPECT_EQ(head.err, "");
    EXPECT_EQ(head.out, "\n");
  }
}
#endif
// The bytes of a UTF-8 text whose characters are all below 256, each as one byte.
std::string Latin1Of(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else {
      bytes +=
          static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
  }
  return bytes;
}

TEST_F(CliTest, JsonLinesHoldTheTextReportAndTheErrors) {
  WriteDescriptor("A.app", std::string("Caf\xE9", 4));
  WriteDescriptor("B.app", "a \"quote\", a back\\slash, a\ttab and \x01");
  WriteDescriptor("Caf\xC3\xA9.app", "UTF-8 name");
  dir.Write("labels.cfg",
            "Entr\xE9"
            "e=1000\n");
  const std::string watch = QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app";
  const struct {
    Arguments arguments;
    std::vector<std::string> errors;  // the error records, as "file|message|companion"
  } cases[] = {
      {{watch, QUILLON_SOURCE_DIR "/examples/task/TICK.tsk"}, {}},
      {{"--no-code-block", "--db-structure", "1", watch}, {}},
      {{"A.app", "B.app", "notes.txt", watch},
       {"A.app|File not found.|missing.PAR", "B.app|File not found.|missing.PAR",
        "notes.txt|not a wristapp (.app) or periodic task (.tsk) descriptor|"}},
      // A file name is given back as it was typed where it is UTF-8.
      {{"Caf\xC3\xA9.app"}, {"Caf\xC3\xA9.app|File not found.|missing.PAR"}},
  };
  for (const auto& c : cases) {
    Arguments jsonArguments = {"--format", "jsonl"};
    jsonArguments.insert(jsonArguments.end(), c.arguments.begin(), c.arguments.end());
    const Result text = Report(c.arguments);
    const Result json = Report(jsonArguments);
    const std::string typed = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(json.status, text.status) << typed;
    EXPECT_EQ(json.err, text.err) << typed;
    std::string rebuilt;
    std::vector<std::string> errors;
    std::uint64_t line = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = json.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const nlohmann::json record = nlohmann::json::parse(json.out.substr(start, end - start));
      if (record["kind"] == "error") {
        errors.push_back(record["file"].get<std::string>() + "|" +
                         record["message"].get<std::string>() + "|" +
                         record.value("companion", std::string()));
        continue;
      }
      EXPECT_EQ(record["line"], ++line);
      rebuilt += Latin1Of(record["text"].get<std::string>()) + "\n";
    }
    EXPECT_EQ(start, json.out.size()) << "every record ends with a line feed";
    EXPECT_TRUE(rebuilt == text.out) << typed;
    EXPECT_EQ(errors, c.errors) << typed;
  }
}

TEST_F(CliTest, JsonLinesGiveFileNamesAsTyped) {
  // The line's text keeps its bytes one character each; the name is the UTF-8 that was typed.
  WriteDescriptor("Caf\xC3\xA9.app", "UTF-8 name");
  const Result run = Report({"--format", "jsonl", "Caf\xC3\xA9.app"});
  std::istringstream lines(run.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json first = nlohmann::json::parse(line);
  EXPECT_EQ(first["file"], "Caf\xC3\xA9.app");
  while (std::getline(lines, line)) {
    const nlohmann::json record = nlohmann::json::parse(line);
    if (record["kind"] != "filename") continue;
    EXPECT_EQ(record["path"], "Caf\xC3\xA9.app");
    EXPECT_EQ(record["text"].get<std::string>().rfind("==[FILENAME: Caf\u00C3\u00A9.app]", 0), 0u);
    return;
  }
  ADD_FAILURE() << "no file name record in " << run.out;
}

TEST_F(CliTest, JsonLinesRecordFieldsAndListingLines) {
  const Result run =
      Report({"--format", "jsonl", "--labels", QUILLON_SOURCE_DIR "/examples/labels.cfg",
              QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string path = QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app";
  const nlohmann::json expected[] = {
      {{"file", path},
       {"line", 85},
       {"kind", "field"},
       {"section", "parameter block"},
       {"text", "0x0016 (00022) :                      StateManagerAddress =  5120 (0x1400)"},
       {"offset", 22},
       {"name", "StateManagerAddress"},
       {"ordinal", 0},
       {"value", 5120},
       {"size", 2}},
      {{"file", path},
       {"line", 113},
       {"kind", "listing"},
       {"section", "code file"},
       {"block", "COMMON"},
       {"text", "Background:1000 CE D0 11 02 LD   A, [AppFlags]"},
       {"address", 4096},
       {"bytes", "CED01102"},
       {"mnemonic", "LD"},
       {"operands", "A, [AppFlags]"},
       {"label", "Background"},
       {"target", 529},
       {"relative", false}},
      {{"file", path},
       {"line", 114},
       {"kind", "listing"},
       {"section", "code file"},
       {"block", "COMMON"},
       {"text", "1004 96 01       BIT  A, #01H"},
       {"address", 4100},
       {"bytes", "9601"},
       {"mnemonic", "BIT"},
       {"operands", "A, #01H"}},
  };
  std::vector<nlohmann::json> records;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  for (const nlohmann::json& record : expected) {
    const std::size_t line = record["line"];
    ASSERT_LE(line, records.size());
    EXPECT_EQ(records[line - 1], record);
  }
}

std::vector<nlohmann::json> RecordsOf(const std::string& jsonLines) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(jsonLines);
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

// Each record tells its section and block; a name has one meaning and one type in every kind.
TEST_F(CliTest, JsonLinesTellWhereEachRecordLies) {
  const Result run = Report({"--format", "jsonl", (kExamples / "wristapp" / "WATCH.app").string(),
                             (kExamples / "task" / "TICK.tsk").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> allocations;  // "section|block" of each "Allocation size"
  std::map<std::string, std::set<nlohmann::json::value_t>> types;
  for (const nlohmann::json& record : RecordsOf(run.out)) {
    ASSERT_TRUE(record.contains("section")) << record;
    for (const auto& [name, value] : record.items()) types[name].insert(value.type());
    if (record.value("name", "") == "Allocation size")
      allocations.insert(record["section"].get<std::string>() + "|" + record.value("block", ""));
    if (record["kind"] == "rule" || record["kind"] == "title") {
      EXPECT_NE(
          record["text"].get<std::string>().find(" " + record["title"].get<std::string>() + " "),
          std::string::npos)
          << record;
    }
    if (record["kind"] == "listing") {
      EXPECT_TRUE(record.contains("block")) << record;
    }
  }
  EXPECT_EQ(allocations,
            (std::set<std::string>{"code file|", "database|Header", "task code file|"}));
  for (const auto& [name, kinds] : types) EXPECT_EQ(kinds.size(), 1u) << name;
  // A count of bytes is a number under "size", a file offset is "offset".
  EXPECT_EQ(types["bytes"], std::set{nlohmann::json::value_t::string});
  EXPECT_EQ(types["size"], std::set{nlohmann::json::value_t::number_unsigned});
  EXPECT_EQ(types["offset"], std::set{nlohmann::json::value_t::number_unsigned});
}

// With --flow each listing record tells whether a path reaches it and what is suspicious about its
// target; every other member, and every other record, is the record without --flow. The records
// of a FILE whose analysis fails come before its error record.
TEST_F(CliTest, FlowTellsWhatIsReached) {
  // COMMON at 0200H: JRS into the middle of LD A, #12H; RET after it, unreached; then BAD.
  // STATE 00 at 1400H: CARL to COMMON's RET, which comes back, then JRS past its own end to where
  // STATE 01 has code.
  // STATE 01: 0x20 NOPs and RET.
  dir.Write("A.app", "[WristApp]\nPAR=A.PAR\nCODE=A.COD\n");
  dir.Write("A.PAR", std::string(22, '\0') + std::string("\x00\x14\x00\x02\0\0", 6));
  const std::string common("\xF1\x02\xB0\x12\xF8\xFE", 6);
  const std::string state0("\xF2\x02\xEE\xF1\x1C", 5);
  const std::string state1 = std::string(0x20, '\xFF') + "\xF8";
  std::string code = std::string("\0\0\0\0\x02\x03\0\0\0\0\0\0\0", 13);
  for (const std::string* block : {&common, &state0, &state1})
    code += std::string{static_cast<char>(block->size() + 3), '\0', '\0'} + *block;
  dir.Write("A.COD", code);
  dir.Write("B.app", "[WristApp]\nPAR=B.PAR\nCODE=missing.COD\n");
  dir.Write("B.PAR", std::string(28, '\0'));
  for (const bool separate : {false, true}) {
    Arguments arguments{"--format",
                        "jsonl",
                        "A.app",
                        "B.app",
                        (kExamples / "wristapp" / "WATCH.app").string(),
                        (kExamples / "task" / "TICK.tsk").string()};
    if (separate) arguments.insert(arguments.begin(), "--separate");
    const Result plain = Report(arguments);
    arguments.insert(arguments.begin(), "--flow");
    const Result flow = Report(arguments);
    EXPECT_EQ(flow.status, plain.status);
    EXPECT_EQ(flow.err, plain.err);
    const std::vector<nlohmann::json> without = RecordsOf(plain.out);
    std::vector<nlohmann::json> with = RecordsOf(flow.out);
    ASSERT_EQ(with.size(), without.size());
    // A.app's listing records by block and address.
    std::map<std::pair<std::string, std::uint32_t>, nlohmann::json> fragment;
    std::size_t unreached = 0;
    for (std::size_t i = 0; i < with.size(); ++i) {
      nlohmann::json& record = with[i];
      if (record["kind"] == "listing") {
        ASSERT_TRUE(record.contains("reached")) << record;
        EXPECT_TRUE(!record.contains("finding") || record["reached"] == true) << record;
        if (record["file"] == "A.app") fragment[{record["block"], record["address"]}] = record;
        if (record["file"] != "A.app" && record["reached"] == false) ++unreached;
        record.erase("reached");
        record.erase("finding");
      }
      EXPECT_EQ(record, without[i]);
    }
    EXPECT_EQ(unreached, 0u) << "the example's code is all reached";
    const struct {
      std::string block;
      std::uint32_t address;
      bool reached;
      const char* finding;
    } expected[] = {
        {"COMMON", 0x0200, true, "inside-instruction"},
        {"COMMON", 0x0202, false, nullptr},
        {"COMMON", 0x0204, true, nullptr},
        {"COMMON", 0x0205, false, nullptr},
        {"STATE 00", 0x1400, true, nullptr},
        {"STATE 00", 0x1403, true, "beyond-block"},
        {"STATE 01", 0x1420, true, nullptr},
    };
    for (const auto& e : expected) {
      ASSERT_TRUE(fragment.count({e.block, e.address})) << e.address;
      const nlohmann::json& record = fragment[{e.block, e.address}];
      EXPECT_EQ(record["reached"], e.reached) << record;
      if (e.finding != nullptr) {
        EXPECT_EQ(record.value("finding", ""), e.finding) << record;
      } else {
        EXPECT_FALSE(record.contains("finding")) << record;
      }
    }
  }
  // Saved to a file, the same records.
  const Result saved =
      Report({"--flow", "--format", "jsonl", "--output", "out.jsonl", "A.app", "B.app"});
  const Result shown = Report({"--flow", "--format", "jsonl", "A.app", "B.app"});
  EXPECT_EQ(saved.status, 1);
  EXPECT_EQ(TempDir::Read(dir / "out.jsonl"), shown.out);
  testing::KeepRecords(shown.out);
}

// Names, values, labels and paths are read as UTF-8 where they are valid UTF-8, else as Latin-1;
// "text" keeps one character per byte.
TEST_F(CliTest, JsonLinesDecodeTextsByOneRule) {
  dir.Write("A.app",
            "[WristApp]\nName=Montre \xC3\xA9t\xC3\xA9\nDescription=Montre \xE9t\xE9\n"
            "PAR=A.PAR\nCODE=A.COD\n");
  dir.Write("A.PAR", std::string(24, '\0') + "\x1A\xF3" + std::string(2, '\0'));
  dir.Write("A.COD", std::string("\0\0\0\0\x02\x01\0\0\0\x05\0\0\x00\x7F", 14));
  dir.Write("labels.cfg",
            "Entr\xC3\xA9"
            "e=F31A\n");
  const Result run = Report({"--format", "jsonl", "A.app"});
  std::map<std::string, nlohmann::json> byName;
  nlohmann::json listing;
  for (const nlohmann::json& record : RecordsOf(run.out)) {
    if (record["kind"] == "summary") byName[record["name"]] = record;
    if (record["kind"] == "listing" && listing.is_null()) listing = record;
  }
  EXPECT_EQ(byName["Name"]["content"], "Montre \u00E9t\u00E9");
  EXPECT_EQ(byName["Name"]["text"], "Name=Montre \u00C3\u00A9t\u00C3\u00A9");
  EXPECT_EQ(byName["Description"]["content"], "Montre \u00E9t\u00E9");
  EXPECT_EQ(byName["Description"]["text"], "Description=Montre \u00E9t\u00E9");
  EXPECT_EQ(listing["label"], "Entr\u00E9e") << listing;
}

// A listing line's label and a target at address 0; a JSON line longer than the room of the
// output buffer (4 KiB) after shorter ones.
TEST_F(CliTest, JsonLinesOfListingsLongAndShort) {
  const std::string name(5000, 'L');
  dir.Write("A.app", "[WristApp]\nPAR=A.PAR\nCODE=A.COD\n");
  dir.Write("A.PAR", std::string(24, '\0') + "\x1A\xF3" + std::string(2, '\0'));
  // COMMON at F31A: LD A, [0000H] and NOP.
  dir.Write("A.COD", std::string("\0\0\0\0\x02\x01\0\0\0\x08\0\0\xCE\xD0\x00\x00\xFF", 17));
  dir.Write("labels.cfg", name + "=F31A\n");
  const Result text = Report({"--no-code-block", "A.app"});
  const Result run = Report({"--no-code-block", "--format", "jsonl", "A.app"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string rebuilt;
  std::vector<nlohmann::json> listings;
  for (const nlohmann::json& record : RecordsOf(run.out)) {
    rebuilt += record["text"].get<std::string>() + "\n";
    if (record["kind"] == "listing") listings.push_back(record);
  }
  EXPECT_EQ(rebuilt, text.out);
  ASSERT_EQ(listings.size(), 2u) << run.out.size();
  EXPECT_EQ(listings[0]["label"], name);
  EXPECT_EQ(listings[0]["operands"], "A, [0000H]");
  EXPECT_EQ(listings[0]["target"], 0);
  EXPECT_EQ(listings[0]["relative"], false);
  EXPECT_EQ(listings[0]["bytes"], "CED00000");
  EXPECT_FALSE(listings[1].contains("label")) << listings[1];
  EXPECT_FALSE(listings[1].contains("target")) << listings[1];
  EXPECT_EQ(listings[1]["address"], 0xF31E);
}

// JSON lines of every length after short ones: a banner of 1,500 characters and one of 3,000,
// their letters plain and not, and bytes that read as four characters, not as one.
TEST_F(CliTest, JsonLinesOfLongTextsAfterShortOnes) {
  std::string first, second;
  for (int i = 0; i < 500; ++i) first += "a\"\xE9";
  for (int i = 0; i < 1000; ++i) second += "b\\c";
  dir.Write("A.app", "[WristApp]\nName=N\nLine1=" + first + "\nLine2=" + second +
                         "\nDescription=\x81\x90\x80\x80\nPAR=A.PAR\n");
  dir.Write("A.PAR", std::string(24, '\0') + "\x1A\xF3" + std::string(2, '\0'));
  const Result text = Report({"A.app"});
  const Result run = Report({"--format", "jsonl", "A.app"});
  // The same records saved, and held for the control flow.
  EXPECT_EQ(Report({"--format", "jsonl", "--output", "saved.jsonl", "A.app"}).status, 1);
  EXPECT_EQ(TempDir::Read(dir / "saved.jsonl"), run.out);
  const Result held = Report({"--format", "jsonl", "--flow", "A.app"});
  EXPECT_EQ(held.status, 1) << held.err;
  EXPECT_EQ(held.out, run.out);
  std::map<std::string, nlohmann::json> byName;
  for (const nlohmann::json& record : RecordsOf(run.out)) {
    if (record["kind"] == "summary") byName[record["name"]] = record;
  }
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
            std::count(text.out.begin(), text.out.end(), '\n') + 1)  // and the error's record
      << run.out;
  std::string firstUtf8;
  for (int i = 0; i < 500; ++i) firstUtf8 += "a\"\u00E9";
  EXPECT_EQ(byName["Banner line 1"]["content"], firstUtf8);
  EXPECT_EQ(byName["Banner line 2"]["content"], second);
  EXPECT_EQ(byName["Description"]["content"], "\u0081\u0090\u0080\u0080");
  EXPECT_EQ(byName["Description"]["text"], "Description=\u0081\u0090\u0080\u0080");
}

TEST_F(CliTest, SeparateRunsEachFileAsIfAlone) {
  // The task no longer sees the wristapp's byte, and keeps the labels.
  WriteOverlappingLoads();
  dir.Write("labels.cfg", "Entry=F31A\n");
  for (const std::string format : {"text", "jsonl"}) {
    const Result both =
        Report({"--no-code-block", "--format", format, "--separate", "A.app", "T.tsk"});
    const Result first = Report({"--no-code-block", "--format", format, "A.app"});
    const Result second = Report({"--no-code-block", "--format", format, "T.tsk"});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    if (format == "text") {
      EXPECT_EQ(both.out, first.out + second.out);
      EXPECT_NE(both.out.find("\nEntry:F31A B0 00       LD   A, #00H\n"), std::string::npos);
    } else {
      // The line numbers run on through the whole output; the rest is the same.
      EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'),
                std::count(first.out.begin(), first.out.end(), '\n') +
                    std::count(second.out.begin(), second.out.end(), '\n'));
      EXPECT_EQ(both.out.substr(0, first.out.size()), first.out);
    }
  }
  Report({"--no-code-block", "--separate", "--output", "both.txt", "A.app", "T.tsk"});
  Report({"--no-code-block", "--output", "first.txt", "A.app"});
  Report({"--no-code-block", "--output", "second.txt", "T.tsk"});
  EXPECT_EQ(TempDir::Read(dir / "both.txt"),
            TempDir::Read(dir / "first.txt") + TempDir::Read(dir / "second.txt"));
}

// The bash completion offers what quillon-report takes: every option that --help names, the
// structures of the table after --db-structure, any file after --labels and --output, and
// otherwise descriptors (in either case) and folders.
#ifndef _WIN32
TEST_F(CliTest, BashCompletion) {
  const auto complete = [this](const std::string& words) {
    dir.Write("complete.sh", "source '" QUILLON_SOURCE_DIR
                             "/packaging/quillon-report.bash-completion'\n"
                             "COMP_WORDS=(quillon-report " +
                                 words +
                                 ")\n"
                                 "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                 "_quillon_report\n"
                                 "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    const Result run = testing::RunProgram(dir / "", {"/bin/bash", "complete.sh"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> offers;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) offers.insert(line);
    }
    return offers;
  };

  const std::set<std::string> options = HelpOptions();
  EXPECT_TRUE(options.count("--db-structure"));
  EXPECT_EQ(complete("-"), options);

  std::set<std::string> structures;
  std::set<std::string> startingWithF;
  for (const DatabaseStructure& structure : DatabaseStructures()) {
    structures.insert(std::to_string(structure.number));
    structures.insert(std::string(structure.name));
    if (structure.name.starts_with("f")) startingWithF.insert(std::string(structure.name));
  }
  EXPECT_EQ(complete("--db-structure ''"), structures);
  EXPECT_EQ(complete("--db-structure = f"), startingWithF);
  EXPECT_EQ(complete("--format ''"), (std::set<std::string>{"text", "jsonl", "github", "svg"}));

  fs::create_directory(dir.Path("sub"));
  for (const char* name : {"A.app", "b.TSK", "c.txt", "sub/x.app"}) dir.Write(name, "");
  const std::set<std::string> descriptors = {"A.app", "b.TSK", "sub"};
  EXPECT_EQ(complete("''"), descriptors);
  EXPECT_EQ(complete("--no-disassembly A.app ''"), descriptors);
  EXPECT_EQ(complete("sub/"), std::set<std::string>{"sub/x.app"});
  for (const char* words : {"--labels ''", "--output = ''", "--rules ''"}) {
    const std::set<std::string> files = complete(words);
    EXPECT_TRUE(files.count("c.txt") && files.count("A.app") && files.count("sub")) << words;
  }
  EXPECT_EQ(complete("--version ''"), std::set<std::string>{});
}
#endif

// A database whose structure is not read is compared as the file the analysis read: for a
// descriptor named without a folder, a name that starts with a separator is in the current folder.
TEST_F(CliTest, CompareReadsTheDatabaseWhereTheAnalysisDid) {
  for (const char* name : {"WATCH.PAR", "WATCH.COD"})
    fs::copy_file(kExamples / "wristapp" / name, dir.Path(name));
  std::string database = TempDir::Read(testing::TextOf(kExamples / "wristapp" / "WATCH.DB"));
  dir.Write("A.DB", database);
  database[0x11] = '\x02';
  dir.Write("B.DB", database);
  for (const char* side : {"A", "B"})
    dir.Write(std::string(side) + ".app",
              std::string("[WristApp]\nPAR=WATCH.PAR\nCODE=WATCH.COD\nDB=/") + side + ".DB\n");
  const Result run = Report({"--db-structure", "3", "--compare", "A.app", "B.app"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("Content byte 0x11: 01 \u2192 02\n"), std::string::npos) << run.out;
}

TEST_F(CliTest, CompareExitsAsDiffDoes) {
  CopyExample("wristapp", "old");
  CopyExample("wristapp-nop", "nop");
  CopyExample("wristapp", "cut");
  fs::copy_file(kExamples / "labels.cfg", dir.Path("labels.cfg"));
  dir.Write("cut/WATCH.COD", TempDir::Read(dir / "old/WATCH.COD").substr(0, 40));

  const Result same = Report({"--compare", "old/WATCH.app", "old/WATCH.app"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "");

  const Result nop = Report({"--compare", "old/WATCH.app", "nop/WATCH.app"});
  EXPECT_EQ(nop.status, 1) << nop.err;
  EXPECT_NE(nop.out.find("\nWATCH.COD: COMMON: inserted: 100D \u2192 100D NOP\n"),
            std::string::npos)
      << nop.out;
  EXPECT_EQ(std::count(nop.out.begin(), nop.out.end(), '\n'), 8);

  const Result cut = Report({"--compare", "old/WATCH.app", "cut/WATCH.app"});
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.out, "WATCH.COD: File size in bytes: 159 \u2192 40\n");
  EXPECT_EQ(cut.err, "cut/WATCH.app: cut/WATCH.COD: Read past end of file.\n");

  const Result missing = Report({"--compare", "old/WATCH.app", "nosuch.app"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "nosuch.app: File not found.\n");

  for (const Arguments& arguments :
       {Arguments{"--compare", "old/WATCH.app"},
        Arguments{"--compare", "old/WATCH.app", "nop/WATCH.app", "cut/WATCH.app"}}) {
    const Result usage = Report(arguments);
    EXPECT_EQ(usage.status, 2) << arguments.size();
    EXPECT_TRUE(usage.err.starts_with("quillon-report: --compare takes two FILEs")) << usage.err;
  }

  // As JSON Lines: one record per difference, and the error after them.
  const Result json = Report({"--format", "jsonl", "--compare", "old/WATCH.app", "cut/WATCH.app"});
  EXPECT_EQ(json.status, 2);
  std::vector<nlohmann::json> records;
  std::istringstream lines(json.out);
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(records.size(), 2u) << json.out;
  EXPECT_EQ(records[0], nlohmann::json::parse(R"({"kind": "difference", "change": "changed",
      "item": "file size", "section": "code file", "name": "File size in bytes",
      "old": {"size": 159}, "new": {"size": 40}, "text": "WATCH.COD: File size in bytes: 159 \u2192 40"})"));
  EXPECT_EQ(records[1], nlohmann::json::parse(R"({"file": "cut/WATCH.app", "kind": "error",
      "section": "code file", "block": "COMMON", "message": "Read past end of file.",
      "companion": "cut/WATCH.COD"})"));

  const Result jsonNop =
      Report({"--format", "jsonl", "--compare", "old/WATCH.app", "nop/WATCH.app"});
  const nlohmann::json inserted = nlohmann::json::parse(R"({"kind": "difference",
      "change": "inserted", "item": "instruction", "section": "code file", "block": "COMMON",
      "old": null, "new": {"address": 4109, "mnemonic": "NOP", "operands": "", "bytes": "FF"},
      "oldAddress": 4109, "newAddress": 4109,
      "text": "WATCH.COD: COMMON: inserted: 100D \u2192 100D NOP"})");
  std::istringstream nopLines(jsonNop.out);
  bool found = false;
  for (std::string line; std::getline(nopLines, line);)
    found = found || nlohmann::json::parse(line) == inserted;
  EXPECT_TRUE(found) << jsonNop.out;
}

TEST_F(CliTest, CompareRecordsHaveOneShapeForEachItem) {
  // Pairs of builds between them differing in every item: files, summary values, settings,
  // fields, file sizes, short and long records, blocks, and inserted and removed instructions.
  CopyExample("wristapp", "old");
  CopyExample("wristapp-nop", "nop");
  CopyExample("wristapp", "new");
  CopyExample("task", "task");
  fs::copy_file(kExamples / "labels.cfg", dir.Path("labels.cfg"));
  std::string scr = TempDir::Read(dir / "new/WATCH.scr");
  scr.replace(scr.find("\r\nWATCH\r\n"), 9, "\r\nWATCH2\r\n");
  dir.Write("new/WATCH.scr", scr);
  std::string database = TempDir::Read(dir / "new/WATCH.DB");
  database[0x11] = '\x02';
  dir.Write("new/WATCH.DB", database);
  // A database of one record of 20 bytes, and one with a byte of it changed.
  const std::string header("\x20\0\x1C\0\x03\x01\0\x14", 8);
  std::string record(20, '\x05');
  CopyExample("wristapp", "long");
  dir.Write("long/WATCH.DB", header + record);
  CopyExample("wristapp", "long2");
  record[17] = '\x07';
  dir.Write("long2/WATCH.DB", header + record);
  // The members of "old" and "new" for each item.
  const std::map<std::string, std::set<std::string>> shapes = {
      {"section", {"path"}},    {"summary", {"content"}},
      {"setting", {"content"}}, {"field", {"value"}},
      {"file size", {"size"}},  {"record", {"bytes"}},
      {"block", {"size"}},      {"instruction", {"address", "mnemonic", "operands", "bytes"}},
  };
  std::set<std::string> items, changes;
  const std::pair<const char*, const char*> pairs[] = {{"old/WATCH.app", "task/TICK.tsk"},
                                                       {"old/WATCH.app", "nop/WATCH.app"},
                                                       {"nop/WATCH.app", "old/WATCH.app"},
                                                       {"old/WATCH.app", "new/WATCH.app"},
                                                       {"long/WATCH.app", "long2/WATCH.app"}};
  for (const auto& [before, after] : pairs) {
    const Result run = Report({"--format", "jsonl", "--compare", before, after});
    EXPECT_EQ(run.status, 1) << after << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json record = nlohmann::json::parse(line);
      const std::string item = record["item"];
      items.insert(item);
      changes.insert(record["change"]);
      for (const char* side : {"old", "new"}) {
        const nlohmann::json& value = record[side];
        if (value.is_null()) continue;
        ASSERT_TRUE(value.is_object()) << line;
        std::set<std::string> members;
        for (const auto& member : value.items())
          if (member.key() != "label") members.insert(member.key());
        EXPECT_EQ(members, shapes.at(item)) << line;
      }
      // Only the long record is told by its runs of bytes.
      EXPECT_EQ(record.contains("byte"), std::string_view(after) == "long2/WATCH.app") << line;
    }
  }
  std::set<std::string> all;
  for (const auto& [item, members] : shapes) all.insert(item);
  EXPECT_EQ(items, all);
  EXPECT_EQ(changes, (std::set<std::string>{"changed", "inserted", "removed"}));
}

TEST_F(CliTest, CompareListsEachSideInItsOwnLabels) {
  // NEW's label file calls ShowCounter Show; and a JRL to it in STATE 0 became a CARL.
  CopyExample("wristapp", "old");
  CopyExample("wristapp", "new");
  const std::string labels = TempDir::Read(testing::TextOf(kExamples / "labels.cfg"));
  dir.Write("old.cfg", labels);
  std::string renamed = labels;
  renamed.replace(renamed.find("ShowCounter="), 12, "Show=");
  dir.Write("new.cfg", renamed);
  std::string cod = TempDir::Read(dir / "new/WATCH.COD");
  cod[0x64] = '\xF2';
  dir.Write("new/WATCH.COD", cod);
  const std::string changed =
      "WATCH.COD: STATE 00: changed: 140E JRL ShowCounter \u2192 140E CARL ";
  const struct {
    Arguments options;
    std::string told;  // how NEW names the target
  } cases[] = {
      {{"--labels", "old.cfg"}, "ShowCounter"},
      {{"--labels", "new.cfg", "--old-labels", "old.cfg"}, "Show"},
      {{"--labels", "old.cfg", "--new-labels", "new.cfg"}, "Show"},
      {{"--old-labels", "old.cfg", "--new-labels", "new.cfg"}, "Show"},
  };
  for (const auto& c : cases) {
    Arguments arguments = c.options;
    arguments.insert(arguments.end(), {"--compare", "old/WATCH.app", "new/WATCH.app"});
    const Result run = Report(arguments);
    EXPECT_EQ(run.status, 1) << c.options[1] << run.err;
    EXPECT_TRUE(run.out.starts_with(changed + c.told + "\n")) << c.options[1] << run.out;
    EXPECT_EQ(run.err, "") << c.options[1];
  }
  const Result missing =
      Report({"--new-labels", "nosuch.cfg", "--compare", "old/WATCH.app", "new/WATCH.app"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("nosuch.cfg"), std::string::npos) << missing.err;
  const Result alone = Report({"--old-labels", "old.cfg", "old/WATCH.app"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_TRUE(
      alone.err.starts_with("quillon-report: --old-labels and --new-labels go with --compare\n"))
      << alone.err;
}

// The manual page describes every option that --help names, each in a paragraph of its own.
TEST_F(CliTest, ManualPageDescribesEveryOption) {
  std::string page = TempDir::Read(QUILLON_SOURCE_DIR "/packaging/quillon-report.1.in");
  ASSERT_FALSE(page.empty());
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  for (const std::string& option : HelpOptions()) {
    const std::regex paragraph("\n\\.TP\n\\.B[IR]? (\"?-h\"? \", \" )?" + option + "[ \n]");
    EXPECT_TRUE(std::regex_search(page, paragraph)) << option;
  }
}

// A build's control characters reach standard output escaped as on standard error, C1 ones in
// UTF-8 too; a JSON Lines record keeps them as they are.
TEST_F(CliTest, CompareEscapesControlCharactersOfTextLines) {
  dir.Write("labels.cfg", "");
  dir.Write("A.app",
            "[WristApp]\nName=a\x1B[2Jb\tc\xC2\x85"
            "d\n");
  dir.Write("B.app",
            "[WristApp]\nName=e\x7F"
            "f\n");
  const Result text = Report({"--compare", "A.app", "B.app"});
  EXPECT_NE(text.out.find("\nB.app: Name: a\\x1B[2Jb\\tc\\xC2\\x85d \u2192 e\\x7Ff\n"),
            std::string::npos)
      << text.out;
  const Result json = Report({"--format", "jsonl", "--compare", "A.app", "B.app"});
  EXPECT_NE(json.out.find(R"("text":"B.app: Name: a\u001b[2Jb\tc)"
                          "\xC2\x85"),
            std::string::npos)
      << json.out;
}

}  // namespace
}  // namespace quillon
