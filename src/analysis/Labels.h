// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "cpu/LabelTable.h"
#include "io/FileAccess.h"

namespace quillon {

// Fills `labels` from the label file at `path`, opened as given; a later line for an address wins.
// Fails with "Unable to open file \"path\"" when the file cannot be opened, before any entry is
// read.
void LoadLabels(LabelTable& labels, const FileSystem& files, const std::string& path);

}  // namespace quillon
