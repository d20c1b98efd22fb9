// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon {

// The 64 KiB picture of the watch's 16-bit address space into which code blocks are copied at the
// address where they run. It starts zeroed; bytes stay until a later block overwrites them.
class CodeImage {
 public:
  static constexpr std::int32_t kSize = 65536;

  void Clear() { bytes_.fill(0); }
  // Stores `value` at `address` when the address lies inside the image; anything else is dropped.
  void Store(std::int64_t address, std::uint8_t value) {
    if (address >= 0 && address < kSize) bytes_[static_cast<std::size_t>(address)] = value;
  }

  // Stores `count` bytes from `address` (at least 0) on; those whose place would lie above 65535
  // are dropped.
  void StoreBytes(std::int64_t address, const std::uint8_t* bytes, std::size_t count) {
    if (address >= kSize) return;
    const auto room = static_cast<std::size_t>(kSize - address);
    std::copy_n(bytes, std::min(count, room), bytes_.begin() + address);
  }

  // The byte at `address`; fails with "Invalid address requested for write (XXXXXXXX)" outside
  // 0..65535. Every listing line reads through it, so the test is inline.
  std::int32_t ReadImageByte(std::int32_t address) const {
    if (address < 0 || address >= kSize) InvalidAddress(address);
    return bytes_[static_cast<std::size_t>(address)];
  }
  // Fails as ReadImageByte does unless the `count` bytes from `address` on all lie in the image.
  void CheckRange(std::int32_t address, std::int32_t count) const {
    if (address < 0 || address >= kSize) InvalidAddress(address);
    if (address + count > kSize) InvalidAddress(kSize);
  }
  // The byte at `address` reduced modulo 65536, unchecked: for a caller that has checked.
  std::uint8_t ByteAt(std::int32_t address) const {
    return bytes_[static_cast<std::uint16_t>(address)];
  }
  // The four bytes from `address` on, each reduced modulo 65536, unchecked, into `out`: in one
  // copy where they lie in a row, so that a word read from `out` is had from that one store.
  void CopyFourAt(std::int32_t address, std::uint8_t* out) const {
    const auto at = static_cast<std::uint16_t>(address);
    if (at <= kSize - 4) {
      std::memcpy(out, bytes_.data() + at, 4);
      return;
    }
    for (std::uint16_t i = 0; i < 4; ++i) out[i] = bytes_[static_cast<std::uint16_t>(at + i)];
  }
  // Low byte at `address`, high byte at `address` + 1 (not reduced modulo 65536).
  std::int32_t ReadImageWord(std::int32_t address) const {
    return ReadImageByte(address) + 256 * ReadImageByte(address + 1);
  }
  // The instruction index 0..767 of the instruction starting at `address`: the opcode itself,
  // 256 + the byte after a 0xCE prefix, or 512 + the byte after a 0xCF prefix.
  std::int32_t OpcodeIndex(std::int32_t address) const {
    const std::int32_t opcode = ReadImageByte(address);
    if (opcode == 0xCE) return 256 + ReadImageByte(address + 1);
    if (opcode == 0xCF) return 512 + ReadImageByte(address + 1);
    return opcode;
  }

 private:
  [[noreturn]] static void InvalidAddress(std::int32_t address);

  std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace quillon
