// SPDX-License-Identifier: MIT
// The label file: every line that holds a label, "=" and a hexadecimal address names that address,
// however the file's bytes come.
#include "Fuzz.h"
#include "analysis/Labels.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("labels.cfg", std::string(fuzz::Text(data, size)));
  LabelTable labels;
  LoadLabels(labels, files, "labels.cfg");
  // The same file in pieces of 1 to 16 bytes, as from a pipe, gives the same table.
  files.ReadAtMost(size % 16 + 1);
  LabelTable inPieces;
  LoadLabels(inPieces, files, "labels.cfg");
  files.ReadAtMost(SIZE_MAX);
  FUZZ_CHECK(files.OpenFiles() == 0);
  // A label is the text before the first "=", stripped of characters up to 32 at both ends.
  for (std::int32_t address = 0; address < CodeImage::kSize; ++address) {
    const std::string_view label = labels.Lookup(static_cast<std::uint16_t>(address));
    FUZZ_CHECK(inPieces.Lookup(static_cast<std::uint16_t>(address)) == label);
    if (label.empty()) continue;
    FUZZ_CHECK(label.find('=') == std::string::npos);
    FUZZ_CHECK(static_cast<unsigned char>(label.front()) > 32);
    FUZZ_CHECK(static_cast<unsigned char>(label.back()) > 32);
  }
  return 0;
}
