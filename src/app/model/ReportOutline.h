// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/Record.h"

namespace quillon {

// The report's structure as the analyses tell it, in report order: each load (named after the
// descriptor it read), the sections of the files it read, the blocks and database records within
// them (a record named as its rule line titles it) and the labels that start listing lines, each
// with the line where it begins. The outline
// lists and filters it; the references name the block of a line from it; Alt+Down and Alt+Up
// step from section to section; a reload finds its place again by it.
class ReportOutline {
 public:
  enum class Kind : std::uint8_t { Load, Section, Block, Record, Label };
  struct Item {
    std::uint32_t line;
    std::uint32_t nameStart;  // in the names, see Name
    std::uint32_t nameSize;
    Kind kind;
    SectionRole role;  // a section's
  };

  // `lineCount` tells the number of report lines: where a block starts or ends.
  explicit ReportOutline(std::function<std::size_t()> lineCount)
      : lineCount_(std::move(lineCount)) {}

  // What the analyses tell, each record with the report line it is on.
  void SectionStarted(const Section& section);
  void BlockStarted(const Block& block, std::size_t line);
  // The block ends before the line `end`.
  void BlockEnded(std::size_t end);
  void OnRecord(const Record& record, std::size_t line);
  void Clear();

  std::span<const Item> Items() const { return items_; }
  std::string_view Name(const Item& item) const {
    return std::string_view(names_).substr(item.nameStart, item.nameSize);
  }
  // The items whose name holds each word of `text` (UTF-8, words apart by blanks), in any order,
  // with no regard to the case of ASCII letters nor to the zeros that lead a number ("state 3"
  // finds "STATE 03", "record 2" and "data" find "Record Data 002"), as indices into Items(), in
  // report order; every item for a text without words.
  std::vector<std::uint32_t> Filter(std::string_view text) const;

  // The start of the first section after `line`, or of the last one before it.
  std::optional<std::size_t> NextSectionStart(std::size_t line) const;
  std::optional<std::size_t> PreviousSectionStart(std::size_t line) const;

  // The item of `kind` (Load, Section, or Block, which includes a database record) that holds
  // `line`: the last to begin at or before it, and for a block, one that has not ended before it.
  const Item* Holding(Kind kind, std::size_t line) const;
  // The lines [start, end) of the block called `name` that begins within the lines [first, end).
  std::optional<std::pair<std::size_t, std::size_t>> BlockLines(std::size_t first, std::size_t end,
                                                                std::string_view name) const;
  // Where the line's section holds it: the section's place among its load's sections, counted
  // from 0.
  std::optional<std::size_t> SectionOrdinal(std::size_t line) const;
  // The `section`th section of the `load`th load, both counted from 0, if there is one.
  const Item* SectionAt(std::size_t load, std::size_t section) const;
  // The first line after the section `item`: the next section's or load's start, or `lineCount`.
  std::size_t SectionEnd(const Item& item, std::size_t lineCount) const;
  // The ordinal of the load that holds `line`.
  std::optional<std::size_t> LoadOrdinal(std::size_t line) const;
  // The label that starts the listing line `line`, or the empty text.
  std::string_view LabelOfLine(std::size_t line) const;

 private:
  void Add(Kind kind, std::size_t line, std::string_view name,
           SectionRole role = SectionRole::Descriptor);
  // The last item added takes `name`.
  void RenameLast(std::string_view name);
  void EndBlock(std::optional<std::size_t> end);
  // Where the block blocks_[block] ends: one past its last line.
  std::size_t BlockEnd(std::size_t block) const;
  // The last index in `kinds` (indices into items_) of an item beginning at or before `line`.
  const std::uint32_t* LastAtOrBefore(const std::vector<std::uint32_t>& kinds,
                                      std::size_t line) const;

  std::vector<Item> items_;
  std::string names_;                      // every name, one after another
  std::string folded_;                     // the same as the filter compares them, see Filter
  std::vector<std::uint32_t> foldedEnds_;  // where each item's ends there
  // The indices into items_ of each kind that holds lines.
  std::vector<std::uint32_t> loads_;
  std::vector<std::uint32_t> sections_;
  std::vector<std::uint32_t> blocks_;
  std::vector<std::uint32_t> labels_;
  std::vector<std::uint32_t> blockEnds_;  // one past each block's last line, kOpen while it lasts
  static constexpr std::uint32_t kOpen = 0xFFFFFFFF;
  // A section begun whose first line has not come yet.
  struct PendingSection {
    SectionRole role;
    std::string name;
    bool load;  // a descriptor's, whose title begins a load
  };
  std::optional<PendingSection> pending_;
  // A database record has begun and its first line, its rule, has not come yet.
  bool recordTitle_ = false;
  std::function<std::size_t()> lineCount_;
};

}  // namespace quillon
