// SPDX-License-Identifier: MIT
#include "cpu/CodeImage.h"

#include <fmt/format.h>

#include "io/Error.h"

namespace quillon {

void CodeImage::InvalidAddress(std::int32_t address) {
  throw Error(fmt::format("Invalid address requested for write ({:08X})",
                          static_cast<std::uint32_t>(address)));
}

std::int32_t CodeImage::ReadImageWord(std::int32_t address) const {
  const std::int32_t low = ReadImageByte(address);
  const std::int32_t high = ReadImageByte(address + 1);
  return low + 256 * high;
}

std::int32_t CodeImage::OpcodeIndex(std::int32_t address) const {
  const std::int32_t opcode = ReadImageByte(address);
  if (opcode == 0xCE) return 256 + ReadImageByte(address + 1);
  if (opcode == 0xCF) return 512 + ReadImageByte(address + 1);
  return opcode;
}

}  // namespace quillon
