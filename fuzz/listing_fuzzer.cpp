// SPDX-License-Identifier: MIT
// The listing line at every address of an arbitrary code image. The input's first two bytes are
// the address (low byte first) from which the rest of the input is copied into an empty image;
// every address from there to just past the copied bytes is listed, as are the first addresses
// outside the image. Every address whose low six bits are zero carries a label.
#include "Fuzz.h"
#include "cpu/CodeImage.h"
#include "cpu/InstructionTable.h"
#include "cpu/LabelTable.h"
#include "cpu/Listing.h"
#include "report/Format.h"

using namespace quillon;

namespace {

const InstructionTable& Table() {
  static const InstructionTable table = [] {
    InstructionTable prepared;
    InitInstructionTable(prepared, {});
    return prepared;
  }();
  return table;
}

const LabelTable& Labels() {
  static const LabelTable labels = [] {
    LabelTable named;
    for (std::int32_t address = 0; address < CodeImage::kSize; address += 0x40) {
      named.Set(static_cast<std::uint16_t>(address), "L" + Hex(address, 4));
    }
    return named;
  }();
  return labels;
}

// Lists the instruction at `address` and checks the line's columns: the label, the address right-
// aligned in four columns, and one two-digit text and a blank for each of the instruction's
// bytes; or, for an instruction that needs a byte outside the image, the image's error.
void CheckLine(const Disassembler& cpu, std::int32_t address) {
  ListingLine listed;
  std::int32_t next = 0;
  const std::string error = fuzz::ErrorOf([&] { next = DisassembleLine(cpu, address, listed); });
  if (!error.empty()) {
    FUZZ_CHECK(address < 0 || address > 0xFFFC);
    FUZZ_CHECK(error.size() == 46 && error.rfind("Invalid address requested for write (", 0) == 0);
    return;
  }
  FUZZ_CHECK(address >= 0 && address < CodeImage::kSize);
  const std::int32_t size = next - address;
  FUZZ_CHECK(size >= 1 && size <= 4);
  const std::string_view line = listed.Text();
  const std::string_view label = cpu.labels.Lookup(static_cast<std::uint16_t>(address));
  const std::string prefix = label.empty() ? "" : std::string(label) + ":";
  FUZZ_CHECK(line.rfind(prefix, 0) == 0);
  std::string start = PadLeft(Hex(static_cast<std::uint64_t>(address), 1), 4) + ' ';
  for (std::int32_t i = 0; i < size; ++i)
    start += Hex(cpu.image.ReadImageByte(address + i), 2) + ' ';
  FUZZ_CHECK(line.compare(prefix.size(), start.size(), start) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t load = data[0] | data[1] << 8;
  CodeImage image;
  for (std::size_t i = 2; i < size; ++i)
    image.Store(load + static_cast<std::int64_t>(i - 2), data[i]);
  const Disassembler cpu{image, Table(), Labels()};
  const std::int32_t end = std::min<std::int32_t>(load + static_cast<std::int32_t>(size), 0xFFFF);
  for (std::int32_t address = load; address <= end; ++address) CheckLine(cpu, address);
  for (const std::int32_t outside : {-1, 0x10000, INT32_MIN, INT32_MAX}) CheckLine(cpu, outside);
  return 0;
}
