// SPDX-License-Identifier: MIT
#include "analysis/CodeBlocks.h"

#include <string>

#include "io/Error.h"

namespace quillon {

namespace {

// An instruction needing a byte above 0xFFFF ends the listing with the image's error; the lines
// before it stay.
void ListCodeBlock(Session& session, std::int32_t load, std::int32_t recordSize) {
  const Disassembler cpu = session.Cpu();
  ReportWriter writer = session.Writer();
  // Not reduced to 16 bits: a block reaching past 0xFFFF lists until the image's end fails.
  const std::int64_t end = std::int64_t{load} + recordSize - 3;
  ListingLine line;
  for (std::int32_t address = load; address < end;) {
    address = writer.AddListingLine(cpu, address, line);
  }
}

}  // namespace

DatabaseHeader ReadDatabaseHeader(ReportWriter& writer, TFByte& file) {
  writer.ReadWordField(file, "Allocation size");
  const std::uint16_t size = writer.ReadWordField(file, "Database Size");
  return {size, writer.ReadByteField(file, "App specific Header Size")};
}

CodeFileHeader ReadCodeFileHeader(ReportWriter& writer, TFByte& file) {
  const std::uint16_t headerSize = ReadDatabaseHeader(writer, file).headerSize;
  return {headerSize, writer.ReadWordField(file, "Number of records")};
}

void ReadCodeBlock(Session& session, TFByte& file, std::string_view block, std::int32_t number,
                   std::string_view sizeName, const Rule& rule, std::int32_t load) {
  const BlockScope scope(session.structure, BlockKind::Code, block, number, load);
  ReportWriter writer = session.Writer();
  const std::uint16_t size = writer.ReadWordField(file, sizeName);
  session.structure.SetBlockSize(size);
  writer.ReadByteField(file, "Reserved");
  if (size < 3) throw Error("Invalid code block size " + std::to_string(size));
  const auto count = static_cast<std::uint16_t>(size - 3);
  if (session.options.displayCodeBlock) {
    writer.AddRule(rule);
    writer.DumpBytes(file, load, count);
  } else {
    writer.LoadBytes(file, load, count);
  }
  if (session.options.displayDisassembly) {
    writer.AddBlankLine();
    ListCodeBlock(session, load, size);
  }
}

}  // namespace quillon
