// SPDX-License-Identifier: MIT
#include "cpu/CodeImage.h"

#include <fmt/format.h>

#include "io/Error.h"

namespace quillon {

void CodeImage::InvalidAddress(std::int32_t address) {
  // The cast prints a negative address as its 32-bit pattern: -1 reads FFFFFFFF, while 65536 reads
  // 00010000.
  throw Error(fmt::format("Invalid address requested for write ({:08X})",
                          static_cast<std::uint32_t>(address)));
}

}  // namespace quillon
