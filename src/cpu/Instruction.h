// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu/CodeImage.h"
#include "cpu/Inline.h"
#include "cpu/InstructionTable.h"

// An instruction decoded from its bytes: what it is, without any text. The listing line is
// formatted from it (cpu/Listing.h); the comparison and the window read it as it is.
namespace quillon {

// One operand as its instruction's bytes give it.
struct Operand {
  TCPUOperand kind = cotNone;
  // The value its bytes give (ValueBytes(kind) of them, low byte first), 0 when it has none; for
  // an operand that names an address, that address.
  std::uint16_t value = 0;
  // Whether it names an address: an absolute [nnnn], or the place a relative branch reaches.
  bool address = false;
};

struct Instruction {
  std::int32_t address = 0;            // where it starts: 0..65535
  std::int32_t size = 0;               // its bytes, prefix and opcode included: 1..4
  std::array<std::uint8_t, 4> code{};  // the `size` bytes, the rest 0
  TCPUOperation operation = coBAD;
  std::array<Operand, 2> operands{};
  // The address the last operand that names one names, or -1.
  std::int32_t target = -1;
  bool relative = false;  // the target is reached by a displacement from the instruction
  // Where the value bytes that give the target lie among `code`, and how many.
  std::int32_t targetAt = 0;
  std::int32_t targetSize = 0;

  std::span<const std::uint8_t> Bytes() const {
    return {code.data(), static_cast<std::size_t>(size)};
  }
  std::int32_t Next() const { return address + size; }
};

// JRS, JRL, JP, DJR, CARS and CARL: their value is a displacement from the instruction, told as
// the address it reaches.
constexpr bool IsRelativeBranch(TCPUOperation operation) {
  return operation >= coJRS && operation <= coCARL;
}

namespace detail {

// The instruction of `entry` at `address` whose bytes from its address on are `bytes`: at least
// as many as its operands' value bytes reach, the rest 0. Every listing line is decoded, so each
// operand is decoded without a branch on what its kind or its value is.
QUILLON_ALWAYS_INLINE Instruction DecodeEntry(const TCPUMicroCode& entry, std::int32_t address,
                                              const std::array<std::uint8_t, 8>& bytes) {
  Instruction decoded;
  decoded.address = address;
  decoded.size = entry.Size;
  decoded.operation = entry.Operation;
  // The bytes after the instruction's own are 0: a mask of its size's bytes, as a little-endian
  // word.
  static constexpr std::uint32_t kOwn[] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
  std::uint32_t word = bytes[0] | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                       std::uint32_t{bytes[3]} << 24;
  word &= kOwn[std::clamp(entry.Size, 0, 4)];
  for (std::size_t i = 0; i < 4; ++i) decoded.code[i] = static_cast<std::uint8_t>(word >> (8 * i));
  const bool branch = IsRelativeBranch(entry.Operation);
  // Behind the 0xCE prefix the short forms reach one byte further.
  const std::int32_t prefix =
      (entry.Operation == coJRS || entry.Operation == coCARS) && bytes[0] == 0xCE ? 1 : 0;
  const auto operand = [&](Operand& out, TCPUOperand kind, std::int32_t offset) {
    out.kind = kind;
    const std::int32_t width = ValueBytes(kind);
    if (width == 0) return;
    const auto at = static_cast<std::size_t>(offset & 3);
    const std::int32_t low = width > 0 ? bytes[at] : 0;
    const std::int32_t high = width > 1 ? bytes[at + 1] : 0;
    const std::int32_t raw = low + 256 * high;
    // An absolute address is the value itself, whatever the operation; a relative branch's is a
    // displacement, of which a two-byte one wraps like a signed 16-bit one: the target stays in
    // 64 KiB.
    const bool relative = branch && width > 0 && kind != cotRefIm16;
    const std::int32_t displacement = width == 1 ? static_cast<std::int8_t>(low) : raw;
    out.address = relative || kind == cotRefIm16;
    out.value =
        static_cast<std::uint16_t>(relative ? address + displacement + width + prefix : raw);
    if (out.address) {
      decoded.target = out.value;
      decoded.relative = relative;
      decoded.targetAt = offset;
      decoded.targetSize = width;
    }
  };
  operand(decoded.operands[0], entry.Operand1, entry.Offset1);
  operand(decoded.operands[1], entry.Operand2, entry.Offset2);
  return decoded;
}

// How far an entry's bytes reach: its size, or further where its operands' value bytes would lie
// beyond it (which the table's size check reports).
inline std::int32_t Reach(const TCPUMicroCode& entry) {
  return std::max({entry.Size, entry.Offset1 + ValueBytes(entry.Operand1),
                   entry.Offset2 + ValueBytes(entry.Operand2)});
}

}  // namespace detail

// Decodes the instruction at `address` of `image` by `table`. An instruction that needs a byte
// outside the image fails with the image's error. Every listing line is decoded, so it is inline.
QUILLON_ALWAYS_INLINE Instruction Decode(const CodeImage& image, const InstructionTable& table,
                                         std::int32_t address) {
  // The opcode read checks the address first.
  const TCPUMicroCode& entry = table[image.OpcodeIndex(address)];
  image.CheckRange(address, entry.Size);
  std::array<std::uint8_t, 8> bytes{};
  image.CopyFourAt(address, bytes.data());
  if (entry.Offset1 + ValueBytes(entry.Operand1) > entry.Size ||
      entry.Offset2 + ValueBytes(entry.Operand2) > entry.Size) {
    const std::int32_t reach = std::min(detail::Reach(entry), 8);
    image.CheckRange(address, reach);
    for (std::int32_t i = 4; i < reach; ++i)
      bytes[static_cast<std::size_t>(i)] = image.ByteAt(address + i);
  }
  return detail::DecodeEntry(entry, address, bytes);
}

// Decodes again, by `table`, an instruction at `address` from its bytes `code` as decoded before.
Instruction Decode(const InstructionTable& table, std::int32_t address,
                   std::span<const std::uint8_t> code);

}  // namespace quillon
