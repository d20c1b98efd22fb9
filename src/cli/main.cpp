// SPDX-License-Identifier: MIT
// quillon-report: the report of one or more watch program descriptors on the command line, made by
// the same core as the window's, as successive loads of one session; or, with --compare, what
// differs between two of them.
#include <memory>
#include <optional>

#include "cli/Arguments.h"
#include "cli/Compare.h"
#include "cli/ExitStatus.h"
#include "cli/Run.h"

int main(int argc, char** argv) {
  using namespace quillon::cli;
  Arguments arguments;
  if (const std::optional<int> status = ParseArguments(argc, argv, arguments)) return *status;
  if (arguments.compare) return RunCompare(arguments);
  std::unique_ptr<quillon::Session> session = NewSession(arguments);
  if (!LoadLabels(*session, arguments.labelsPath, arguments.labelsGiven)) return kExitUsage;
  return RunReport(arguments, std::move(session));
}
