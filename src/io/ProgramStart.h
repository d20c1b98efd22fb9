// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace quillon {

// What a command-line program takes from the system as it starts: returns its arguments as UTF-8
// (on Windows read from the wide command line, since `argv` holds them in the ANSI code page, which
// cannot spell every name), and makes standard output and error take bytes as they are (no line
// end translation on Windows), so that a program writes the same bytes on every system into a
// file or pipe; a Windows console shows them as Unicode text instead (ProgramStartPosix.cpp,
// ProgramStartWindows.cpp).
std::vector<std::string> StartProgram(int argc, char** argv);

}  // namespace quillon
