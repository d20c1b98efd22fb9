// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cpu/LabelTable.h"
#include "io/FileAccess.h"

namespace quillon {

// Told each line of a label file as it is read, with the entry the table takes from it, if any.
class LabelLineListener {
 public:
  virtual ~LabelLineListener() = default;
  virtual void OnLabelLine(std::string_view line, const std::optional<LabelEntry>& entry) = 0;
};

// Fills `labels` from the label file at `path`, opened as `how` says: by default only a regular
// file, as the label file looked for at start-up. A later line for an address wins. Fails with
// "Unable to open file \"path\"" when the file cannot be opened (or is no regular file where one
// is wanted), before any entry is read; a failure while it is read ("File too large",
// "Input/output error") names `path` as its companion. Either way the table stays as it was.
// `listener`, when given, is told each line.
void LoadLabels(LabelTable& labels, const FileSystem& files, const std::string& path,
                Opening how = Opening::RegularOnly, LabelLineListener* listener = nullptr);

}  // namespace quillon
