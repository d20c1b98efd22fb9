// SPDX-License-Identifier: MIT
#include "cli/AnalyseFile.h"

#include <algorithm>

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
  Outcome outcome{false, message, message, std::move(companion)};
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
  try {
    session.Load(path);
  } catch (const Error& e) {
    return Failed(WithFullStop(e.what()), e.companion());
  } catch (const std::exception& e) {
    return Failed(WithFullStop(e.what()));
  }
  return {};
}

}  // namespace quillon::cli
