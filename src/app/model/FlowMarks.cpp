// SPDX-License-Identifier: MIT
#include "app/model/FlowMarks.h"

#include <optional>

namespace quillon {

// Marks a listing line with what the control flow found for its instruction, and leaves lines
// without an instruction alone. The line leads to a load, a block and an instruction, and these
// indexes pick the flow's entries, so the flow must have been made from the same address space.
void FlowMarks::AddMarks(std::size_t line, LineMarks& marks) const {
  if (map_ == nullptr) return;
  const std::optional<Located> at = map_->Space().AtLine(line);
  if (!at) return;
  const BlockFlow& flow = map_->Flow(at->place.load).blocks[at->place.block];
  if (!flow.reached[at->instruction]) {
    marks.dimmed = true;
    // An unreached line is only dimmed; its finding is not looked at.
    return;
  }
  const FlowFinding finding = flow.findings[at->instruction];
  // A check may have marked the line already.
  if (finding != FlowFinding::None && marks.finding.empty()) marks.finding = MarkOf(finding);
}

std::string FlowMarks::MarkOf(FlowFinding finding) {
  switch (finding) {
    case FlowFinding::None:
      return {};
    case FlowFinding::InsideInstruction:
      return "\u26A0 inside an instruction";
    case FlowFinding::BeyondBlock:
      return "\u26A0 beyond its block";
    case FlowFinding::Outside:
      return "\u26A0 outside the code";
    case FlowFinding::Bad:
      break;
  }
  return "\u26A0 BAD";
}

}  // namespace quillon
