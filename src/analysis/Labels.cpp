// SPDX-License-Identifier: MIT
#include "analysis/Labels.h"

#include <vector>

#include "io/Error.h"
#include "io/Files.h"

namespace quillon {

void LoadLabels(LabelTable& labels, const FileSystem& files, const std::string& path) {
  // The file is read whole before any entry is stored, so a file that cannot be read leaves the
  // table as it was. The file is opened as the user names it, so a pipe can hand over labels.
  std::vector<std::string> lines;
  try {
    TextFile text(files.Open(path), kNamedFileLimit);
    while (!text.AtEnd()) lines.push_back(text.ReadLine());
  } catch (const Error&) {
    throw Error("Unable to open file \"" + path + "\"");
  }
  for (const std::string& line : lines) labels.ReadEntry(line);
}

}  // namespace quillon
