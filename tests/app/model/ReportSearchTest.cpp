// SPDX-License-Identifier: MIT
// What the find bar looks for, as a plain class over a small report: the matches, the steps from
// a place with wrapping around, the match a selection is, and when the matches are found anew.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "QtPrinters.h"
#include "app/model/ReportSearch.h"

namespace quillon {
namespace {

using P = ReportPosition;

std::vector<std::string> Spans(const ReportSearch& search) {
  std::vector<std::string> spans;
  for (std::size_t i = 0; i < search.Matches().size(); ++i) {
    const auto [from, to] = search.Span(i);
    spans.push_back(std::to_string(from.line) + ":" + std::to_string(from.column) + "-" +
                    std::to_string(to.column));
  }
  return spans;
}

class ReportSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    // The fourth line is Latin-1, the fifth UTF-8.
    for (const char* line :
         {"LD A, [AppFlags]", "nothing", "appflags APPFLAGS", "Caf\xE9", "caf\xC3\xA9"})
      report_.Append(line);
  }

  Report report_;
  ReportSearch search_;
};

TEST_F(ReportSearchTest, MatchesWithAndWithoutCaseInReportOrder) {
  struct Case {
    const char* text;
    bool matchCase;
    std::vector<std::string> spans;
  };
  for (const Case& test : {
           Case{"appflags", false, {"0:7-15", "2:0-8", "2:9-17"}},
           Case{"AppFlags", true, {"0:7-15"}},
           Case{"APPFLAGS", true, {"2:9-17"}},
           // Both lines read é as one character.
           Case{"caf\xC3\xA9", false, {"3:0-4", "4:0-4"}},
           Case{"Caf\xC3\xA9", true, {"3:0-4"}},
           Case{"[", false, {"0:6-7"}},
           Case{"absent", false, {}},
           Case{"", false, {}},
       }) {
    search_.Set(QString::fromUtf8(test.text), test.matchCase);
    EXPECT_TRUE(search_.Stale()) << test.text;
    search_.Refresh(&report_);
    EXPECT_FALSE(search_.Stale()) << test.text;
    EXPECT_EQ(Spans(search_), test.spans) << test.text;
  }
}

TEST_F(ReportSearchTest, StepsFromAPlaceWrapAroundAndASelectionIsAMatchOnlyExactly) {
  search_.Set(QStringLiteral("appflags"), false);
  search_.Refresh(&report_);
  ASSERT_EQ(search_.Matches().size(), 3u);
  struct Case {
    P place;
    std::optional<std::size_t> firstFrom;
    std::size_t next;
    std::size_t previous;
  };
  for (const Case& test : {
           Case{P{0, 0}, 0, 0, 2},  // before the first: Shift+F3 wraps to the last
           Case{P{0, 7}, 0, 1, 2},  // on the first: the next is the second
           Case{P{1, 3}, 1, 1, 0},
           Case{P{2, 0}, 1, 2, 0},
           Case{P{2, 9}, 2, 0, 1},  // on the last: F3 wraps to the first
           Case{P{3, 0}, std::nullopt, 0, 2},
       }) {
    EXPECT_EQ(search_.FirstFrom(test.place), test.firstFrom)
        << test.place.line << ":" << test.place.column;
    EXPECT_EQ(search_.Step(test.place, false), test.next)
        << test.place.line << ":" << test.place.column;
    EXPECT_EQ(search_.Step(test.place, true), test.previous)
        << test.place.line << ":" << test.place.column;
  }
  struct Selected {
    P from;
    P to;
    std::optional<std::size_t> match;
  };
  for (const Selected& test : {
           Selected{P{2, 9}, P{2, 17}, 2}, Selected{P{0, 7}, P{0, 15}, 0},
           Selected{P{0, 7}, P{0, 14}, std::nullopt},  // a part of a match
           Selected{P{0, 6}, P{0, 15}, std::nullopt},  // a match and more
           Selected{P{1, 0}, P{1, 0}, std::nullopt},   // no selection
       }) {
    EXPECT_EQ(search_.MatchOf(test.from, test.to), test.match)
        << test.from.line << ":" << test.from.column << "-" << test.to.column;
  }
}

TEST_F(ReportSearchTest, AppendedLinesAddTheirMatchesOrMakeThemStale) {
  search_.Set(QStringLiteral("flags"), false);
  search_.Refresh(&report_);
  ASSERT_EQ(search_.Matches().size(), 3u);
  // While the bar is open (kept), the new lines' matches come at the end at once.
  report_.Append("more flags");
  search_.Appended(report_, 5, true);
  EXPECT_FALSE(search_.Stale());
  EXPECT_EQ(Spans(search_).back(), "5:5-10");
  // Closed, the matches wait until they are needed.
  report_.Append("flags");
  search_.Appended(report_, 6, false);
  EXPECT_TRUE(search_.Stale());
  search_.Refresh(&report_);
  EXPECT_EQ(search_.Matches().size(), 5u);

  // A text looked for a moment ago has its matches back at once, as they are in the report now.
  search_.Set(QStringLiteral("flagsx"), false);
  search_.Refresh(&report_);
  EXPECT_TRUE(search_.Matches().empty());
  search_.Set(QStringLiteral("flags"), false);
  EXPECT_FALSE(search_.Stale());
  EXPECT_EQ(search_.Matches().size(), 5u);
  // Not after the report grew since: those matches are found anew.
  search_.Set(QStringLiteral("more"), false);
  search_.Refresh(&report_);
  report_.Append("flags again");
  search_.Appended(report_, 7, true);
  search_.Set(QStringLiteral("flags"), false);
  EXPECT_TRUE(search_.Stale());
  search_.Refresh(&report_);
  EXPECT_EQ(search_.Matches().size(), 6u);
  // Nor with the case changed.
  search_.Set(QStringLiteral("flags"), true);
  EXPECT_TRUE(search_.Stale());

  // Emptied with the bar open, there is nothing to find, up to date; closed, stale.
  report_.Clear();
  search_.Cleared(true);
  EXPECT_FALSE(search_.Stale());
  EXPECT_TRUE(search_.Matches().empty());
  search_.Cleared(false);
  EXPECT_TRUE(search_.Stale());
}

}  // namespace
}  // namespace quillon
