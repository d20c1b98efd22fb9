// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/LineMarks.h"
#include "app/model/ListingIndex.h"
#include "app/model/ReportLoads.h"
#include "app/model/ReportSelection.h"

namespace quillon {

// Where each line's bytes are: the file and offset a line's bytes come from, the dump bytes of
// the instruction on a listing line, and the instruction that covers a dump byte. While the caret
// is on a listing line, its instruction's bytes are tinted in the dump lines of its code block.
class LineBytes : public LineMarkSource {
 public:
  using Position = ReportPosition;

  // Both must outlive these.
  LineBytes(const ReportLoads& loads, const ListingIndex& listing)
      : loads_(loads), listing_(listing) {}

  // What the status at the view's foot tells of `line`: the file, the offset in the report's own
  // number form and the bytes of a listing, field or dump line ("WATCH.COD 0x0058 (00088), 2
  // bytes"), the line number of a settings line ("WATCH.scr line 5"); else nothing.
  QString Status(std::size_t line) const;
  // Ctrl+B: from a dump byte at `place` (the nearest byte on its line) to the start of the listing
  // line of the instruction covering it, and from a listing line to its first byte in the dump.
  std::optional<Position> Counterpart(Position place) const;

  // A byte sequence as the find bar takes it: pairs of hex digits, blanks anywhere between the
  // pairs ("CE 67", "ce67"); none for any other text.
  static std::optional<std::string> ParseBytes(const QString& text);
  // Finds `bytes` in every dumped region of the report (each code block, each database record
  // and header, each dump outside a block), whatever the dumps and listings show, never across
  // two regions; the matches in report order.
  void FindBytes(const std::string& bytes);
  std::size_t ByteMatchCount() const { return matches_.size(); }
  // Where the match `index` is gone to: the listing line that holds its first byte, else its dump
  // line at the byte, else its block's rule line.
  Position PlaceOfByteMatch(std::size_t index) const;
  // The first match whose place is after `place`, or the last before it backwards, wrapping
  // around; there must be a match.
  std::size_t StepByteMatch(Position place, bool backwards) const;

  // The caret is on `line`: the bytes to tint are its instruction's, if it is a listing line of a
  // code block; whether they changed.
  bool CaretOn(std::size_t line);
  void Clear() { tinted_.reset(); }

  void AddMarks(std::size_t line, LineMarks& marks) const override;

 private:
  struct Tinted {
    std::uint32_t block;  // the first line of the code block
    std::uint32_t first;  // the addresses [first, end)
    std::uint32_t end;
    bool operator==(const Tinted&) const = default;
  };
  // The dump line of `block` that is `line`, if it is one.
  static const LoadLines::Dump* DumpOfLine(const LoadLines::CodeBlock& block, std::size_t line);

  // A run of bytes of the report, in report order: a code block's or a group's.
  struct Region {
    const LoadLines::CodeBlock* block;  // or
    const LoadLines::Group* group;
    std::uint32_t line;  // its first line
  };
  struct ByteMatch {
    std::uint32_t region;
    std::uint32_t offset;
  };

  const ReportLoads& loads_;
  const ListingIndex& listing_;
  std::optional<Tinted> tinted_;
  std::vector<Region> regions_;
  std::vector<ByteMatch> matches_;
};

}  // namespace quillon
