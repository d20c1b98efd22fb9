// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

// Every failure of an analysis, a file access or a report operation is an Error carrying the text
// that the user is shown. Nothing in the core catches it; the command boundary of each front end
// does.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message as the error box and the command line show it: a full stop is added to a text that
// is not empty and does not already end in one.
std::string WithFullStop(std::string message);

}  // namespace quillon
