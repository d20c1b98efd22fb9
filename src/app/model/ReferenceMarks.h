// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

#include "app/model/LineMarks.h"
#include "app/model/ListingIndex.h"

namespace quillon {

// The "← N" mark of a listing line whose address other listing lines name.
class ReferenceMarks : public LineMarkSource {
 public:
  // The listing must outlive the marks; without one there are none.
  void SetListing(const ListingIndex* listing) { listing_ = listing; }

  void AddMarks(std::size_t line, LineMarks& marks) const override {
    if (listing_ == nullptr) return;
    if (const std::optional<std::uint16_t> address = listing_->AddressOfLine(line))
      marks.references = listing_->ReferenceCount(*address);
  }

 private:
  const ListingIndex* listing_ = nullptr;
};

}  // namespace quillon
