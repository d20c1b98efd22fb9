// SPDX-License-Identifier: MIT
#include "analysis/Labels.h"

#include <algorithm>
#include <utility>

#include "io/Error.h"
#include "io/Files.h"

namespace quillon {

void LoadLabels(LabelTable& labels, const FileSystem& files, const std::string& path, Opening how,
                LabelLineListener* listener) {
  std::unique_ptr<InputFile> file;
  try {
    file = files.Open(path, how);
  } catch (const Error&) {
    throw Error("Unable to open file \"" + path + "\"");
  }
  // Each line is parsed as it is read, into a copy of the table that replaces it only once the
  // whole file has been read: a file that cannot be read leaves the table as it was.
  LabelTable loaded = labels;
  try {
    TextFile text(std::move(file), kNamedFileLimit);
    // Its names are shorter than the file; a pipe's size is 0.
    loaded.ReserveNames(static_cast<std::size_t>(std::min(text.Size(), kNamedFileLimit)));
    while (!text.AtEnd()) {
      const std::string_view line = text.ReadLine();
      if (listener == nullptr) {
        loaded.ReadEntry(line);
        continue;
      }
      const std::optional<LabelEntry> entry = LabelTable::ParseEntry(line);
      if (entry) loaded.Set(entry->address, entry->name);
      listener->OnLabelLine(line, entry);
    }
  } catch (const Error& e) {
    throw e.InCompanion(path);
  }
  labels = std::move(loaded);
}

}  // namespace quillon
