// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace quillon {

// Every failure of an analysis, a file access or a report operation is an Error carrying the text
// that the user is shown. Nothing in the core catches it to end it; the command boundary of each
// front end does.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // The companion file whose step the error ended, as that step's file name line spells its path;
  // none for an error outside a companion's step.
  const std::optional<std::string>& companion() const { return companion_; }

  // The same error, ended in the step of the companion file at `path`.
  Error InCompanion(std::string path) const {
    Error error(*this);
    error.companion_ = std::move(path);
    return error;
  }

 private:
  std::optional<std::string> companion_;
};

// The message as the error box and the command line show it: a full stop is added to a text that
// is not empty and does not already end in one.
std::string WithFullStop(std::string message);

}  // namespace quillon
