// SPDX-License-Identifier: MIT
// The listing walk on its own: every instruction of a 64 KiB image of pseudo-random bytes, as the
// code file steps list a block of 65,532 code bytes loaded at 0x0000. And the label file of
// bench/startup.sh, 65,536 entries, read from memory into a new table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "MemoryFiles.h"
#include "analysis/Labels.h"
#include "cpu/Listing.h"

namespace {

void BM_ListRandomBlock(benchmark::State& state) {
  quillon::CodeImage image;
  // The generator of bench/report_vs_xxd.sh: x = 69069 x + 1 mod 2^32, top eight bits.
  std::uint32_t x = 20240601;
  for (std::int32_t address = 0; address < quillon::CodeImage::kSize; ++address) {
    x = x * 69069 + 1;
    image.Store(address, static_cast<std::uint8_t>(x >> 24));
  }
  quillon::InstructionTable table;
  quillon::InitInstructionTable(table, [](const std::string&) {});
  quillon::LabelTable labels;
  const quillon::Disassembler cpu{image, table, labels};

  quillon::ListingLine line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    for (std::int32_t address = 0; address < 65532;) {
      address = quillon::DisassembleLine(cpu, address, line);
      benchmark::DoNotOptimize(line.Text().data());
      ++lines;
    }
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ListRandomBlock)->Unit(benchmark::kMillisecond);

void BM_LoadLabels65536(benchmark::State& state) {
  std::string text;
  char line[32];
  for (unsigned address = 0; address < 65536; ++address) {
    text.append(line, static_cast<std::size_t>(
                          std::snprintf(line, sizeof line, "Label%05u=%04X\n", address, address)));
  }
  quillon::testing::MemoryFiles files;
  files.Add("labels.cfg", text);
  for (auto _ : state) {
    quillon::LabelTable labels;
    quillon::LoadLabels(labels, files, "labels.cfg");
    benchmark::DoNotOptimize(labels.Lookup(0xFFFF).data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadLabels65536)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
