// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillon {

// A run of steps of one kind of an edit script from an old sequence to a new one.
struct Edit {
  enum class Kind { Keep, Remove, Insert };
  Kind kind;
  std::size_t
      oldIndex;  // Keep, Remove: the first old element; Insert: where they go in the old one
  std::size_t
      newIndex;       // Keep, Insert: the first new element; Remove: where they were in the new one
  std::size_t count;  // elements, at least 1

  bool operator==(const Edit&) const = default;
};

// The edits that turn `a` into `b`, in order, each run as long as it can be: a shortest script
// (Myers' O(ND) algorithm in linear space) while the work spent stays within `budget` steps,
// which it is lessened by. A part whose search would take more is given up as all removed and
// then all inserted, so unrelated sequences still end in time and memory stays linear.
std::vector<Edit> DiffSequences(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                                std::uint64_t& budget);

// The edits that turn `a` into `b` where a shortest script would take more than the budget (a
// long sequence with changes spread all through it): the elements found once in each, in an order
// both keep (the longest such), anchor the script, and between two anchors DiffSequences runs
// with a share of `budget` as large as the part's share of the elements, and some steps more.
std::vector<Edit> DiffAnchored(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                               std::uint64_t budget);

}  // namespace quillon
