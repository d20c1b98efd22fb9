#include <cstdio>
// SPDX-License-Identifier: MIT
#include "app/ReportMap.h"

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

bool IsBlock(const ReportOutline::Item& item) {
  return item.kind == ReportOutline::Kind::Block || item.kind == ReportOutline::Kind::Record;
}

}  // namespace

ReportMap::ReportMap(std::function<std::size_t()> lineCount)
    : lineCount_(std::move(lineCount)), listing_(lineCount_) {}

void ReportMap::OnRecord(const Record& record) {
  listing_.OnRecord(record);
  const std::size_t count = lineCount_();
  // With no lines, `count - 1` would wrap around.
  if (count > 0) outline_.OnRecord(record, count - 1);
}

void ReportMap::Clear() {
  listing_.Clear();
  outline_.Clear();
}

ReportMap::Place ReportMap::PlaceOf(std::size_t line) const {
  Place place;
  place.offset = line;
  place.address = listing_.AddressOfLine(line);
  place.load = outline_.LoadOrdinal(line);
  const ReportOutline::Item* section = outline_.Holding(ReportOutline::Kind::Section, line);
  const std::optional<std::size_t> ordinal = outline_.SectionOrdinal(line);
  if (!place.load || section == nullptr || !ordinal ||
      outline_.LoadOrdinal(section->line) != place.load) {
    place.load.reset();
    return place;
  }
  place.section = *ordinal;
  place.offset = line - section->line;
  if (const ReportOutline::Item* block = outline_.Holding(ReportOutline::Kind::Block, line)) {
    place.block = std::string(outline_.Name(*block));
    const auto items = outline_.Items();
    for (const auto& item : items) {
      if (item.line >= block->line) break;
      if (item.line >= section->line && IsBlock(item) && outline_.Name(item) == place.block)
        ++place.blockOccurrence;
    }
    if (!place.address) {
      const auto lines = BlockLines(section->line, outline_.SectionEnd(*section, lineCount_()),
                                    place.block, place.blockOccurrence);
      if (lines && !listing_.HasListingWithin(lines->first, line))
        place.fromBlockStart = line - lines->first;
      else if (lines)
        place.toBlockEnd = lines->second - line;
    }
  }
  return place;
}

std::optional<std::pair<std::size_t, std::size_t>> ReportMap::BlockLines(
    std::size_t first, std::size_t end, const std::string& name, std::size_t occurrence) const {
  const auto items = outline_.Items();
  auto at =
      std::lower_bound(items.begin(), items.end(), first,
                       [](const ReportOutline::Item& i, std::size_t l) { return i.line < l; });
  std::optional<std::size_t> start;
  for (; at != items.end() && at->line < end; ++at) {
    if (!IsBlock(*at)) continue;
    if (start) return std::pair{*start, static_cast<std::size_t>(at->line)};
    if (outline_.Name(*at) == name && occurrence-- == 0) start = at->line;
  }
  if (start) return std::pair{*start, end};
  return std::nullopt;
}

std::optional<std::size_t> ReportMap::LineOf(const Place& place) const {
  const std::size_t count = lineCount_();
  if (count == 0) return std::nullopt;
  const ReportOutline::Item* section =
      place.load ? outline_.Section(*place.load, place.section) : nullptr;
  if (section == nullptr) return std::min(place.offset, count - 1);
  const std::size_t end = outline_.SectionEnd(*section, count);
  if (!place.block.empty()) {
    if (const auto block = BlockLines(section->line, end, place.block, place.blockOccurrence)) {
      const auto [first, last] = *block;
      if (place.address) {
        if (const auto line = listing_.LineOfAddressWithin(first, last, *place.address))
          return line;
      } else if (place.fromBlockStart) {
        return std::min(first + *place.fromBlockStart, last - 1);
      } else if (place.toBlockEnd) {
        return last - std::min(*place.toBlockEnd, last - first);
      }
    }
  }
  return std::min(section->line + place.offset, end - 1);
}

}  // namespace quillon
