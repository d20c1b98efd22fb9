// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Checks.h"
#include "cpu/CodeImage.h"
#include "io/Error.h"

namespace quillon {
namespace {

using testing::ErrorOf;

// Stores bytes into a code image and checks what comes back: words join low byte first, stores
// outside 0 to FFFF leave no trace, reads outside it raise an error naming the address, and opcode
// indices count the CE and CF pages.
TEST(CodeImageTest, ReadsWithinBoundsAndFailsOutside) {
  CodeImage image;
  image.Store(0x1000, 0x34);
  image.Store(0x1001, 0x12);
  image.Store(0xFFFF, 0xCE);
  image.Store(0x10000, 0x99);  // outside: dropped
  image.Store(-1, 0x99);
  EXPECT_EQ(image.ReadImageByte(0), 0);
  EXPECT_EQ(image.ReadImageByte(0xFFFF), 0xCE);
  EXPECT_EQ(image.ReadImageWord(0x1000), 0x1234);
  EXPECT_EQ(ErrorOf([&] { image.ReadImageByte(65536); }),
            "Invalid address requested for write (00010000)");
  EXPECT_EQ(ErrorOf([&] { image.ReadImageByte(-1); }),
            "Invalid address requested for write (FFFFFFFF)");
  EXPECT_EQ(ErrorOf([&] { image.ReadImageWord(65535); }),
            "Invalid address requested for write (00010000)");
  // FFFF holds CE, a prefix, so the index needs a second byte, and that read at 10000 fails.
  EXPECT_EQ(ErrorOf([&] { image.OpcodeIndex(65535); }),
            "Invalid address requested for write (00010000)");
}

TEST(CodeImageTest, OpcodeIndexFollowsThePrefixes) {
  CodeImage image;
  // CE 44 gives 256 + 68 = 324; CF FF gives 512 + 255 = 767.
  const std::pair<std::vector<std::uint8_t>, std::int32_t> cases[] = {
      {{0xCE, 0x44}, 324}, {{0xCF, 0xFF}, 767}, {{0xF1}, 241}, {{0x00}, 0}};
  for (const auto& [bytes, index] : cases) {
    for (std::size_t i = 0; i < bytes.size(); ++i) image.Store(0x200 + i, bytes[i]);
    EXPECT_EQ(image.OpcodeIndex(0x200), index);
  }
}

}  // namespace
}  // namespace quillon
