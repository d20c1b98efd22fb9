// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "app/model/ReportSelection.h"
#include "app/model/ReportText.h"
#include "report/Report.h"

namespace quillon {

// What the find bar looks for and where it is: the text, whether case matters, and every match
// in the report, found anew only when the text, the case or the report has changed since.
class ReportSearch {
 public:
  using Position = ReportPosition;

  const QString& Text() const { return text_; }
  bool MatchCase() const { return matchCase_; }
  // A text looked for a moment ago in the same report (typing and then Backspace) has its matches
  // back at once.
  void Set(const QString& text, bool matchCase);
  // Whether the matches are out of date and must be found anew before they are used.
  bool Stale() const { return stale_; }
  // Finds the matches anew when they are stale.
  void Refresh(const Report* report);
  // Lines from `first` on were appended: when `keep` and the matches are up to date, those in the
  // new lines are added; else the matches are stale.
  void Appended(const Report& report, std::size_t first, bool keep);
  // The report was emptied: with `keep`, it has no matches, up to date; else they are stale.
  void Cleared(bool keep);

  const std::vector<Match>& Matches() const { return matches_; }
  // The first match at or after `place`, if there is one.
  std::optional<std::size_t> FirstFrom(Position place) const;
  // The match after `place` going forwards, or the last before it backwards, wrapping around;
  // there must be a match.
  std::size_t Step(Position place, bool backwards) const;
  // The match that is the text from `from` to `to` exactly, if one is.
  std::optional<std::size_t> MatchOf(Position from, Position to) const;
  // Where the match `index` starts and ends.
  std::pair<Position, Position> Span(std::size_t index) const;

 private:
  QString text_;
  bool matchCase_ = false;
  std::vector<Match> matches_;
  bool stale_ = true;
  // The latest texts looked for, with their matches in the report as it is now.
  struct Earlier {
    QString text;
    bool matchCase;
    std::vector<Match> matches;
  };
  std::deque<Earlier> earlier_;
};

}  // namespace quillon
