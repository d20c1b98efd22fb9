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

// A companion file's step: opens `opened` (see OpenCompanion) as a `Reader` (TFByte or TextFile),
// appends its name and size lines for the path as `shown` and hands the file to `read`.
template <class Reader, class Read>
void ReadCompanion(Session& session, const std::string& shown, const std::string& opened,
                   Read&& read) {
  InCompanionStep(shown, [&] {
    Reader file(OpenCompanion(session.Files(), opened));
    session.Writer().AddFileHeader(shown, file.Size());
    std::forward<Read>(read)(file);
  });
}

// Where the companion file `name` of a descriptor whose directory is `directory` is opened:
// `directory` + `name`, the current folder standing for an empty directory. So a name is looked
// for in the descriptor's folder whether the descriptor is given as "w.app" or "./w.app": a name
// that starts with a separator too, and the empty name, which names that folder.
inline std::string CompanionBeside(const std::string& directory, const std::string& name) {
  return (directory.empty() ? std::string("./") : directory) + name;
}

}  // namespace quillon
