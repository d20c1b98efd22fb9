// SPDX-License-Identifier: MIT
#include "analysis/References.h"

#include <algorithm>

namespace quillon {

SpaceReferences::SpaceReferences(const AddressSpace& space) {
  const std::vector<SpaceLoad>& loads = space.Loads();
  for (std::size_t load = 0; load < loads.size(); ++load) {
    const std::vector<SpaceBlock>& blocks = loads[load].blocks;
    for (std::size_t block = 0; block < blocks.size(); ++block) {
      for (const SpaceInstruction& instruction : blocks[block].instructions) {
        if (instruction.target < 0) continue;
        const auto target = static_cast<std::uint32_t>(instruction.target);
        const Resolution answer = space.Resolve(BlockPlace{load, block}, target);
        bool named = false;
        for (const Located& at : answer.found) {
          if (at.inside) continue;
          named = true;
          references_.push_back(Reference{
              Key{static_cast<std::uint32_t>(load), static_cast<std::uint32_t>(at.place.block),
                  static_cast<std::uint32_t>(at.instruction)},
              instruction.line});
          const std::uint32_t line = space.InstructionAt(at).line;
          marks_.push_back(LineMark{line, Mark{1, answer.kind == Resolution::Kind::Candidates}});
        }
        if (!named)
          references_.push_back(
              Reference{Key{static_cast<std::uint32_t>(load), kNoBlock, target}, instruction.line});
      }
    }
  }
  std::sort(references_.begin(), references_.end());
  // One mark per line: the references to its instruction counted.
  std::sort(marks_.begin(), marks_.end(),
            [](const LineMark& a, const LineMark& b) { return a.line < b.line; });
  std::size_t kept = 0;
  for (const LineMark& mark : marks_) {
    if (kept > 0 && marks_[kept - 1].line == mark.line) {
      marks_[kept - 1].mark.count += 1;
      marks_[kept - 1].mark.maybe = marks_[kept - 1].mark.maybe || mark.mark.maybe;
    } else {
      marks_[kept++] = mark;
    }
  }
  marks_.resize(kept);
}

std::optional<SpaceReferences::Mark> SpaceReferences::MarkOfLine(std::size_t line) const {
  const auto at =
      std::lower_bound(marks_.begin(), marks_.end(), line,
                       [](const LineMark& mark, std::size_t l) { return mark.line < l; });
  if (at == marks_.end() || at->line != line) return std::nullopt;
  return at->mark;
}

std::vector<std::uint32_t> SpaceReferences::To(const Located& at) const {
  return Lines(Key{static_cast<std::uint32_t>(at.place.load),
                   static_cast<std::uint32_t>(at.place.block),
                   static_cast<std::uint32_t>(at.instruction)});
}

std::vector<std::uint32_t> SpaceReferences::ToAddress(std::size_t load,
                                                      std::uint32_t address) const {
  return Lines(Key{static_cast<std::uint32_t>(load), kNoBlock, address});
}

std::vector<std::uint32_t> SpaceReferences::Lines(const Key& key) const {
  const auto first =
      std::lower_bound(references_.begin(), references_.end(), key,
                       [](const Reference& reference, const Key& k) { return reference.key < k; });
  std::vector<std::uint32_t> lines;
  for (auto at = first; at != references_.end() && at->key == key; ++at) lines.push_back(at->line);
  return lines;
}

}  // namespace quillon
