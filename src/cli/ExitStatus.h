// SPDX-License-Identifier: MIT
#pragma once

namespace quillon::cli {

// What quillon-report's exit status tells.
enum ExitStatus : int {
  kExitDone = 0,     // every FILE was analysed
  kExitFailure = 1,  // an analysis failed, a FILE was refused, or the report could not be written
  kExitUsage = 2,    // a usage error, or the label file given with --labels cannot be opened
};

// And with --compare.
enum CompareStatus : int {
  kCompareSame = 0,
  kCompareDiffer = 1,
  kCompareError = 2,  // a usage error, an analysis failed, or the differences could not be written
};

}  // namespace quillon::cli
