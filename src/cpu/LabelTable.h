#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/FileAccess.h"

namespace quillon {

// One name per watch address; the empty text means the address has no label.
class LabelTable {
 public:
  LabelTable() : names_(65536) {}

  const std::string& Lookup(std::uint16_t address) const { return names_[address]; }
  void Set(std::uint16_t address, std::string name) { names_[address] = std::move(name); }
  void Clear();

  // Adds the entry of one line of a label file, if the line holds one: a label, "=" and a
  // hexadecimal address of which at most five characters are looked at. Returns whether it did.
  bool ReadEntry(const std::string& line);

 private:
  std::vector<std::string> names_;
};

// Fills `labels` from the label file at `path`, opened as given; a later line for an address wins.
// Fails with "Unable to open file \"path\"" when the file cannot be opened, before any entry is
// read.
void LoadLabels(LabelTable& labels, const FileSystem& files, const std::string& path);

}  // namespace quillon
