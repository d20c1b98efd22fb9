// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

#include "analysis/Session.h"
#include "io/Error.h"
#include "io/FileAccess.h"

namespace quillon {

// Runs the step of the companion file at `path`: an Error that ends it, from opening the file to
// the step's last line, names that file as its companion.
template <class Step>
void InCompanionStep(const std::string& path, Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const Error& error) {
    if (error.companion()) throw;
    throw error.InCompanion(path);
  }
}

// A companion file's step: opens `path` (see OpenCompanion) as a `Reader` (TFByte or TextFile),
// appends its name and size lines and hands the file to `read`.
template <class Reader, class Read>
void ReadCompanion(Session& session, const std::string& path, Read&& read) {
  InCompanionStep(path, [&] {
    Reader file(OpenCompanion(session.Files(), path));
    session.Writer().AddFileHeader(path, file.Size());
    std::forward<Read>(read)(file);
  });
}

}  // namespace quillon
