// SPDX-License-Identifier: MIT
#include "analysis/References.h"

#include <algorithm>

namespace quillon {

SpaceReferences::SpaceReferences(const AddressSpace& space) : space_(space) {
  const std::vector<SpaceLoad>& loads = space.Loads();
  Resolution answer;
  marks_.resize(loads.size());
  for (std::size_t load = 0; load < loads.size(); ++load) {
    const std::vector<SpaceBlock>& blocks = loads[load].blocks;
    marks_[load].resize(blocks.size());
    for (std::size_t block = 0; block < blocks.size(); ++block)
      marks_[load][block].resize(blocks[block].instructions.size());
    for (std::size_t block = 0; block < blocks.size(); ++block) {
      for (const SpaceInstruction& instruction : blocks[block].instructions) {
        if (instruction.target < 0) continue;
        const auto target = static_cast<std::uint32_t>(instruction.target);
        space.Resolve(BlockPlace{load, block}, target, answer);
        bool named = false;
        for (const Located& at : answer.found) {
          if (at.inside) continue;
          named = true;
          references_.push_back(Reference{
              Key{static_cast<std::uint32_t>(load), static_cast<std::uint32_t>(at.place.block),
                  static_cast<std::uint32_t>(at.instruction)},
              instruction.line});
          Mark& mark = marks_[load][at.place.block][at.instruction];
          ++mark.count;
          mark.maybe = mark.maybe || answer.kind == Resolution::Kind::Candidates;
        }
        if (!named)
          references_.push_back(
              Reference{Key{static_cast<std::uint32_t>(load), kNoBlock, target}, instruction.line});
      }
    }
  }
}

std::optional<SpaceReferences::Mark> SpaceReferences::MarkOfLine(std::size_t line) const {
  const std::optional<Located> at = space_.AtLine(line);
  if (!at) return std::nullopt;
  const Mark& mark = marks_[at->place.load][at->place.block][at->instruction];
  if (mark.count == 0) return std::nullopt;
  return mark;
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
  // Sorted when first asked for: the marks need no order.
  if (!sorted_) {
    std::sort(references_.begin(), references_.end());
    sorted_ = true;
  }
  const auto first =
      std::lower_bound(references_.begin(), references_.end(), key,
                       [](const Reference& reference, const Key& k) { return reference.key < k; });
  std::vector<std::uint32_t> lines;
  for (auto at = first; at != references_.end() && at->key == key; ++at) lines.push_back(at->line);
  return lines;
}

}  // namespace quillon
