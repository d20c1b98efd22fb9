// SPDX-License-Identifier: MIT
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// One name per watch address; the empty text means the address has no label. A table without
// labels takes no room; the first label makes room for all 65,536, so that a label file of any
// size is read without a memory allocation per entry (names up to 15 characters).
class LabelTable {
 public:
  // Asked for every listed instruction and target, so an unlabelled address costs one bit test.
  const std::string& Lookup(std::uint16_t address) const {
    return labelled_[address] ? names_[address] : kNone;
  }
  // Sets the label of `address`; the empty text removes it.
  void Set(std::uint16_t address, std::string name);
  void Clear() {
    names_.clear();
    labelled_.reset();
  }

  // Adds the entry of one line of a label file, if the line holds one: a label, "=" and a
  // hexadecimal address of which at most five characters are looked at. Returns whether it did.
  bool ReadEntry(const std::string& line);

 private:
  static inline const std::string kNone;

  std::vector<std::string> names_;  // empty, or one per address
  std::bitset<65536> labelled_;     // spares the listing a hash lookup for unlabelled addresses
};

}  // namespace quillon
