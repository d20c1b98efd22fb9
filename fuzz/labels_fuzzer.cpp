// SPDX-License-Identifier: MIT
// The label file: every line that holds a label, "=" and a hexadecimal address names that address.
#include "Fuzz.h"
#include "analysis/Labels.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("labels.cfg", std::string(fuzz::Text(data, size)));
  LabelTable labels;
  LoadLabels(labels, files, "labels.cfg");
  FUZZ_CHECK(files.OpenFiles() == 0);
  // A label is the text before the first "=", stripped of characters up to 32 at both ends.
  for (std::int32_t address = 0; address < CodeImage::kSize; ++address) {
    const std::string_view label = labels.Lookup(static_cast<std::uint16_t>(address));
    if (label.empty()) continue;
    FUZZ_CHECK(label.find('=') == std::string::npos);
    FUZZ_CHECK(static_cast<unsigned char>(label.front()) > 32);
    FUZZ_CHECK(static_cast<unsigned char>(label.back()) > 32);
  }
  return 0;
}
