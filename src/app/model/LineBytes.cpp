// SPDX-License-Identifier: MIT
#include "app/model/LineBytes.h"

#include <QFileInfo>
#include <algorithm>
#include <string>

#include "app/model/ReportText.h"
#include "report/Format.h"

namespace quillon {

namespace {

// The file name of a path as the report names it.
QString FileName(const std::string& path) {
  return QFileInfo(LineText(path)).fileName();
}

QString Place(const std::string& path, std::uint64_t offset, std::size_t bytes) {
  // One arg() call with all three texts replaces them together, so a percent sign and digit in a
  // file name are not taken for a placeholder.
  return QStringLiteral("%1 %2, %3")
      .arg(FileName(path), QString::fromStdString(PositionText(offset)),
           bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes));
}

}  // namespace

// A binary search, so the block's dumps must be in ascending line order. The pointer goes into the
// block and is good only while its dumps stay unchanged.
const LoadLines::Dump* LineBytes::DumpOfLine(const LoadLines::CodeBlock& block, std::size_t line) {
  const auto found =
      std::partition_point(block.dumps.begin(), block.dumps.end(),
                           [&](const LoadLines::Dump& dump) { return dump.line < line; });
  return found != block.dumps.end() && found->line == line ? &*found : nullptr;
}

QString LineBytes::Status(std::size_t line) const {
  if (const LoadLines::CodeBlock* block = loads_.BlockOfLine(line)) {
    const std::optional<std::uint16_t> address = listing_.AddressOfLine(line);
    // With a load of 0x8000 and a file offset of 0x10, address 0x8005 is at 0x15 in the file. An
    // address below the load has no such offset and falls through.
    if (address && *address >= block->load) {
      return Place(block->file, block->fileOffset + (*address - block->load),
                   listing_.LengthOfLine(line).value_or(0));
    }
  }
  const std::string* file = nullptr;
  const LoadLines::FileBytes* bytes = loads_.BytesOfLine(line, &file);
  if (bytes == nullptr) return {};
  // Without a size, the offset is shown as a line number rather than a byte position.
  if (bytes->size == 0) return QStringLiteral("%1 line %2").arg(FileName(*file)).arg(bytes->offset);
  return Place(*file, bytes->offset, bytes->size);
}

// Works both ways: an instruction's line leads to its first byte in the dump, and a dump line to
// the listing line for the byte under the column.
std::optional<LineBytes::Position> LineBytes::Counterpart(Position place) const {
  const LoadLines::CodeBlock* block = loads_.BlockOfLine(place.line);
  if (block == nullptr || block->dumps.empty()) return std::nullopt;
  if (const std::optional<std::uint16_t> address = listing_.AddressOfLine(place.line)) {
    // The dump line that holds the instruction's first byte.
    const auto after =
        std::partition_point(block->dumps.begin(), block->dumps.end(),
                             [&](const LoadLines::Dump& dump) { return dump.address <= *address; });
    if (after == block->dumps.begin()) return std::nullopt;
    // The search stopped at the first dump that starts after the address, so only the one before
    // it can hold the byte.
    const LoadLines::Dump& dump = *(after - 1);
    // The address may still lie past that dump's last byte.
    if (*address >= dump.address + dump.count) return std::nullopt;
    // A byte takes three columns, two digits and a blank: address 0x8012, in a dump from 0x8010
    // whose digits start at column 6, is at 6 + 3 * 2 = 12.
    return Position{dump.line, dump.column + 3 * std::size_t{*address - dump.address}};
  }
  const LoadLines::Dump* dump = DumpOfLine(*block, place.line);
  if (dump == nullptr || dump->count == 0) return std::nullopt;
  // A column left of the digits counts as the first byte and one right of them as the last. With
  // digits from column 6, column 13 is byte (13 - 6) / 3 = 2. The count is not zero here, so count
  // - 1 cannot wrap.
  const std::size_t byte =
      place.column > dump->column
          ? std::min<std::size_t>((place.column - dump->column) / 3, dump->count - 1)
          : 0;
  const std::uint32_t address = dump->address + static_cast<std::uint32_t>(byte);
  // The cast below would wrap such an address round to a low one and find an unrelated line.
  if (address > 0xFFFF) return std::nullopt;
  const std::optional<std::size_t> line = listing_.LineOfAddressWithin(
      block->firstLine, block->endLine, static_cast<std::uint16_t>(address));
  if (!line) return std::nullopt;
  return Position{*line, 0};
}

// Blanks may stand between pairs but not inside one: "A9 00" and "A900" both give two bytes, while
// "A 9" gives none.
std::optional<std::string> LineBytes::ParseBytes(const QString& text) {
  std::string bytes;
  int pending = -1;  // the first digit of a pair
  for (const QChar c : text) {
    if (c == u' ' && pending < 0) continue;
    const int digit = c.isDigit() ? c.unicode() - u'0'
                      : c.toLower() >= u'a' && c.toLower() <= u'f'
                          ? c.toLower().unicode() - u'a' + 10
                          : -1;
    // isDigit also accepts digits of other scripts, whose codes less '0' are no digit values, so
    // anything beyond ASCII is refused.
    if (digit < 0 || c.unicode() > 0x7F) return std::nullopt;
    if (pending < 0) {
      pending = digit;
    } else {
      bytes.push_back(static_cast<char>(pending * 16 + digit));
      pending = -1;
    }
  }
  if (pending >= 0 || bytes.empty()) return std::nullopt;
  return bytes;
}

// Collects the searchable byte runs in line order and then their matches in that order, which
// StepByteMatch relies on. The regions point into the loads, so the search must be run again once
// those change.
void LineBytes::FindBytes(const std::string& bytes) {
  regions_.clear();
  matches_.clear();
  for (const ReportLoad& load : loads_.Loads()) {
    const std::size_t first = regions_.size();
    for (const LoadLines::CodeBlock& block : load.lines.blocks)
      regions_.push_back({&block, nullptr, block.firstLine});
    for (const auto& [key, group] : load.lines.groups)
      if (!group.dumps.empty()) regions_.push_back({nullptr, &group, group.dumps.front().line});
    // Only this load's regions are sorted; those of earlier loads stay before them.
    std::sort(regions_.begin() + static_cast<std::ptrdiff_t>(first), regions_.end(),
              [](const Region& a, const Region& b) { return a.line < b.line; });
  }
  // An empty text would be found at every offset; the old matches are already gone.
  if (bytes.empty()) return;
  for (std::size_t region = 0; region < regions_.size(); ++region) {
    const std::string& in = regions_[region].block != nullptr ? regions_[region].block->bytes
                                                              : regions_[region].group->bytes;
    // Going on one byte later finds overlapping matches too: 00 00 is found twice in 00 00 00.
    for (std::size_t at = in.find(bytes); at != std::string::npos; at = in.find(bytes, at + 1))
      matches_.push_back({static_cast<std::uint32_t>(region), static_cast<std::uint32_t>(at)});
  }
}

// Prefers the listing line of the match's first byte, then its digits in the dump, then the
// block's rule or first line. `index` must be below the number of matches.
LineBytes::Position LineBytes::PlaceOfByteMatch(std::size_t index) const {
  const ByteMatch& match = matches_[index];
  const Region& region = regions_[match.region];
  if (const LoadLines::CodeBlock* block = region.block) {
    const std::uint32_t address = block->load + match.offset;
    if (address <= 0xFFFF) {
      if (const std::optional<std::size_t> line = listing_.LineOfAddressWithin(
              block->firstLine, block->endLine, static_cast<std::uint16_t>(address)))
        return Position{*line, 0};
    }
    if (const LoadLines::Dump* dump = block->DumpHolding(address))
      return Position{dump->line, dump->column + 3 * std::size_t{address - dump->address}};
    return Position{block->rule.value_or(block->firstLine), 0};
  }
  // The dumps follow the group's bytes, so the first one ending after the offset holds it: with a
  // dump from byte 16, offset 18 is its third byte, six columns in.
  for (const LoadLines::GroupDump& dump : region.group->dumps)
    if (match.offset < dump.byte + dump.count)
      return Position{dump.line, dump.column + 3 * std::size_t{match.offset - dump.byte}};
  return Position{region.line, 0};
}

// Needs at least one match, since otherwise there is no index to give.
std::size_t LineBytes::StepByteMatch(Position place, bool backwards) const {
  // The places go with the matches' order, so a binary search finds the step.
  std::size_t low = 0;
  std::size_t high = matches_.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    // Backwards this counts the matches before `place`, forwards those at or before it, so a match
    // right at `place` is stepped over either way.
    if (backwards ? PlaceOfByteMatch(middle) < place : !(place < PlaceOfByteMatch(middle))) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // Past either end the step wraps round: of three matches, low 0 gives 2 backwards, and low 3
  // gives 0 forwards.
  if (backwards) return low == 0 ? matches_.size() - 1 : low - 1;
  return low == matches_.size() ? 0 : low;
}

// Keeps the caret instruction's address range, with its end exclusive, for AddMarks, and tells
// whether it changed. The block is remembered by its first line, not by a pointer, and looked up
// again for each mark.
bool LineBytes::CaretOn(std::size_t line) {
  std::optional<Tinted> tinted;
  if (const LoadLines::CodeBlock* block = loads_.BlockOfLine(line)) {
    const std::optional<std::uint16_t> address = listing_.AddressOfLine(line);
    if (address && !block->dumps.empty()) {
      tinted =
          Tinted{block->firstLine, *address,
                 *address + static_cast<std::uint32_t>(listing_.LengthOfLine(line).value_or(0))};
    }
  }
  const bool changed = tinted != tinted_;
  tinted_ = tinted;
  return changed;
}

void LineBytes::AddMarks(std::size_t line, LineMarks& marks) const {
  if (!tinted_) return;
  const LoadLines::CodeBlock* block = loads_.BlockOfLine(tinted_->block);
  if (block == nullptr || block->dumps.empty() || line < block->dumps.front().line ||
      line > block->dumps.back().line)
    return;
  const LoadLines::Dump* dump = DumpOfLine(*block, line);
  if (dump == nullptr) return;
  // An instruction can run over two dump lines: of 0x800F up to 0x8012, a line of 16 bytes from
  // 0x8000 tints one byte and the next line two.
  const std::uint32_t first = std::max(tinted_->first, dump->address);
  const std::uint32_t end = std::min(tinted_->end, dump->address + dump->count);
  // Without a common byte, the end column below would fall before the start, as it leaves out the
  // blank after the last byte.
  if (first >= end) return;
  // The digits of the bytes and the blanks between them.
  marks.tinted.push_back({dump->column + 3 * std::size_t{first - dump->address},
                          dump->column + 3 * std::size_t{end - dump->address} - 1});
}

}  // namespace quillon
