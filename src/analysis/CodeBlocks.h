// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/Session.h"
#include "io/Files.h"
#include "report/Format.h"

// What the wristapp and periodic task code files share: the header they share with a database,
// the code block record and the listing of a loaded block.
namespace quillon {

// The fields that open a database and a code file, which is one too.
struct DatabaseHeader {
  std::uint16_t size;        // "Database Size"
  std::uint16_t headerSize;  // "App specific Header Size"
};

// Reads the header of a database or a code file: allocation size, database size and specific
// header size.
DatabaseHeader ReadDatabaseHeader(ReportWriter& writer, TFByte& file);

// The fields that open a code file, a wristapp's or a periodic task's.
struct CodeFileHeader {
  std::uint16_t headerSize;  // "App specific Header Size"
  std::uint16_t records;     // "Number of records"
};

// Reads the header of a code file: allocation size, database size, specific header size and
// number of records.
CodeFileHeader ReadCodeFileHeader(ReportWriter& writer, TFByte& file);

// Reads one code block record, the block named `block` (`number`: a state number, else -1):
// its size word under `sizeName`, the "Reserved" byte and the code
// bytes, which are copied into the image from `load` on, dumped under `rule` when code blocks are
// displayed, and then listed when disassembly is displayed: one line per instruction that starts
// before load + size - 3, the last one possibly running into whatever the image holds after the
// block. A size word below 3 cannot hold its own fields and ends the analysis with
// "Invalid code block size " + the size, before anything of the block is copied or listed.
void ReadCodeBlock(Session& session, TFByte& file, std::string_view block, std::int32_t number,
                   std::string_view sizeName, const Rule& rule, std::int32_t load);

}  // namespace quillon
