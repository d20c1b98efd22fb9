// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AddressSpace.h"
#include "analysis/Flow.h"
#include "analysis/References.h"
#include "app/model/ListingIndex.h"
#include "app/model/ReportOutline.h"
#include "report/Record.h"

namespace quillon {

// What the window knows of its report's structure, told by the records as the lines are
// appended: the listing lines, the outline and the watch's address space, with who names what in
// it and the control flow of each load. It also tells a line's place in terms that outlive
// the report, so that a reload finds the same place in the report made anew.
class ReportMap : public RecordListener {
 public:
  // `lineCount` tells the number of report lines: where a block starts or ends (a record knows its
  // own line).
  explicit ReportMap(std::function<std::size_t()> lineCount);

  void OnSectionStart(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;
  void Clear();

  const ListingIndex& Listing() const { return listing_; }
  const ReportOutline& Outline() const { return outline_; }
  const AddressSpace& Space() const { return space_; }

  // The labels that the control flow starts from; they must outlive the map.
  void SetLabels(const LabelTable* labels) { labels_ = labels; }
  // Who names what, resolved through the address space, per load as each is asked about.
  const SpaceReferences& References() const;
  // The control flow of the load `load` of the address space; made when first asked after its
  // lines came. Without labels the paths start at the blocks' first addresses only.
  const LoadFlow& Flow(std::size_t load) const;

  // Where a line is: in which load, section and block, at which address for a listing line, and
  // how many lines after the start of its block, or else of its section.
  struct Place {
    std::optional<std::size_t> load;  // none before the first load's start
    std::size_t section = 0;          // among its load's sections
    std::string block;                // the name of its block, if it is in one
    std::optional<std::uint16_t> address;
    std::size_t fromBlockStart = 0;
    std::size_t offset = 0;  // from its section's start, or from the report's start
  };
  Place PlaceOf(std::size_t line) const;
  // The line at `place` in the report as it is now: the line of its address in its block, or as
  // far from its block's start (at most its block's last), else the line as far from its
  // section's start (at most its section's last), else the line as far from the report's start
  // (at most its last). None in an empty report.
  std::optional<std::size_t> LineOf(const Place& place) const;

 private:
  // What was made from the address space's last load is made again once lines came; the loads
  // before it stay as they are.
  void Changed();

  std::function<std::size_t()> lineCount_;
  ListingIndex listing_;
  ReportOutline outline_;
  AddressSpace space_;
  const LabelTable* labels_ = nullptr;
  mutable std::optional<SpaceReferences> references_;
  mutable std::vector<std::optional<LoadFlow>> flows_;
};

}  // namespace quillon
