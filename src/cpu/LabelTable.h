// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// What a line of a label file gives: a name for an address.
struct LabelEntry {
  std::uint16_t address;
  std::string_view name;  // a part of the line
};

// One name per watch address; the empty text means the address has no label. The names lie one
// after the other in one text, and each address holds where its name lies there; those places
// are kept in pages of 256 addresses, a page made when its first label comes. A table without
// labels takes no room, a few hundred labels take a few pages, and a label file of any size is
// read without a memory allocation per entry.
class LabelTable {
 public:
  // Asked for every listed instruction and target, so an address in a page without labels costs
  // one look. The text lasts until the table next changes.
  std::string_view Lookup(std::uint16_t address) const {
    const std::uint16_t page = pageOf_[address >> 8];
    if (page == 0) return {};
    const Place& place = pages_[page - 1][address & 255];
    return {names_.data() + place.start, place.size};
  }
  // Sets the label of `address`; the empty text removes it.
  void Set(std::uint16_t address, std::string_view name);
  // Makes room for names of `bytes` more characters in all, so that reading a label file of that
  // size moves no name.
  void ReserveNames(std::size_t bytes) { names_.reserve(names_.size() + bytes); }
  void Clear() {
    pages_.clear();
    pageOf_.fill(0);
    names_.clear();
  }

  // Adds the entry of one line of a label file, if the line holds one: a label, "=" and a
  // hexadecimal address of which at most five characters are looked at. Returns whether it did.
  bool ReadEntry(std::string_view line);
  // The entry that ReadEntry takes from `line`, if any.
  static std::optional<LabelEntry> ParseEntry(std::string_view line);

 private:
  struct Place {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
  };
  using Page = std::array<Place, 256>;

  std::vector<Page> pages_;
  std::array<std::uint16_t, 256> pageOf_{};  // 1 + the index in pages_ of each page, or 0
  // Every name set. A name replaced by a longer one stays behind, so a table read from label files
  // holds at most what their lines held.
  std::string names_;
};

}  // namespace quillon
