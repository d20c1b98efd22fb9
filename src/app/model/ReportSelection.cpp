// SPDX-License-Identifier: MIT
#include "app/model/ReportSelection.h"

#include <algorithm>
#include <string_view>

#include "app/model/ReportText.h"

namespace quillon {

// Moves a caret and an anchor through a report's lines, finds words and copies the text between
// two places as UTF-8. Columns count the QChars of a line's text, not its bytes. MoveCaret and
// Select clamp places to the report before they store them, so callers may pass places beyond its
// end. OffsetOf and PositionOfOffset translate between places and offsets in the whole report,
// with one character for each line break, through lineStarts_, which is filled on demand and must
// be emptied by Reset once the lines it counted are gone.
bool IsWordCharacter(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

void ReportSelection::Reset() {
  anchor_ = caret_ = Position{};
  goalColumn_ = 0;
  lineStarts_.clear();
}

std::size_t ReportSelection::LineLength(std::size_t line) const {
  const std::string_view bytes = report_->Line(line);
  // In ASCII each byte is one column, which spares the conversion; "é" is two bytes but one
  // column, so other lines must be converted.
  return IsAscii(bytes) ? bytes.size() : static_cast<std::size_t>(LineText(bytes).size());
}

QString ReportSelection::LineTextAt(std::size_t line) const {
  return line < LineCount() ? LineText(report_->Line(line)) : QString();
}

ReportSelection::Position ReportSelection::Clamped(Position place) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  // The line comes first, because the column's limit is the length of the line finally chosen.
  place.line = std::min(place.line, count - 1);
  place.column = std::min(place.column, LineLength(place.line));
  return place;
}

std::pair<std::size_t, std::size_t> ReportSelection::WordAt(Position place) const {
  const QString text = LineTextAt(place.line);
  const auto length = static_cast<std::size_t>(text.size());
  std::size_t first = std::min(place.column, length);
  std::size_t last = first;
  // A place just behind a word's last character belongs to that word.
  if ((last >= length || !IsWordCharacter(text[static_cast<qsizetype>(last)])) && first > 0 &&
      IsWordCharacter(text[static_cast<qsizetype>(first - 1)]))
    --first, --last;
  // No word touches the place: the empty range keeps the column as given, even one beyond the
  // line's end.
  if (last >= length || !IsWordCharacter(text[static_cast<qsizetype>(last)]))
    return {place.column, place.column};
  while (first > 0 && IsWordCharacter(text[static_cast<qsizetype>(first - 1)])) --first;
  while (last < length && IsWordCharacter(text[static_cast<qsizetype>(last)])) ++last;
  // In "mov a", column 3 is the blank behind "mov", so the search steps back to the "v" and gives
  // 0 to 3.
  return {first, last};
}

void ReportSelection::MoveCaret(Position place, bool extend) {
  // goalColumn_ is left alone here, because Move needs it unchanged when it goes up or down.
  caret_ = Clamped(place);
  if (!extend) anchor_ = caret_;
}

void ReportSelection::Select(Position from, Position to) {
  // `from` may lie after `to`; the order is kept, so the caret is at `to` either way.
  anchor_ = Clamped(from);
  caret_ = Clamped(to);
  goalColumn_ = caret_.column;
}

void ReportSelection::SelectAll() {
  const std::size_t count = LineCount();
  if (count == 0) return;
  Select(Position{}, Position{count - 1, LineLength(count - 1)});
}

void ReportSelection::Move(Step step, std::size_t rows, bool extend) {
  const std::size_t count = LineCount();
  if (count == 0) return;
  Position place = caret_;
  bool vertical = false;
  switch (step) {
    case Step::Left:
      if (place.column > 0) {
        --place.column;
      } else if (place.line > 0) {
        --place.line;
        // From a line's start, Left goes to the end of the line above, as if the line break were
        // one character.
        place.column = LineLength(place.line);
      }
      break;
    case Step::Right:
      if (place.column < LineLength(place.line)) {
        ++place.column;
      } else if (place.line + 1 < count) {
        ++place.line;
        place.column = 0;
      }
      break;
    case Step::Up:
      if (place.line > 0) --place.line;
      vertical = true;
      break;
    case Step::Down:
      if (place.line + 1 < count) ++place.line;
      vertical = true;
      break;
    case Step::PageUp:
      place.line = place.line > rows ? place.line - rows : 0;
      vertical = true;
      break;
    case Step::PageDown:
      place.line = std::min(count - 1, place.line + rows);
      vertical = true;
      break;
    case Step::ReportStart:
      place.line = 0;
      [[fallthrough]];
    case Step::LineStart:
      place.column = 0;
      break;
    case Step::ReportEnd:
      place.line = count - 1;
      [[fallthrough]];
    case Step::LineEnd:
      place.column = LineLength(place.line);
      break;
  }
  // The wanted column may lie beyond this line's end. MoveCaret clamps the caret but not
  // goalColumn_, so going from column 40 over a line of 10 characters puts the caret at 10 and
  // then back at 40 on the next long line.
  if (vertical) place.column = goalColumn_;
  MoveCaret(place, extend);
  if (!vertical) KeepColumn();
}

QByteArray ReportSelection::TextBetween(Position from, Position to) const {
  QByteArray text;
  if (from == to || LineCount() == 0) return text;
  // The places may come in either order; `begin` is the earlier one from here on.
  const auto [begin, end] = std::minmax(from, to);
  const std::size_t last = std::min(end.line, LineCount() - 1);
  std::size_t size = 0;
  // The size is that of the full lines with a break for each, more than a partly selected line
  // needs, so that the text need not grow step by step.
  for (std::size_t line = begin.line; line <= last; ++line) size += report_->Line(line).size() + 1;
  text.reserve(static_cast<qsizetype>(size));
  for (std::size_t line = begin.line; line <= last; ++line) {
    if (line > begin.line) text += '\n';
    const std::string_view bytes = report_->Line(line);
    // The end column is compared with a byte count. A line beyond ASCII has more bytes than
    // columns, so one selected to its end may take the slower way below, which gives its full text
    // too.
    const bool whole =
        (line > begin.line || begin.column == 0) && (line < end.line || end.column >= bytes.size());
    if (whole) {
      // Whole lines go straight from the report's bytes, with no wide copy on the way.
      AppendLineUtf8(text, bytes);
      continue;
    }
    const QString lineText = LineText(bytes);
    const auto length = static_cast<std::size_t>(lineText.size());
    // On a line that is both first and last, both limits hold: columns 4 to 9 of a line of 7 give
    // 4 to 7.
    const std::size_t first = line == begin.line ? std::min(begin.column, length) : 0;
    const std::size_t stop = line == end.line ? std::min(end.column, length) : length;
    if (stop > first)
      text += lineText.mid(static_cast<qsizetype>(first), static_cast<qsizetype>(stop - first))
                  .toUtf8();
  }
  return text;
}

std::uint64_t ReportSelection::CharacterCount() const {
  const std::size_t count = LineCount();
  if (count == 0) return 0;
  // The last line has no break counted after it: "ab" and "cde" make 2 + 1 + 3 = 6.
  return OffsetOf(Position{count - 1, LineLength(count - 1)});
}

std::uint64_t ReportSelection::OffsetOf(Position place) const {
  const std::size_t count = LineCount();
  if (count == 0) return 0;
  place = Clamped(place);
  // Counted as far as asked for, once: the report only grows until it is cleared.
  if (lineStarts_.empty()) lineStarts_.push_back(0);
  while (lineStarts_.size() <= place.line)
    lineStarts_.push_back(lineStarts_.back() + LineLength(lineStarts_.size() - 1) + 1);
  return lineStarts_[place.line] + place.column;
}

ReportSelection::Position ReportSelection::PositionOfOffset(std::uint64_t offset) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  // CharacterCount also fills lineStarts_ up to the last line, which the search below depends on.
  if (offset >= CharacterCount()) return Position{count - 1, LineLength(count - 1)};
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const auto line = static_cast<std::size_t>(next - lineStarts_.begin() - 1);
  return Clamped(Position{line, static_cast<std::size_t>(offset - lineStarts_[line])});
}

}  // namespace quillon
