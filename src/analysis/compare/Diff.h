// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillon {

// One step of an edit script from an old sequence to a new one.
struct Edit {
  enum class Kind { Keep, Remove, Insert };
  Kind kind;
  std::size_t oldIndex;  // Keep, Remove: the old element; Insert: where it goes in the old one
  std::size_t newIndex;  // Keep, Insert: the new element; Remove: where it was in the new one
};

// The edits that turn `a` into `b`, in order: a shortest script (Myers' O(ND) algorithm in linear
// space) while the work spent stays within `budget` steps, which it is lessened by. A part whose
// search would take more is given up as all removed and then all inserted, so unrelated
// sequences still end in time and memory stays linear.
std::vector<Edit> DiffSequences(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                                std::uint64_t& budget);

}  // namespace quillon
