// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// One name per watch address; the empty text means the address has no label. The names are kept
// in pages of 256 addresses, a page made when its first label comes: a table without labels takes
// no room, a few hundred labels take a few pages, and a label file of any size is read without a
// memory allocation per entry (names up to 15 characters).
class LabelTable {
 public:
  // Asked for every listed instruction and target, so an unlabelled address costs one bit test.
  const std::string& Lookup(std::uint16_t address) const {
    return labelled_[address] ? pages_[pageOf_[address >> 8] - 1][address & 255] : kNone;
  }
  // Sets the label of `address`; the empty text removes it.
  void Set(std::uint16_t address, std::string_view name);
  void Clear() {
    pages_.clear();
    pageOf_.fill(0);
    labelled_.reset();
  }

  // Adds the entry of one line of a label file, if the line holds one: a label, "=" and a
  // hexadecimal address of which at most five characters are looked at. Returns whether it did.
  bool ReadEntry(std::string_view line);

 private:
  static inline const std::string kNone;

  using Page = std::array<std::string, 256>;

  std::vector<Page> pages_;
  std::array<std::uint16_t, 256> pageOf_{};  // 1 + the index in pages_ of each page, or 0
  std::bitset<65536> labelled_;              // spares the listing a look into the pages
};

}  // namespace quillon
