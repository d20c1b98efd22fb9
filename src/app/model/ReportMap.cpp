// SPDX-License-Identifier: MIT
#include "app/model/ReportMap.h"

#include <algorithm>
#include <utility>

namespace quillon {

// Passes a report's sections, blocks and records on to the outline and the address space, and the
// records also to the listing index. References and Flow build their costlier results from the
// address space when asked and keep them; Changed drops what new lines make out of date. PlaceOf
// turns a line into a load, section, block and address, and LineOf turns such a place back into a
// line of the report as it then stands. The outline gets a copy of lineCount_, so lineCount_ must
// stay declared before it.
ReportMap::ReportMap(std::function<std::size_t()> lineCount)
    : lineCount_(std::move(lineCount)), outline_(lineCount_) {}

void ReportMap::OnSectionStart(const Section& section) {
  outline_.SectionStarted(section);
  space_.OnSectionStart(section);
  // Changed counts the address space's loads, so it runs after the space has taken the section in.
  Changed();
}

void ReportMap::OnBlockStart(const Block& block) {
  outline_.BlockStarted(block, lineCount_());
  space_.OnBlockStart(block);
}

void ReportMap::OnBlockEnd(const Block& block) {
  outline_.BlockEnded(lineCount_());
  space_.OnBlockEnd(block);
}

void ReportMap::OnRecord(const Record& record) {
  listing_.OnRecord(record);
  outline_.OnRecord(record, record.line);
  space_.OnRecord(record);
  if (record.kind == RecordKind::Listing) Changed();
}

void ReportMap::Clear() {
  listing_.Clear();
  outline_.Clear();
  space_.Clear();
  references_.reset();
  flows_.clear();
}

void ReportMap::Changed() {
  if (references_) references_->LastLoadChanged();
  const std::size_t loads = space_.Loads().size();
  if (flows_.size() < loads) return;  // the last load's flow has not been asked for
  flows_.resize(loads);
  if (loads > 0) flows_.back().reset();
}

const SpaceReferences& ReportMap::References() const {
  if (!references_) references_.emplace(space_);
  return *references_;
}

// `load` must be below the number of loads. The flow returned lives in flows_, so the reference
// lasts until flows_ grows for a new load, or Changed or Clear drops the flow.
const LoadFlow& ReportMap::Flow(std::size_t load) const {
  if (flows_.size() < space_.Loads().size()) flows_.resize(space_.Loads().size());
  std::optional<LoadFlow>& flow = flows_[load];
  static const LabelTable kNoLabels;
  if (!flow) flow = TraceFlow(space_, load, labels_ != nullptr ? *labels_ : kNoLabels);
  return *flow;
}

ReportMap::Place ReportMap::PlaceOf(std::size_t line) const {
  Place place;
  place.offset = line;
  place.address = listing_.AddressOfLine(line);
  place.load = outline_.LoadOrdinal(line);
  const ReportOutline::Item* section = outline_.Holding(ReportOutline::Kind::Section, line);
  const std::optional<std::size_t> ordinal = outline_.SectionOrdinal(line);
  // A load's title line comes before the load's first section, so the section found there is still
  // the previous load's. Such a line keeps its distance from the report's start instead.
  if (!place.load || section == nullptr || !ordinal ||
      outline_.LoadOrdinal(section->line) != place.load) {
    place.load.reset();
    return place;
  }
  place.section = *ordinal;
  place.offset = line - section->line;
  if (const ReportOutline::Item* block = outline_.Holding(ReportOutline::Kind::Block, line)) {
    place.block = std::string(outline_.Name(*block));
    place.fromBlockStart = line - block->line;
  }
  return place;
}

std::optional<std::size_t> ReportMap::LineOf(const Place& place) const {
  const std::size_t count = lineCount_();
  if (count == 0) return std::nullopt;
  const ReportOutline::Item* section =
      place.load ? outline_.SectionAt(*place.load, place.section) : nullptr;
  if (section == nullptr) return std::min(place.offset, count - 1);
  const std::size_t end = outline_.SectionEnd(*section, count);
  if (!place.block.empty()) {
    if (const auto block = outline_.BlockLines(section->line, end, place.block)) {
      const auto [first, last] = *block;
      // An address that is no longer in the block leads to the section offset at the end, not to
      // fromBlockStart.
      if (place.address) {
        if (const auto line = listing_.LineOfAddressWithin(first, last, *place.address))
          return line;
      } else if (last > first) {
        return std::min(first + place.fromBlockStart, last - 1);
      }
    }
  }
  return std::min(section->line + place.offset, end - 1);
}

}  // namespace quillon
