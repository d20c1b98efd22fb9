// SPDX-License-Identifier: MIT
#include "app/model/ReportSearch.h"

#include <algorithm>

namespace quillon {

namespace {

// How many earlier texts keep their matches.
constexpr std::size_t kEarlierTexts = 8;

// A place in the form of a match that starts there, for the binary searches to compare with
// matches_.
Match MatchAt(ReportPosition place) {
  return Match{static_cast<std::uint32_t>(place.line), static_cast<std::uint32_t>(place.column)};
}

}  // namespace

void ReportSearch::Set(const QString& text, bool matchCase) {
  // Only matches that are up to date are worth keeping; stale ones would come back as if they were
  // right.
  if (!stale_ && !text_.isEmpty()) {
    earlier_.push_back(Earlier{text_, matchCase_, std::move(matches_)});
    if (earlier_.size() > kEarlierTexts) earlier_.pop_front();
  }
  text_ = text;
  matchCase_ = matchCase;
  matches_.clear();
  stale_ = true;
  // Setting the present text and case again also ends here: the matches just put away are found
  // and taken back.
  const auto same = std::find_if(earlier_.begin(), earlier_.end(), [&](const Earlier& e) {
    return e.text == text && e.matchCase == matchCase;
  });
  if (same == earlier_.end()) return;
  matches_ = std::move(same->matches);
  // The entry's matches have been moved out, so it must go; Set puts the text away anew when
  // another replaces it.
  earlier_.erase(same);
  stale_ = false;
}

void ReportSearch::Refresh(const Report* report) {
  if (!stale_) return;
  // Without a report there are no matches, and that counts as up to date.
  matches_ = report != nullptr ? FindAll(*report, text_, matchCase_) : std::vector<Match>{};
  stale_ = false;
}

void ReportSearch::Appended(const Report& report, std::size_t first, bool keep) {
  // The earlier texts' matches lack those in the new lines, so they cannot be handed back any
  // more.
  earlier_.clear();
  if (keep && !stale_) {
    // The matches grow by those in the new lines alone.
    const std::vector<Match> more = FindAll(report, text_, matchCase_, first);
    // New lines come after all the old ones, so adding at the end keeps the order that the binary
    // searches need.
    matches_.insert(matches_.end(), more.begin(), more.end());
  } else {
    stale_ = true;
  }
}

void ReportSearch::Cleared(bool keep) {
  earlier_.clear();
  matches_.clear();
  stale_ = !keep;
}

std::optional<std::size_t> ReportSearch::FirstFrom(Position place) const {
  const auto at = std::lower_bound(matches_.begin(), matches_.end(), MatchAt(place));
  if (at == matches_.end()) return std::nullopt;
  return static_cast<std::size_t>(at - matches_.begin());
}

std::size_t ReportSearch::Step(Position place, bool backwards) const {
  const Match here = MatchAt(place);
  if (backwards) {
    const auto at = std::lower_bound(matches_.begin(), matches_.end(), here);
    return at == matches_.begin() ? matches_.size() - 1
                                  : static_cast<std::size_t>(at - matches_.begin()) - 1;
  }
  const auto at = std::upper_bound(matches_.begin(), matches_.end(), here);
  return at == matches_.end() ? 0 : static_cast<std::size_t>(at - matches_.begin());
}

std::optional<std::size_t> ReportSearch::MatchOf(Position from, Position to) const {
  const std::optional<std::size_t> at = FirstFrom(from);
  // A match has the length of the text looked for, so the start and that length are enough to
  // compare.
  if (!at || matches_[*at] != MatchAt(from) || to.line != from.line ||
      to.column != from.column + static_cast<std::size_t>(text_.size()))
    return std::nullopt;
  return at;
}

std::pair<ReportPosition, ReportPosition> ReportSearch::Span(std::size_t index) const {
  const Match& match = matches_[index];
  return {Position{match.line, match.column},
          Position{match.line, match.column + static_cast<std::size_t>(text_.size())}};
}

}  // namespace quillon
