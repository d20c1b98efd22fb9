// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

#include "app/model/LineMarks.h"
#include "app/model/ReportMap.h"

namespace quillon {

// The "← N" mark of a listing line whose instruction other listing lines of its load name, each
// resolved from its own block; "← N?" when some name it from COMMON, where another state may be
// loaded.
class ReferenceMarks : public LineMarkSource {
 public:
  // The map must outlive the marks; without one there are none.
  void SetMap(const ReportMap* map) { map_ = map; }

  void AddMarks(std::size_t line, LineMarks& marks) const override {
    if (map_ == nullptr) return;
    if (const std::optional<SpaceReferences::Mark> mark = map_->References().MarkOfLine(line)) {
      marks.references = mark->count;
      marks.referencesMaybe = mark->maybe;
    }
  }

 private:
  const ReportMap* map_ = nullptr;
};

}  // namespace quillon
