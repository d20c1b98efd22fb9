// SPDX-License-Identifier: MIT
// quillon-report --check: the broken example builds each give exactly their rules, the clean ones
// none; the output forms, the rules file and the exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Child.h"
#include "Records.h"
#include "ReportRun.h"
#include "TempDir.h"
#include "analysis/checks/Rules.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Result = testing::ChildResult;
using Arguments = std::vector<std::string>;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";
const fs::path kBroken = kExamples / "broken";

class CheckTest : public ::testing::Test {
 protected:
  // Runs quillon-report with `arguments` in the test's directory.
  Result Run(const Arguments& arguments) { return testing::RunReport(dir / "", arguments); }

  // --check of the build in the folder `build` of the broken examples, with its own label file
  // and rules file where it has them, as JSON Lines; the rules of its findings.
  std::multiset<std::string> RulesOf(const std::string& build, int& status) {
    const fs::path folder = kBroken / build;
    Arguments arguments{"--check", "--format", "jsonl", "--labels"};
    arguments.push_back(testing::TextOf(
        fs::exists(folder / "labels.cfg") ? folder / "labels.cfg" : kExamples / "labels.cfg"));
    if (fs::exists(folder / "quillon-rules.ini")) {
      arguments.push_back("--rules");
      arguments.push_back(testing::TextOf(folder / "quillon-rules.ini"));
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".app" || extension == ".tsk")
        arguments.push_back(testing::TextOf(entry.path()));
    }
    const Result result = Run(arguments);
    status = result.status;
    EXPECT_EQ(result.err, "") << build;
    std::multiset<std::string> rules;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json record = nlohmann::json::parse(line);
      if (record["kind"] == "finding") rules.insert(record["rule"].get<std::string>());
    }
    return rules;
  }

  TempDir dir;
};

// Each broken build, the rules it gives (each once per finding), and whether one is an error.
struct BrokenBuild {
  const char* folder;
  std::multiset<std::string> rules;
};

const BrokenBuild kBrokenBuilds[] = {
    {"table-record", {"table-record"}},
    {"block-past-ffff", {"block-past-ffff"}},
    // The byte after the last RET is no path's.
    {"instruction-past-block", {"instruction-past-block", "unreached"}},
    {"common-state-overlap", {"common-state-overlap"}},
    {"bad-opcode", {"bad-opcode", "unreached"}},
    {"database-fit", {"database-fit"}},
    {"trailing-bytes", {"trailing-bytes"}},
    {"label-syntax", {"label-syntax", "label-syntax", "label-syntax"}},
    {"label-twice", {"label-twice"}},
    {"label-inside-instruction", {"label-inside-instruction"}},
    {"target-inside-instruction", {"target-inside-instruction"}},
    {"target-beyond-block", {"target-beyond-block"}},
    {"target-unnamed", {"target-unnamed"}},
    // A BAD opcode ends its path: what follows it up to the label is reached by none.
    {"bad-on-path", {"bad-opcode", "bad-on-path", "unreached"}},
    {"unreached", {"unreached"}},
    {"settings-texts", {"settings-texts"}},
    {"settings-database", {"settings-database"}},
    {"settings-states", {"settings-states"}},
    {"settings-tasks", {"settings-tasks"}},
    {"budget-common", {"budget-common"}},
    {"budget-state", {"budget-state"}},
    {"budget-task", {"budget-task"}},
    {"budget-state-area-end", {"budget-state-area-end"}},
    {"budget-reserved", {"budget-reserved"}},
};

// Every rule has its broken build, named after it, and every broken build is in the table.
TEST_F(CheckTest, EveryRuleHasItsBrokenBuild) {
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(kBroken))
    folders.insert(entry.path().filename().string());
  std::set<std::string> tabled;
  for (const BrokenBuild& build : kBrokenBuilds) tabled.insert(build.folder);
  EXPECT_EQ(folders, tabled);
  for (const RuleInfo& info : Rules()) {
    if (info.id == "rules-file") continue;  // a mistake in the window's rules file
    EXPECT_EQ(info.example, info.id);
    EXPECT_TRUE(folders.count(std::string(info.example))) << info.id;
  }
}

TEST_F(CheckTest, EachBrokenBuildGivesExactlyItsRules) {
  for (const BrokenBuild& build : kBrokenBuilds) {
    int status = -1;
    EXPECT_EQ(RulesOf(build.folder, status), build.rules) << build.folder;
    bool error = false;
    for (const std::string& id : build.rules) {
      const RuleInfo* info = FindRule(id);
      ASSERT_NE(info, nullptr) << id;
      // A rule a rules file turns on is a warning in these builds' rules files, a budget an error.
      error = error || info->severity == Severity::Error || id.starts_with("budget-");
    }
    EXPECT_EQ(status, error ? 1 : 0) << build.folder;
  }
}

TEST_F(CheckTest, CleanExamplesGiveNoFindings) {
  const std::string labels = testing::TextOf(kExamples / "labels.cfg");
  for (const char* folder : {"wristapp", "wristapp-nop", "task"})
    fs::copy(kExamples / folder, dir.Path(folder));
  for (const char* descriptor : {"wristapp/WATCH.app", "task/TICK.tsk"}) {
    const Result result = Run({"--check", "--labels", labels, descriptor});
    EXPECT_EQ(result.status, 0) << descriptor << result.err;
    EXPECT_EQ(result.out, "no findings\n") << descriptor;
  }
  // The wristapp with one NOP more moves COMMON's labels: checked with a label file of its own,
  // an empty one.
  dir.Write("none.cfg", "");
  const Result nop = Run({"--check", "--labels", dir / "none.cfg", "wristapp-nop/WATCH.app"});
  EXPECT_EQ(nop.status, 0) << nop.err;
  EXPECT_EQ(nop.out, "no findings\n");
}

TEST_F(CheckTest, TextLinesNameFilePlaceSeverityAndRule) {
  fs::create_directories(dir.Path("broken"));
  fs::copy(kBroken / "table-record", dir.Path("broken/table-record"));
  const Result result = Run({"--check", "--labels", testing::TextOf(kExamples / "labels.cfg"),
                             "broken/table-record/WATCH.app"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "broken/table-record/WATCH.COD: 0x000D: error [table-record]: STATE 1 code block "
            "address in eeprom gives 131 (0x0083); the record (its size word) starts at 128 "
            "(0x0080)\n"
            "1 error, 0 warnings, 0 notes\n");
}

// The bytes after the last record, counted as the sentence needs: one byte follows, two follow.
TEST_F(CheckTest, TrailingBytesAreCountedInTheirSentence) {
  fs::copy(kExamples / "wristapp", dir.Path("w"));
  const std::string code = TempDir::Read(dir / "w/WATCH.COD");
  for (const std::string& tail : {std::string(1, '\0'), std::string(2, '\0')}) {
    dir.Write("w/WATCH.COD", code + tail);
    const Result result =
        Run({"--check", "--labels", testing::TextOf(kExamples / "labels.cfg"), "w/WATCH.app"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "w/WATCH.COD: 0x009F: warning [trailing-bytes]: the last code record, "
              "STATE 01, ends at 159 (0x009F); the file holds " +
                  std::to_string(code.size() + tail.size()) +
                  " bytes: " + (tail.size() == 1 ? "1 byte follows" : "2 bytes follow") +
                  ", read by nothing\n0 errors, 1 warning, 0 notes\n");
  }
}

// A block past FFFFH: the text report keeps the image's error and ends there; the check tells the
// finding and goes on with the next block.
TEST_F(CheckTest, BlockPastFFFFIsAFindingAndTheCheckGoesOn) {
  const std::string tick = testing::TextOf(kBroken / "block-past-ffff" / "TICK.tsk");
  const Result report = Run({"--labels", testing::TextOf(kExamples / "labels.cfg"), tick});
  EXPECT_EQ(report.status, 1);
  EXPECT_NE(report.err.find("Invalid address requested for write (00010000)."), std::string::npos)
      << report.err;
  EXPECT_EQ(report.out.find("DAY code block size"), std::string::npos);

  const Result check = Run({"--check", "--labels", testing::TextOf(kExamples / "labels.cfg"),
                            "--format", "jsonl", tick});
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(check.err, "");
  EXPECT_NE(check.out.find("a periodic task block holds at most 3,302 code bytes, F31AH to FFFFH"),
            std::string::npos)
      << check.out;
}

// A block of 3,302 code bytes fits, but its last instruction, a prefix at FFFFH, would need the
// byte after it.
TEST_F(CheckTest, ALastInstructionPastFFFFIsAFinding) {
  const std::string noCode("\x03\x00\x00", 3);
  std::string second("\xE9\x0C\x00", 3);  // size word 3,305 and the reserved byte
  second += std::string(3301, '\xFF') + "\xCE";
  dir.Write("T.tsk", "[Periodic Task]\nCODE=T.COD\n");
  // The header, and each block's eeprom address: its offset less 8.
  std::string header(8, '\0');
  for (const int offset : {16, 16 + 3305, 16 + 3305 + 3, 16 + 3305 + 6}) {
    header += static_cast<char>((offset - 8) & 0xFF);
    header += static_cast<char>((offset - 8) >> 8);
  }
  dir.Write("T.COD", header + second + noCode + noCode + noCode);
  dir.Write("none.cfg", "");
  const Result result = Run({"--check", "--labels", "none.cfg", "T.tsk"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.out,
            "T.COD: SECOND FFFF: error [block-past-ffff]: the instruction at FFFFH runs past "
            "FFFFH, where the image ends\n"
            "1 error, 0 warnings, 0 notes\n");
}

TEST_F(CheckTest, GithubCommandsEscapeDataAndProperties) {
  const std::string folder = "a,b:c%d";
  fs::copy(kBroken / "table-record", dir.Path(folder));
  fs::copy(kBroken / "label-syntax" / "labels.cfg", dir.Path("odd,labels.cfg"));
  const Result result =
      Run({"--check", "--format", "github", "--labels", "odd,labels.cfg", folder + "/WATCH.app"});
  EXPECT_EQ(result.status, 1) << result.err;
  std::istringstream lines(result.out);
  std::string line;
  std::getline(lines, line);
  // The line of the label file that breaks the rule, after the shared labels.
  std::istringstream labels(TempDir::Read(dir / "odd,labels.cfg"));
  int number = 1;
  for (std::string text; std::getline(labels, text) && !text.starts_with("MAIN = F31A");) ++number;
  EXPECT_EQ(line,
            "::warning file=odd%2Clabels.cfg,line=" + std::to_string(number) +
                ",title=label-syntax::\"MAIN = F31A\" gives no "
                "label: the address is read from the five characters right after \"=\", \" F31A\"; "
                "write MAIN=F31A");
  for (int i = 0; i < 3; ++i) std::getline(lines, line);
  EXPECT_EQ(line,
            "::error file=a%2Cb%3Ac%25d/WATCH.COD,title=table-record::0x000D: STATE 1 code block "
            "address in eeprom gives 131 (0x0083); the record (its size word) starts at 128 "
            "(0x0080)");
  std::getline(lines, line);
  EXPECT_EQ(line, "1 error, 3 warnings, 0 notes");
}

// A workflow command's text reaches the CI log raw: a control character other than CR and LF is
// escaped there as on standard error, so that no ESC sequence of a name paints the log.
TEST_F(CheckTest, GithubCommandsEscapeControlCharacters) {
  dir.Write("odd.cfg", "M\x1b[31mAIN\x7f = F31A\n");
  const Result result = Run({"--check", "--format", "github", "--labels", "odd.cfg",
                             testing::TextOf(kExamples / "task" / "TICK.tsk")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "::warning file=odd.cfg,line=1,title=label-syntax::\"M\\x1B[31mAIN\\x7F = F31A\" gives "
            "no label: the address is read from the five characters right after \"=\", \" F31A\"; "
            "write M\\x1B[31mAIN\\x7F=F31A\n"
            "0 errors, 1 warning, 0 notes\n");
}

TEST_F(CheckTest, RulesFileSetsSeveritiesAndItsMistakesAreUsageErrors) {
  const std::string app = testing::TextOf(kBroken / "table-record" / "WATCH.app");
  const std::string labels = testing::TextOf(kExamples / "labels.cfg");
  dir.Write("quiet.ini", "; quillon-rules.ini\r\n[Rules]\r\nTABLE-RECORD = Warning ; softer\r\n");
  const Result softer = Run({"--check", "--labels", labels, "--rules", "quiet.ini", app});
  EXPECT_EQ(softer.status, 0) << softer.err;
  EXPECT_NE(softer.out.find("warning [table-record]"), std::string::npos) << softer.out;

  dir.Write("off.ini", "[rules]\ntable-record = off\n");
  const Result off = Run({"--check", "--labels", labels, "--rules", "off.ini", app});
  EXPECT_EQ(off.status, 0);
  EXPECT_EQ(off.out, "no findings\n");

  dir.Write("wrong.ini", "[rules]\n\ntable-record = loud\n");
  const Result wrong = Run({"--check", "--labels", labels, "--rules", "wrong.ini", app});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "quillon-report: wrong.ini: line 3: \"loud\" is not error, warning, info or off\n");

  const Result missing = Run({"--check", "--labels", labels, "--rules", "none.ini", app});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.ini"), std::string::npos);
}

TEST_F(CheckTest, ExitStatuses) {
  const std::string labels = testing::TextOf(kExamples / "labels.cfg");
  const std::string clean = testing::TextOf(kExamples / "wristapp" / "WATCH.app");
  const std::string broken = testing::TextOf(kBroken / "table-record" / "WATCH.app");
  // A failed analysis outranks an error finding.
  EXPECT_EQ(Run({"--check", "--labels", labels, broken, "missing.app"}).status, 2);
  EXPECT_EQ(Run({"--check", "--labels", labels, clean, broken}).status, 1);
  // Warnings alone are no failure.
  EXPECT_EQ(Run({"--check", "--labels", labels,
                 testing::TextOf(kBroken / "trailing-bytes" / "WATCH.app")})
                .status,
            0);
  // Usage errors.
  for (const Arguments& arguments : {
           Arguments{"--rules", "r.ini", clean},
           Arguments{"--format", "github", clean},
           Arguments{"--check", "--compare", clean, clean},
           Arguments{"--check", "--flow", "--format", "jsonl", clean},
       }) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 2) << arguments[0] << arguments[1];
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(CheckTest, OutputSavesTheFindings) {
  const Result result =
      Run({"--check", "--labels", testing::TextOf(kExamples / "labels.cfg"), "--output",
           "findings.txt", testing::TextOf(kBroken / "trailing-bytes" / "WATCH.app")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::string saved = TempDir::Read(dir / "findings.txt");
  EXPECT_NE(saved.find("[trailing-bytes]"), std::string::npos) << saved;
  EXPECT_TRUE(saved.ends_with("0 errors, 1 warning, 0 notes\n"));

  // The rules file is one of the run's inputs: never written over.
  const std::string rules = "[rules]\ntrailing-bytes = off\n";
  dir.Write("rules.ini", rules);
  const Result over = Run({"--check", "--rules", "rules.ini", "--output", "rules.ini",
                           testing::TextOf(kBroken / "trailing-bytes" / "WATCH.app")});
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("rules.ini"), std::string::npos) << over.err;
  EXPECT_EQ(TempDir::Read(dir / "rules.ini"), rules);
}

}  // namespace
}  // namespace quillon
