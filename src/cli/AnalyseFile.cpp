// SPDX-License-Identifier: MIT
#include "cli/AnalyseFile.h"
#include "analysis/DescriptorKinds.h"

#include <algorithm>
#include <new>

#include "io/Error.h"

namespace quillon::cli {

namespace {

// Why a FILE is refused before its analysis: there is nothing at its name, or a directory. The
// message is the one opening it gives.
std::optional<std::string> RefusalOf(const FileSystem& files, const std::string& path) {
  switch (files.Kind(path)) {
    case FileKind::Directory:
      return "Is a directory";
    case FileKind::Missing:
      try {
        files.Open(path, Opening::AsNamed);
      } catch (const Error& e) {
        return e.what();
      }
      return std::nullopt;  // it has just been made
    default:
      return std::nullopt;
  }
}

Outcome Failed(std::string message, std::optional<std::string> companion = std::nullopt) {
  Outcome outcome;
  outcome.done = false;
  outcome.line = message;
  outcome.message = message;
  outcome.companion = std::move(companion);
  // The companion's name comes before the message. A NUL byte in it shows as a blank.
  if (outcome.companion) {
    std::string shown = *outcome.companion;
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    outcome.line = shown + ": " + message;
  }
  return outcome;
}

}  // namespace

Outcome AnalyseFile(Session& session, const std::string& path) {
  if (AnalysisFor(path) == nullptr)
    return Failed("not a wristapp (.app) or periodic task (.tsk) descriptor");
  if (const std::optional<std::string> refusal = RefusalOf(session.Files(), path))
    return Failed(WithFullStop(*refusal));
  Outcome outcome;
  try {
    session.Load(path);
    return outcome;
  } catch (const Error& e) {
    outcome = Failed(WithFullStop(e.what()), e.companion());
  } catch (const std::bad_alloc&) {
    throw;  // the run ends there
  } catch (const std::exception& e) {
    outcome = Failed(WithFullStop(e.what()));
  }
  if (const Section* section = session.structure.OpenSection()) outcome.section = section->role;
  if (const Block* block = session.structure.OpenBlock()) outcome.block = block->name;
  return outcome;
}

}  // namespace quillon::cli
