// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "analysis/Flow.h"
#include "app/model/LineMarks.h"
#include "app/model/ReportMap.h"

namespace quillon {

// The control flow's marks: a listing line that no path reaches is dimmed, and a reached jump or
// call whose target is suspicious carries the finding mark.
class FlowMarks : public LineMarkSource {
 public:
  // The map must outlive the marks; without one there are none.
  void SetMap(const ReportMap* map) { map_ = map; }

  void AddMarks(std::size_t line, LineMarks& marks) const override;

  // The finding mark's text of `finding`, in UTF-8.
  static std::string MarkOf(FlowFinding finding);

 private:
  const ReportMap* map_ = nullptr;
};

}  // namespace quillon
