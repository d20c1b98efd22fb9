// SPDX-License-Identifier: MIT
// Where go to, following and the section steps lead, and the way back and forward, as a plain
// class over the map of the example wristapp and periodic task.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QtPrinters.h"
#include "analysis/Session.h"
#include "app/model/Navigator.h"

namespace quillon {
namespace {

using P = ReportPosition;

class NavigatorTest : public testing::Test {
 protected:
  void SetUp() override {
    session_.SetRecordListener(&map_);
    session_.LoadLabels(QUILLON_SOURCE_DIR "/examples/labels.cfg");
    session_.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
    session_.Load(QUILLON_SOURCE_DIR "/examples/task/TICK.tsk");
    navigator_.SetMap(&map_, &session_.labels);
  }

  std::size_t Lines() const { return session_.report.LineCount(); }
  QString Text(std::size_t line) const {
    const std::string_view bytes = session_.report.Line(line);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  // The first line that is `text`, from `from` on.
  std::size_t LineOf(std::string_view text, std::size_t from = 0) const {
    for (std::size_t line = from; line < Lines(); ++line)
      if (session_.report.Line(line) == text) return line;
    ADD_FAILURE() << "no line " << text;
    return Lines();
  }

  Session session_;
  ReportMap map_{[this] { return session_.report.LineCount(); }};
  Navigator navigator_;
};

TEST_F(NavigatorTest, GoToTextsNameAddressesLabelsAndLines) {
  const std::size_t running = LineOf("RunningKey:1412 32 02       CP   A, #02H");
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  struct Case {
    const char* text;
    std::optional<std::size_t> line;
  };
  for (const Case& test : {
           Case{"1412", running},
           Case{"0x1413", running},  // inside the instruction
           Case{"ShowCounter", showCounter},
           Case{"SHOWCOUNTER", showCounter},
           Case{"  ShowCounter ", showCounter},
           // A label that labels no instruction: the first line that uses it.
           Case{"AppFlags", LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]")},
           Case{":1", 0},
           Case{":3", 2},
           Case{":0", std::nullopt},
           Case{"nosuchlabel", std::nullopt},
           Case{"0x0010", std::nullopt},  // before every listing
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(navigator_.LineOfGoTo(QString::fromLatin1(test.text), Lines()), test.line)
        << test.text;
  }
  EXPECT_EQ(navigator_.LineOfGoTo(QStringLiteral(":%1").arg(Lines()), Lines()), Lines() - 1);
  EXPECT_EQ(navigator_.LineOfGoTo(QStringLiteral(":%1").arg(Lines() + 1), Lines()), std::nullopt);
}

TEST_F(NavigatorTest, OnlyTheJumpTargetAsTheLineNamesItIsFollowed) {
  const std::size_t carl = LineOf("1016 F2 02 00    CARL ShowCounter");
  const std::size_t jrs = LineOf("1402 E7 0E       JRS  NZ, 1411H");
  const std::size_t load = LineOf("1008 CE D0 10 02 LD   A, [AppCounter]");
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  struct Case {
    std::size_t line;
    std::size_t first;
    std::size_t last;
    std::optional<std::uint16_t> target;   // TargetNamed
    std::optional<std::size_t> goesTo;     // FollowOf
    std::optional<std::uint16_t> address;  // AddressAt
  };
  for (const Case& test : {
           Case{carl, 22, 33, 0x101A, showCounter, 0x101A},
           // The mnemonic names no target; the line's own address is asked for.
           Case{carl, 17, 21, std::nullopt, std::nullopt, 0x1016},
           // A bare target, in STATE 0's own listing.
           Case{jrs, 26, 31, 0x1411, LineOf("1411 32 03       CP   A, #03H"), 0x1411},
           // A variable: named, but no instruction is there.
           Case{load, 26, 36, 0x0210, std::nullopt, 0x0210},
           // A line's own label names the line, not a target.
           Case{showCounter, 0, 11, std::nullopt, std::nullopt, 0x101A},
           // No word at all.
           Case{carl, 21, 21, std::nullopt, std::nullopt, 0x1016},
       }) {
    const QString text = Text(test.line);
    const std::string word =
        text.mid(static_cast<qsizetype>(test.first), static_cast<qsizetype>(test.last - test.first))
            .toStdString();
    EXPECT_EQ(navigator_.TargetNamed(test.line, text, test.first, test.last), test.target) << word;
    const std::optional<Navigator::Follow> follow =
        navigator_.FollowOf(test.line, text, test.first, test.last);
    EXPECT_EQ(follow.has_value(), test.target.has_value()) << word;
    EXPECT_EQ(follow ? follow->line : std::nullopt, test.goesTo) << word;
    EXPECT_EQ(navigator_.AddressAt(test.line, text, test.first, test.last), test.address) << word;
  }
  // A label on a line that is no listing line is the label's address.
  const std::size_t name = LineOf("Name=Counter");
  EXPECT_EQ(navigator_.AddressAt(name, QStringLiteral("TickDays"), 0, 8), 0x0284);
  EXPECT_EQ(navigator_.AddressAt(name, QStringLiteral("Counter"), 0, 7), std::nullopt);

  struct Name {
    std::uint16_t address;
    const char* name;
  };
  for (const Name& test : {Name{0x101A, "ShowCounter"}, Name{0x1411, "1411H"}, Name{0x0F, "000FH"}})
    EXPECT_EQ(navigator_.NameOf(test.address), QString::fromLatin1(test.name));
}

TEST_F(NavigatorTest, BackAndForwardRetraceTheJumpsAndANewJumpDropsTheWayForward) {
  struct Step {
    enum { Leave, Back, Forward } what;
    P at;                      // where the caret is
    std::optional<P> returns;  // what Back or Forward give
    bool canBack;
    bool canForward;
  };
  for (const Step& step : {
           Step{Step::Back, P{1, 1}, std::nullopt, false, false},
           Step{Step::Leave, P{1, 1}, std::nullopt, true, false},
           Step{Step::Leave, P{2, 2}, std::nullopt, true, false},
           Step{Step::Back, P{3, 3}, P{2, 2}, true, true},
           Step{Step::Back, P{2, 2}, P{1, 1}, false, true},
           Step{Step::Back, P{1, 1}, std::nullopt, false, true},
           Step{Step::Forward, P{1, 1}, P{2, 2}, true, true},
           Step{Step::Forward, P{2, 2}, P{3, 3}, true, false},
           Step{Step::Forward, P{3, 3}, std::nullopt, true, false},
           Step{Step::Back, P{3, 3}, P{2, 2}, true, true},
           // A new jump from here: Alt+Right has nowhere to go, Alt+Left comes back here.
           Step{Step::Leave, P{2, 2}, std::nullopt, true, false},
           Step{Step::Forward, P{9, 9}, std::nullopt, true, false},
           Step{Step::Back, P{9, 9}, P{2, 2}, true, true},
       }) {
    std::optional<P> returned;
    switch (step.what) {
      case Step::Leave:
        navigator_.Leave(step.at);
        break;
      case Step::Back:
        returned = navigator_.Back(step.at);
        break;
      case Step::Forward:
        returned = navigator_.Forward(step.at);
        break;
    }
    const std::string where = std::to_string(step.what) + " at " + std::to_string(step.at.line);
    EXPECT_EQ(returned, step.returns) << where;
    EXPECT_EQ(navigator_.CanGoBack(), step.canBack) << where;
    EXPECT_EQ(navigator_.CanGoForward(), step.canForward) << where;
  }
  // The history keeps the latest 32 places.
  navigator_.Clear();
  EXPECT_FALSE(navigator_.CanGoBack() || navigator_.CanGoForward());
  for (std::size_t line = 0; line < 40; ++line) navigator_.Leave(P{line, 0});
  std::size_t steps = 0;
  std::optional<P> last;
  for (std::optional<P> back; (back = navigator_.Back(P{})); ++steps) last = back;
  EXPECT_EQ(steps, 32u);
  EXPECT_EQ(last, (P{8, 0}));
}

TEST_F(NavigatorTest, SectionStepsAndNothingFoundWithoutAMap) {
  const std::size_t first = *navigator_.NextSection(0);
  EXPECT_EQ(Text(first).left(13), "==[FILENAME: ");
  EXPECT_EQ(navigator_.PreviousSection(first), std::nullopt);
  EXPECT_EQ(navigator_.PreviousSection(*navigator_.NextSection(first)), first);

  Navigator bare;
  EXPECT_EQ(bare.LineOfGoTo(QStringLiteral("1412"), Lines()), std::nullopt);
  EXPECT_EQ(bare.LineOfGoTo(QStringLiteral(":2"), Lines()), 1u);
  EXPECT_EQ(bare.NextSection(0), std::nullopt);
  EXPECT_EQ(bare.AddressAt(0, QStringLiteral("ShowCounter"), 0, 11), std::nullopt);
  EXPECT_EQ(bare.NameOf(0x101A), "101AH");
}

}  // namespace
}  // namespace quillon
