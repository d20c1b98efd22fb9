// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "analysis/checks/Checker.h"
#include "analysis/checks/RulesFile.h"

namespace quillon {
namespace {

TEST(RulesFileTest, TheDocumentedFormReadsWithoutCase) {
  const RulesFile file = ParseRules(
      "; quillon-rules.ini\r\n"
      "[RULES]\r\n"
      "Table-Record = WARNING      ; error, warning, info or off\r\n"
      "unreached = off\r\n"
      "\r\n"
      "[budgets]\r\n"
      "common = 1024               ; bytes of code\r\n"
      "STATE = 512\n"
      "task=2048\n"
      "state-area-end = 17ff\n"
      "reserved = 0200-02FF, F000-F0FF\n");
  EXPECT_TRUE(file.mistakes.empty()) << file.mistakes[0].message;
  const RuleSettings& s = file.settings;
  EXPECT_EQ(s.SeverityOf("table-record"), Severity::Warning);
  EXPECT_EQ(s.SeverityOf("unreached"), Severity::Off);
  EXPECT_EQ(s.SeverityOf("bad-opcode"), Severity::Warning);  // its default
  EXPECT_EQ(s.SeverityOf("settings-texts"), Severity::Off);
  EXPECT_EQ(s.common, 1024u);
  EXPECT_EQ(s.state, 512u);
  EXPECT_EQ(s.task, 2048u);
  EXPECT_EQ(s.stateAreaEnd, 0x17FFu);
  ASSERT_EQ(s.reserved.size(), 2u);
  EXPECT_EQ(s.reserved[1], (std::pair<std::uint32_t, std::uint32_t>{0xF000, 0xF0FF}));
  // Each budget set is a rule of its own, an error unless the file says otherwise.
  for (const char* budget :
       {"budget-common", "budget-state", "budget-task", "budget-state-area-end", "budget-reserved"})
    EXPECT_EQ(s.SeverityOf(budget), Severity::Error) << budget;
  EXPECT_EQ(RuleSettings().SeverityOf("budget-common"), Severity::Off);
}

// An editor that saves UTF-8 may begin the file with a byte order mark; it is no part of the
// first line.
TEST(RulesFileTest, AByteOrderMarkStartsNoLine) {
  const RulesFile file = ParseRules("\xEF\xBB\xBF[rules]\r\nunreached = off\r\n");
  EXPECT_TRUE(file.mistakes.empty()) << file.mistakes[0].message;
  EXPECT_EQ(file.settings.SeverityOf("unreached"), Severity::Off);
  // Anywhere else it is text of its line.
  EXPECT_EQ(ParseRules("[rules]\n\xEF\xBB\xBFunreached = off\n").mistakes.size(), 1u);
}

TEST(RulesFileTest, EachWrongLineIsAMistakeOfItsOwnLine) {
  const struct {
    const char* text;
    std::int64_t line;
  } kCases[] = {
      {"table-record = warning\n", 1},                  // before any section
      {"[rules]\nno-such-rule = error\n", 2},           // unknown rule
      {"[rules]\nrules-file = off\n", 2},               // not a rule a file sets
      {"[rules]\n\n; note\ntable-record = loud\n", 4},  // unknown severity
      {"[rules]\ntable-record\n", 2},                   // no value
      {"[checks]\n", 1},                                // unknown section
      {"[rules\n", 1},                                  // unclosed head
      {"[budgets]\ncommon = 12k\n", 2},
      {"[budgets]\ncommon = 70000\n", 2},
      {"[budgets]\nstate-area-end = 10000\n", 2},
      {"[budgets]\nreserved = 0300-02FF\n", 2},   // backwards
      {"[budgets]\nreserved = 0200-02FF,\n", 2},  // an empty range
      {"[budgets]\nheap = 12\n", 2},
  };
  for (const auto& c : kCases) {
    const RulesFile file = ParseRules(c.text);
    ASSERT_EQ(file.mistakes.size(), 1u) << c.text;
    EXPECT_EQ(file.mistakes[0].line, c.line) << c.text;
  }
}

// The label file's lines as the checker sees them beside the reader.
TEST(LabelRulesTest, LinesThatLookRightButGiveNoneOrAnotherAddress) {
  const struct {
    const char* line;
    const char* rule;  // or null for no finding
  } kCases[] = {
      {"MAIN=F31A", nullptr},
      {"MAIN = F31A", "label-syntax"},
      {"MAIN=F31A ;comment", "label-syntax"},
      {"MAIN=F31A;comment", "label-syntax"},
      {"MAIN=00F31A", "label-syntax"},  // gives 0F31H
      {"MAIN=0F31A", nullptr},          // five digits: F31AH
      {"; MAIN = F31A", nullptr},       // a comment
      {"MAIN = vector", nullptr},       // no address meant
      {"MAIN=123456", nullptr},         // past FFFFH
      {"Heading without equals", nullptr},
  };
  for (const auto& c : kCases) {
    Checker checker{RuleSettings()};
    checker.StartLabels("labels.cfg");
    checker.OnLabelLine(c.line, LabelTable::ParseEntry(c.line));
    if (c.rule == nullptr) {
      EXPECT_TRUE(checker.Findings().empty()) << c.line;
      continue;
    }
    ASSERT_EQ(checker.Findings().size(), 1u) << c.line;
    EXPECT_EQ(checker.Findings()[0].rule, c.rule);
    EXPECT_EQ(checker.Findings()[0].line, 1);
  }

  // Two names for one address; the same name twice is one label.
  Checker checker{RuleSettings()};
  checker.StartLabels("labels.cfg");
  for (const char* line : {"A=1000", "A=1000", "B=1000"})
    checker.OnLabelLine(line, LabelTable::ParseEntry(line));
  ASSERT_EQ(checker.Findings().size(), 1u);
  EXPECT_EQ(checker.Findings()[0].rule, "label-twice");
  EXPECT_EQ(checker.Findings()[0].line, 3);
}

}  // namespace
}  // namespace quillon
