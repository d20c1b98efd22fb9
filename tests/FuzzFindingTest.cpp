// SPDX-License-Identifier: MIT
// What the fuzz targets found, each kept here as a test beside its input in fuzz/corpus/.
#include <gtest/gtest.h>

#include "Checks.h"
#include "io/Error.h"
#include "report/ReportWriter.h"

namespace quillon {
namespace {

// settings_fuzzer/count-with-nul: the message of a count line holding a NUL byte was cut at it,
// since every front end shows a message as a C string.
TEST(FuzzFindingTest, CountLineWithANulByteKeepsItsWholeMessage) {
  EXPECT_EQ(testing::ErrorOf([] {
              ParseSettingInteger(
                  std::string("9\0"
                              "47483647",
                              10));
            }),
            "\"9 47483647\" is an invalid integer");
}

}  // namespace
}  // namespace quillon
