// SPDX-License-Identifier: MIT
// The integer conversion of a settings count line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "Checks.h"
#include "report/ReportWriter.h"

namespace quillon {
namespace {

using testing::ErrorOf;

TEST(SettingIntegerTest, Conversions) {
  const std::pair<const char*, std::int32_t> valid[] = {
      {"12", 12},
      {" 12", 12},
      {"\t 7", 7},
      {"+5", 5},
      {"-5", -5},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$ff", 255},
      {"%101", 5},
      {"&17", 15},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0", 0},
      {"007", 7},
  };
  for (const auto& [text, value] : valid) EXPECT_EQ(ParseSettingInteger(text), value) << text;
  const char* invalid[] = {"",    "-",   "12 ",        "12a",        "0x",         "$",
                           "%2",  "&8",  "2147483648", "- 1",        "$100000000", "+-1",
                           "$-1", "1 2", "x12",        "-2147483649"};
  for (const char* text : invalid) {
    EXPECT_EQ(ErrorOf([&] { ParseSettingInteger(text); }),
              "\"" + std::string(text) + "\" is an invalid integer");
  }
}

}  // namespace
}  // namespace quillon
