// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

#include "analysis/Session.h"
#include "io/Files.h"

namespace quillon {

// A structure that a wristapp's database file may have. The options hold its number; the command
// line names it by number or name; the window's list shows its caption at its place in the table.
struct DatabaseStructure {
  int number;
  std::string_view name;
  std::string_view caption;
  // Reads the file after its name and size lines; none for a structure whose layout is not read.
  void (*read)(Session& session, TFByte& file);
};

// Every database structure, in the order of the window's list.
std::span<const DatabaseStructure> DatabaseStructures();

// The structure with `number`, or none.
const DatabaseStructure* FindDatabaseStructure(int number);

}  // namespace quillon
