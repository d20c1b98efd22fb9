// SPDX-License-Identifier: MIT
#include "io/Text.h"

#include <gtest/gtest.h>

#include "TextCases.h"

namespace quillon {
namespace {

TEST(TextTest, TextsAreUtf8WhereValidElseLatin1) {
  for (const TextCase& test : kTextCases) {
    EXPECT_EQ(TextToUtf8(test.bytes), test.utf8) << test.bytes;
    EXPECT_EQ(IsUtf8(test.bytes), test.bytes == test.utf8) << test.bytes;
  }
  // A NUL byte is text like any other: the lowest code point of one byte.
  EXPECT_EQ(TextToUtf8(std::string_view("a\0b", 3)), std::string_view("a\0b", 3));
}

}  // namespace
}  // namespace quillon
