// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/Session.h"

namespace quillon::cli {

// What quillon-report was asked to do.
struct Arguments {
  Options options;
  std::string labelsPath = "labels.cfg";
  bool labelsGiven = false;  // with --labels: a label file that cannot be opened is an error
  std::string outputPath;    // empty, or "-", for standard output
  bool jsonLines = false;
  bool github = false;  // --format github, with --check
  bool check = false;
  std::string rulesPath;  // with --check: the rules file, or empty
  bool flow = false;      // listing records tell what the control flow reaches
  bool svg = false;       // --format svg: with --map only
  bool separate = false;
  bool map = false;  // the memory map of the loads instead of the report
  bool compare = false;
  // With --compare: OLD's and NEW's own label files, where given (else both use the one above).
  std::optional<std::string> oldLabelsPath, newLabelsPath;
  std::vector<std::string> files;

  bool ToStandardOutput() const { return outputPath.empty() || outputPath == "-"; }
};

// Reads the command line into `arguments`. Returns the exit status when the run ends here: after
// --help or --version, or a usage error told on standard error.
std::optional<int> ParseArguments(int argc, char** argv, Arguments& arguments);

}  // namespace quillon::cli
