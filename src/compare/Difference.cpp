// SPDX-License-Identifier: MIT
#include "compare/Difference.h"

namespace quillon {

// Maps the enumerators of a difference to fixed lowercase words, returned as views of string
// literals that stay valid for the whole run.
std::string_view ChangeName(Difference::Change change) {
  switch (change) {
    case Difference::Change::Changed:
      return "changed";
    case Difference::Change::Inserted:
      return "inserted";
    case Difference::Change::Removed:
      // Breaks to the final return, so every path yields a name.
      break;
  }
  return "removed";
}

std::string_view ItemName(Difference::Item item) {
  switch (item) {
    case Difference::Item::Section:
      return "section";
    case Difference::Item::Summary:
      return "summary";
    case Difference::Item::Setting:
      return "setting";
    case Difference::Item::Field:
      return "field";
    case Difference::Item::FileSize:
      // Spelled with a space; DifferenceJson writes it unchanged as "item", so rewording it
      // changes the output.
      return "file size";
    case Difference::Item::Record:
      return "record";
    case Difference::Item::Block:
      return "block";
    case Difference::Item::Instruction:
      break;
  }
  return "instruction";
}

}  // namespace quillon
