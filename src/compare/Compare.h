// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

#include "compare/BuildRecords.h"
#include "compare/Difference.h"

// Two builds of a watch program compared by the structure of their reports rather than by text:
// sections by role, values by name, code blocks by name and their code as instruction sequences,
// database records by number.
namespace quillon {

// The steps that the instruction diff of one pair of code blocks may take: some milliseconds.
// Two unrelated blocks of the largest size need far more for a shortest script and are given a
// longer one instead.
inline constexpr std::uint64_t kBlockDiffWork = 1'000'000;

// What differs between `before` and `after`, file by file in report order, files paired by their
// role. The instruction
// diff of each pair of blocks takes at most `blockWork` steps, so that unrelated builds compare
// in bounded time. Each difference is handed to `tell` as it is found, so that a comparison of
// unrelated builds does not hold all of them.
void CompareBuilds(const BuildRecords& before, const BuildRecords& after,
                   const std::function<void(const Difference&)>& tell,
                   std::uint64_t blockWork = kBlockDiffWork);

}  // namespace quillon
