// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/ReportMap.h"
#include "app/model/ReportSelection.h"
#include "cpu/LabelTable.h"

namespace quillon {

// Where go to, following a jump, the references and the section steps lead, and the way back and
// forward: it finds lines through the report's map (its listing index and outline) and the
// labels, and keeps the places the caret left by a jump.
class Navigator {
 public:
  using Position = ReportPosition;

  // Both must outlive the navigator; either may be missing, and then nothing is found through it.
  void SetMap(const ReportMap* map, const LabelTable* labels) {
    map_ = map;
    labels_ = labels;
  }
  const ReportMap* Map() const { return map_; }

  // The line that a go-to text names in a report of `lineCount` lines: an address, a label or
  // ":N" (see ParseGoTo).
  std::optional<std::size_t> LineOfGoTo(const QString& text, std::size_t lineCount) const;
  // The address that the word [first, last) of the listing line `line`, whose text is `text`,
  // names as the line's jump target: the target's label or its four hexadecimal digits and "H".
  std::optional<std::uint16_t> TargetNamed(std::size_t line, const QString& text, std::size_t first,
                                           std::size_t last) const;
  // Where following the word as its jump target leads, resolved from the line's own block: the
  // line of the instruction there; from COMMON into the STATE area, the lines of the states that
  // have an instruction there (whichever is loaded), to choose from; or no line, with the reason
  // when a jump's target lies beyond its block or outside the code unnamed.
  struct Follow {
    std::optional<std::size_t> line;
    std::vector<std::uint32_t> candidates;
    QString reason;

    bool Leads() const { return line.has_value() || !candidates.empty(); }
  };
  // None when the word names no jump target.
  std::optional<Follow> FollowOf(std::size_t line, const QString& text, std::size_t first,
                                 std::size_t last) const;
  // The address whose references the word asks for: the jump target it names, else the listing
  // line's own address, else the address of the label it is.
  std::optional<std::uint16_t> AddressAt(std::size_t line, const QString& text, std::size_t first,
                                         std::size_t last) const;
  // The lines of the line's load that name what the word asks for (see AddressAt), each resolved
  // from its own block: the instruction the target or the line is, else the address.
  std::vector<std::uint32_t> ReferencesAt(std::size_t line, const QString& text, std::size_t first,
                                          std::size_t last) const;
  // An address as the listing names it: its label, else four hexadecimal digits and "H".
  QString NameOf(std::uint16_t address) const;
  // The start of the next or previous section from `line`.
  std::optional<std::size_t> NextSection(std::size_t line) const;
  std::optional<std::size_t> PreviousSection(std::size_t line) const;

  // A jump leaves `from`: Back returns there, and the way forward is forgotten.
  void Leave(Position from);
  // The place the last jump left, forgotten as it is returned; `current` becomes the way forward.
  std::optional<Position> Back(Position current);
  // The place Back left, forgotten as it is returned; `current` becomes the way back.
  std::optional<Position> Forward(Position current);
  bool CanGoBack() const { return !back_.empty(); }
  bool CanGoForward() const { return !forward_.empty(); }
  // The places Back and Forward return to, the latest last, for a reload to find them again.
  const std::deque<Position>& BackPlaces() const { return back_; }
  const std::deque<Position>& ForwardPlaces() const { return forward_; }
  void SetPlaces(std::deque<Position> back, std::deque<Position> forward) {
    back_ = std::move(back);
    forward_ = std::move(forward);
  }
  // Forgets the ways back and forward, after the report was emptied.
  void Clear() {
    back_.clear();
    forward_.clear();
  }

 private:
  const ListingIndex* Listing() const { return map_ != nullptr ? &map_->Listing() : nullptr; }

  const ReportMap* map_ = nullptr;
  const LabelTable* labels_ = nullptr;
  std::deque<Position> back_;
  std::deque<Position> forward_;
};

}  // namespace quillon
