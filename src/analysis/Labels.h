// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "cpu/LabelTable.h"
#include "io/FileAccess.h"

namespace quillon {

// Fills `labels` from the label file at `path`, opened as `how` says: by default only a regular
// file, as the label file looked for at start-up. A later line for an address wins. Fails with
// "Unable to open file \"path\"" when the file cannot be opened (or is no regular file where one
// is wanted), before any entry is read; a failure while it is read ("File too large",
// "Input/output error") names `path` as its companion. Either way the table stays as it was.
void LoadLabels(LabelTable& labels, const FileSystem& files, const std::string& path,
                Opening how = Opening::RegularOnly);

}  // namespace quillon
