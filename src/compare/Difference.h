// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/Record.h"

// The differences a comparison of two builds finds, typed: what changed, where, from what to what.
namespace quillon {

// An instruction as a listing shows it, in the labels of its build.
struct InstructionSide {
  std::uint32_t address;
  std::string label;
  std::string_view mnemonic;
  std::string operands;
  std::string bytes;         // hex digits
  std::int32_t target = -1;  // the address an operand names, or -1
  std::string targetLabel;   // its label, or empty
};

// One difference between the old and the new build.
struct Difference {
  enum class Change { Changed, Inserted, Removed };  // inserted: only in the new build
  enum class Item { Section, Summary, Setting, Field, FileSize, Record, Block, Instruction };
  Change change;
  Item item;
  SectionRole role;     // of the file it is in
  std::string section;  // the file's name
  std::string block;    // the block it is in, or the block itself
  std::string name;     // Summary, Setting, Field, FileSize: its name; Record: its rule's title
  std::optional<std::uint32_t> ordinal;  // Summary, Setting, Field: among equal names in its block
  // As shown; Section: the file's path; Record: the bytes as hex digits.
  std::optional<std::string> oldValue, newValue;
  std::optional<std::uint32_t> oldNumber, newNumber;  // Field, FileSize; Block: the size
  // Record told by the runs of bytes that differ (a long one): where the run starts in it.
  std::optional<std::size_t> byte;
  std::optional<InstructionSide> oldInstruction, newInstruction;
  std::uint32_t oldAddress = 0, newAddress = 0;  // Instruction: where it is or would be
  // Instruction changed, its bytes alike but for those that give the address an operand names:
  // how that address is not where the code it named went (`moves`).
  enum class Target {
    Bytes,       // the bytes differ otherwise
    Retargeted,  // the code stayed, the address changed
    Stale,       // the code moved, the address stayed
    Elsewhere,   // the code moved, the address changed to another place
    Arrived,     // the new code at the address came from elsewhere (`moves`: where it was)
  };
  Target target = Target::Bytes;
  // Where the code it named went: one place, or where the code of each state that may be loaded
  // there went, with the state's name.
  struct Move {
    std::int64_t to;
    std::string block;  // empty when it names one block's code
  };
  std::vector<Move> moves;
  // Block: the instructions inserted, removed and changed.
  std::size_t inserted = 0, removed = 0, changed = 0;
};

// The name of a change and of an item, as machine-readable output spells them.
std::string_view ChangeName(Difference::Change change);
std::string_view ItemName(Difference::Item item);

}  // namespace quillon
