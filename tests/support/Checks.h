// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cpu/CodeImage.h"
#include "io/Error.h"
#include "report/Report.h"

// What tests and fuzz targets read back from the core to compare with what they expect.
namespace quillon::testing {

// The report's lines from `first` on, as strings, for comparing with expected lines.
inline std::vector<std::string> Lines(const Report& report, std::size_t first = 0) {
  std::vector<std::string> lines;
  for (std::size_t i = first; i < report.LineCount(); ++i) lines.emplace_back(report.Line(i));
  return lines;
}

// The message of the Error that ends `step`, or the empty text when it ends normally.
inline std::string ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// `count` bytes of the code image from `address` on.
inline std::vector<std::uint8_t> ImageBytes(const CodeImage& image, std::int32_t address,
                                            int count) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(image.ReadImageByte(address + i)));
  }
  return bytes;
}

}  // namespace quillon::testing
