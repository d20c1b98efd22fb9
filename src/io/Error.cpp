// SPDX-License-Identifier: MIT
#include "io/Error.h"

namespace quillon {

// Looks at the last character alone, so "Done!" becomes "Done!.".
std::string WithFullStop(std::string message) {
  if (!message.empty() && message.back() != '.') message.push_back('.');
  return message;
}

}  // namespace quillon
