// SPDX-License-Identifier: MIT
// The caret and the selection over a small report of their own, as a plain class: the steps the
// keys make, words, the text between two places and the report as one run of characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QtPrinters.h"
#include "app/model/ReportSelection.h"

namespace quillon {
namespace {

using P = ReportPosition;

std::string Where(const P& place) {
  return testing::PrintToString(place);
}

class ReportSelectionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Lines of 6, 0, 13 and 4 characters; the third holds a Latin-1 byte that reads as one.
    for (const char* line : {"line A", "", "caf\xE9 LD_A, 12", "last"}) report_.Append(line);
    selection_.SetReport(&report_);
  }

  Report report_;
  ReportSelection selection_;
};

TEST_F(ReportSelectionTest, StepsMoveTheCaretKeepTheGoalColumnAndExtendTheSelection) {
  using Step = ReportSelection::Step;
  struct Case {
    Step step;
    bool extend;
    P caret;
    P anchor;
  };
  selection_.MoveCaret(P{0, 5}, false);
  selection_.KeepColumn();
  for (const Case& test : {
           // Down through the empty line and back keeps column 5.
           Case{Step::Down, false, P{1, 0}, P{1, 0}},
           Case{Step::Down, false, P{2, 5}, P{2, 5}},
           Case{Step::Up, true, P{1, 0}, P{2, 5}},
           Case{Step::Up, true, P{0, 5}, P{2, 5}},
           // Right past a line's end goes on to the next line's start; Left comes back.
           Case{Step::Right, false, P{0, 6}, P{0, 6}},
           Case{Step::Right, false, P{1, 0}, P{1, 0}},
           Case{Step::Left, false, P{0, 6}, P{0, 6}},
           // Left and Right make the caret's column the goal: Down keeps 6 now.
           Case{Step::Down, false, P{1, 0}, P{1, 0}},
           Case{Step::Down, false, P{2, 6}, P{2, 6}},
           Case{Step::LineEnd, true, P{2, 13}, P{2, 6}},
           Case{Step::LineStart, false, P{2, 0}, P{2, 0}},
           Case{Step::Left, false, P{1, 0}, P{1, 0}},
           // Pages of two rows stop at the report's ends.
           Case{Step::PageDown, false, P{3, 0}, P{3, 0}},
           Case{Step::PageUp, false, P{1, 0}, P{1, 0}},
           Case{Step::PageUp, false, P{0, 0}, P{0, 0}},
           Case{Step::Left, false, P{0, 0}, P{0, 0}},
           Case{Step::ReportEnd, true, P{3, 4}, P{0, 0}},
           Case{Step::Right, true, P{3, 4}, P{0, 0}},
           Case{Step::Up, false, P{2, 4}, P{2, 4}},
           Case{Step::ReportStart, false, P{0, 0}, P{0, 0}},
       }) {
    selection_.Move(test.step, 2, test.extend);
    EXPECT_EQ(selection_.Caret(), test.caret) << static_cast<int>(test.step);
    EXPECT_EQ(selection_.Anchor(), test.anchor) << static_cast<int>(test.step);
    EXPECT_EQ(selection_.HasSelection(), test.caret != test.anchor);
  }
}

TEST_F(ReportSelectionTest, PlacesAreClampedToTheReport) {
  struct Case {
    P asked;
    P clamped;
  };
  for (const Case& test : {
           Case{P{0, 3}, P{0, 3}},
           Case{P{0, 99}, P{0, 6}},
           Case{P{1, 4}, P{1, 0}},
           Case{P{2, 13}, P{2, 13}},
           Case{P{9, 2}, P{3, 2}},
           Case{P{9, 9}, P{3, 4}},
       }) {
    EXPECT_EQ(selection_.Clamped(test.asked), test.clamped) << Where(test.asked);
    selection_.MoveCaret(test.asked, false);
    EXPECT_EQ(selection_.Caret(), test.clamped) << Where(test.asked);
  }
  // Select clamps both ends and keeps them in the order given.
  selection_.Select(P{9, 9}, P{0, 2});
  EXPECT_EQ(selection_.Anchor(), (P{3, 4}));
  EXPECT_EQ(selection_.Caret(), (P{0, 2}));
  EXPECT_EQ(selection_.Range(), (std::pair{P{0, 2}, P{3, 4}}));
  // After Reset nothing is selected and the caret is at the start.
  selection_.Reset();
  EXPECT_EQ(selection_.Caret(), (P{0, 0}));
  EXPECT_FALSE(selection_.HasSelection());
}

TEST_F(ReportSelectionTest, WordsAreRunsOfLettersDigitsAndUnderscores) {
  struct Case {
    P place;
    std::size_t first;
    std::size_t last;
  };
  for (const Case& test : {
           Case{P{2, 0}, 0, 4},     // "café", the é one character
           Case{P{2, 4}, 0, 4},     // just behind a word
           Case{P{2, 5}, 5, 9},     // "LD_A"
           Case{P{2, 8}, 5, 9},     //
           Case{P{2, 10}, 10, 10},  // the blank after the comma: no word
           Case{P{2, 13}, 11, 13},  // "12" from its end
           Case{P{1, 0}, 0, 0},     // an empty line
       }) {
    EXPECT_EQ(selection_.WordAt(test.place), (std::pair{test.first, test.last}))
        << Where(test.place);
  }
}

TEST_F(ReportSelectionTest, TextBetweenTwoPlacesAndTheReportAsOneRunOfCharacters) {
  struct Case {
    P from;
    P to;
    const char* text;
  };
  for (const Case& test : {
           Case{P{0, 0}, P{0, 6}, "line A"},
           Case{P{0, 5}, P{2, 4}, "A\n\ncaf\xC3\xA9"},
           Case{P{2, 4}, P{0, 5}, "A\n\ncaf\xC3\xA9"},  // in either order
           Case{P{2, 3}, P{2, 5}, "\xC3\xA9 "},
           Case{P{0, 6}, P{1, 0}, "\n"},
           Case{P{3, 2}, P{3, 2}, ""},
           Case{P{0, 0}, P{3, 4}, "line A\n\ncaf\xC3\xA9 LD_A, 12\nlast"},
       }) {
    EXPECT_EQ(selection_.TextBetween(test.from, test.to).toStdString(), test.text)
        << Where(test.from) << " " << Where(test.to);
  }
  selection_.Select(P{2, 5}, P{2, 9});
  EXPECT_EQ(selection_.SelectedText(), "LD_A");

  // Offsets count characters, one "\n" between lines; each place has one and back.
  EXPECT_EQ(selection_.CharacterCount(), 6u + 1 + 0 + 1 + 13 + 1 + 4);
  struct Offset {
    P place;
    std::uint64_t offset;
  };
  for (const Offset& test : {
           Offset{P{0, 0}, 0},
           Offset{P{0, 6}, 6},
           Offset{P{1, 0}, 7},
           Offset{P{2, 0}, 8},
           Offset{P{2, 13}, 21},
           Offset{P{3, 0}, 22},
           Offset{P{3, 4}, 26},
       }) {
    EXPECT_EQ(selection_.OffsetOf(test.place), test.offset) << Where(test.place);
    EXPECT_EQ(selection_.PositionOfOffset(test.offset), test.place) << test.offset;
  }
  // Past the end is the end.
  EXPECT_EQ(selection_.PositionOfOffset(999), (P{3, 4}));
}

TEST(ReportSelectionEmptyTest, AnEmptyReportHasOnlyItsStart) {
  Report report;
  ReportSelection selection;
  selection.SetReport(&report);
  selection.Move(ReportSelection::Step::ReportEnd, 10, true);
  selection.SelectAll();
  EXPECT_EQ(selection.Caret(), (P{0, 0}));
  EXPECT_FALSE(selection.HasSelection());
  EXPECT_EQ(selection.CharacterCount(), 0u);
  EXPECT_EQ(selection.TextBetween(P{0, 0}, P{5, 5}), QByteArray());
  EXPECT_EQ(selection.LineTextAt(0), QString());
}

}  // namespace
}  // namespace quillon
