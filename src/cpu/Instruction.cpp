// SPDX-License-Identifier: MIT
#include "cpu/Instruction.h"

#include <algorithm>

namespace quillon {

// Works from the bytes alone and reads no image, choosing the table entry by the same prefix rule
// as CodeImage::OpcodeIndex.
Instruction Decode(const InstructionTable& table, std::int32_t address,
                   std::span<const std::uint8_t> code) {
  std::array<std::uint8_t, 8> bytes{};
  std::copy_n(code.begin(), std::min<std::size_t>(code.size(), 4), bytes.begin());
  const std::int32_t opcode = bytes[0];
  // CE 10 gives 256 + 16 = 272; a lone CE takes its second byte from the zero fill and gives 256.
  const std::int32_t index = opcode == 0xCE   ? 256 + bytes[1]
                             : opcode == 0xCF ? 512 + bytes[1]
                                              : opcode;
  return detail::DecodeEntry(table[index], address, bytes);
}

}  // namespace quillon
