// SPDX-License-Identifier: MIT
// A program's start on POSIX systems: the arguments are bytes already, the streams untranslated.
#include <string>
#include <vector>

#include "io/ProgramStart.h"

namespace quillon {

std::vector<std::string> StartProgram(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace quillon
