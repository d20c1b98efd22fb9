// SPDX-License-Identifier: MIT
#include "analysis/References.h"

#include <algorithm>

namespace quillon {

// Answers which instructions of a load name a given address or line. NamingsOf builds, at the
// first question about a load, a list of its namings sorted by address and keeps it in byAddress_;
// ForEachNaming resolves each match from the block that names it, and MarkOfLine, To and ToAddress
// filter the answers. When the last load changes, LastLoadChanged must be called before the next
// question, or its old list is used; the lists of earlier loads are kept.
void SpaceReferences::LastLoadChanged() {
  const std::size_t loads = space_.Loads().size();
  if (byAddress_.size() < loads) return;  // the last load has not been asked about
  byAddress_.resize(loads);
  if (loads > 0) byAddress_.back().reset();
}

std::span<const SpaceReferences::Naming> SpaceReferences::NamingsOf(std::size_t load,
                                                                    std::uint32_t address) const {
  if (byAddress_.size() < space_.Loads().size()) byAddress_.resize(space_.Loads().size());
  // `load` must be a valid index; ToAddress checks it, while the others take it from a Located.
  std::optional<std::vector<Naming>>& sorted = byAddress_[load];
  if (!sorted) {
    // Sorted by counting: how many name each address, then each in its place, in report order.
    const std::vector<SpaceBlock>& blocks = space_.Loads()[load].blocks;
    // Each target must be below this size, as it is used as an index.
    constexpr auto kAddresses = static_cast<std::size_t>(CodeImage::kSize);
    std::vector<std::uint32_t> first(kAddresses + 1, 0);
    // Counted one slot up, so that the running sums give each address its starting place. Targets
    // 5, 3, 5 make first[4] = 1 and first[6] = 2; summed, 3 starts at 0, 5 starts at 1, and the
    // last element holds the total, 3.
    for (const SpaceBlock& block : blocks)
      for (const SpaceInstruction& instruction : block.instructions)
        if (instruction.target >= 0) ++first[static_cast<std::size_t>(instruction.target) + 1];
    for (std::size_t a = 1; a <= kAddresses; ++a) first[a] += first[a - 1];
    sorted.emplace(first[kAddresses]);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const std::vector<SpaceInstruction>& listing = blocks[b].instructions;
      for (std::size_t i = 0; i < listing.size(); ++i) {
        if (listing[i].target < 0) continue;
        // Taking the slot also moves the start on, so the next naming of that address lands behind
        // this one. Afterwards `first` no longer holds the starts, hence the binary searches
        // below.
        const auto named = static_cast<std::uint32_t>(listing[i].target);
        (*sorted)[first[named]++] = {named, static_cast<std::uint32_t>(b),
                                     static_cast<std::uint32_t>(i)};
      }
    }
  }
  const auto from = std::lower_bound(
      sorted->begin(), sorted->end(), address,
      [](const Naming& naming, std::uint32_t wanted) { return naming.address < wanted; });
  const auto to = std::upper_bound(
      from, sorted->end(), address,
      [](std::uint32_t wanted, const Naming& naming) { return wanted < naming.address; });
  return {from, to};
}

template <class Each>
void SpaceReferences::ForEachNaming(std::size_t load, std::uint32_t address, Each&& each) const {
  // One answer is reused for all namings, so `each` must copy what it wants to keep.
  Resolution answer;
  for (const Naming& naming : NamingsOf(load, address)) {
    space_.Resolve(BlockPlace{load, naming.block}, address, answer);
    each(space_.Loads()[load].blocks[naming.block].instructions[naming.instruction], answer);
  }
}

// Empty both when the line holds no instruction and when nothing names it.
std::optional<SpaceReferences::Mark> SpaceReferences::MarkOfLine(std::size_t line) const {
  const std::optional<Located> at = space_.AtLine(line);
  if (!at) return std::nullopt;
  Mark mark;
  ForEachNaming(
      at->place.load, space_.InstructionAt(*at).address,
      [&](const SpaceInstruction&, const Resolution& answer) {
        for (const Located& there : answer.found) {
          if (there.inside || there.place != at->place || there.instruction != at->instruction)
            continue;
          ++mark.count;
          // One ambiguous naming is enough to make the whole mark uncertain.
          mark.maybe = mark.maybe || answer.kind == Resolution::Kind::Candidates;
        }
      });
  if (mark.count == 0) return std::nullopt;
  return mark;
}

// Uses the same test as MarkOfLine, so the number of lines equals the mark's count.
std::vector<std::uint32_t> SpaceReferences::To(const Located& at) const {
  std::vector<std::uint32_t> lines;
  ForEachNaming(
      at.place.load, space_.InstructionAt(at).address,
      [&](const SpaceInstruction& naming, const Resolution& answer) {
        for (const Located& there : answer.found)
          if (!there.inside && there.place == at.place && there.instruction == at.instruction)
            lines.push_back(naming.line);
      });
  return lines;
}

std::vector<std::uint32_t> SpaceReferences::ToAddress(std::size_t load,
                                                      std::uint32_t address) const {
  std::vector<std::uint32_t> lines;
  if (load >= space_.Loads().size()) return lines;
  ForEachNaming(load, address, [&](const SpaceInstruction& naming, const Resolution& answer) {
    // Also true when nothing was found, so this lists the namings that reach no instruction's
    // start, including those that land inside one.
    if (std::none_of(answer.found.begin(), answer.found.end(),
                     [](const Located& there) { return !there.inside; }))
      lines.push_back(naming.line);
  });
  return lines;
}

}  // namespace quillon
