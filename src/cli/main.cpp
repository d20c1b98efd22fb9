// SPDX-License-Identifier: MIT
// quillon-report: the report of one or more watch program descriptors on the command line, made by
// the same core as the window's, as successive loads of one session; or, with --compare, what
// differs between two of them; or, with --map, how their code sits in the watch's memory.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Check.h"
#include "cli/Compare.h"
#include "cli/ExitStatus.h"
#include "cli/Map.h"
#include "cli/Messages.h"
#include "cli/Run.h"
#include "io/ProgramStart.h"

int main(int argc, char** argv) {
  using namespace quillon::cli;
  std::vector<std::string> utf8 = quillon::StartProgram(argc, argv);
  std::vector<char*> words;
  for (std::string& word : utf8) words.push_back(word.data());
  Arguments arguments;
  if (const std::optional<int> status =
          ParseArguments(static_cast<int>(words.size()), words.data(), arguments)) {
    return *status;
  }
  // A check fails with 2, as a comparison does.
  const int failure = arguments.compare || arguments.check ? int{kCompareError} : int{kExitFailure};
  try {
    // Nothing is written before it is known that no file the run reads is written over.
    const std::optional<quillon::SaveOptions> saving = PrepareOutput(arguments);
    if (!saving) return failure;
    if (arguments.compare) return RunCompare(arguments, *saving);
    if (arguments.check) return RunCheck(arguments, *saving);
    std::unique_ptr<quillon::Session> session = NewSession(arguments);
    if (!LoadLabels(*session, arguments.labelsPath, arguments.labelsGiven)) return kExitUsage;
    if (arguments.map) return RunMap(arguments, std::move(session), *saving);
    return RunReport(arguments, std::move(session), *saving);
  } catch (const std::bad_alloc&) {
    // A save under way has removed its temporary by now, and kept the old file.
    Say("out of memory");
    return failure;
  }
}
