// SPDX-License-Identifier: MIT
#include "analysis/wristapp/Database.h"

#include <algorithm>
#include <new>
#include <vector>

#include "analysis/CodeBlocks.h"
#include "analysis/Companion.h"
#include "analysis/wristapp/WristApp.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {

namespace {

// A byte count computed from header fields; a negative one means the header contradicts itself.
std::uint16_t CheckedCount(std::int32_t count, const std::string& failure) {
  // Throwing here keeps a negative count out of the cast below, which would turn -1 into 65535 and
  // ask for a dump of nearly 64 KiB.
  if (count < 0) throw Error(failure);
  return static_cast<std::uint16_t>(count);
}

void ReportSequential(Session& session, TFByte& file) {
  ReportWriter writer = session.Writer();
  writer.AddRule(FixedRule("Sequential Database type"));
  std::int32_t size = 0;
  std::int32_t header = 0;
  {
    const BlockScope scope(session.structure, BlockKind::DatabaseHeader, "Header");
    const DatabaseHeader fields = ReadDatabaseHeader(writer, file);
    size = fields.size;
    header = fields.headerSize;
    writer.AddRule(FixedRule(kSpecificHeaderTitle));
    writer.DumpBytes(file, -1,
                     CheckedCount(header - 2, "Invalid header size " + std::to_string(header)));
  }
  const BlockScope scope(session.structure, BlockKind::DatabaseRecord, "Record #0", 0);
  writer.AddRule(FixedRule("Record #0"));
  writer.DumpBytes(
      file, -1, CheckedCount(size - header - 4, "Invalid database size " + std::to_string(size)));
}

void ReportFixedSized(Session& session, TFByte& file) {
  ReportWriter writer = session.Writer();
  writer.AddRule(FixedRule("Fixed-sized random database type"));
  std::int32_t records = 0;
  std::uint16_t recordSize = 0;
  {
    const BlockScope scope(session.structure, BlockKind::DatabaseHeader, "Header");
    const std::int32_t header = ReadDatabaseHeader(writer, file).headerSize;
    writer.AddRule(FixedRule(kSpecificHeaderTitle));
    records = writer.ReadWordField(file, "Number of records");
    recordSize = writer.ReadByteField(file, "Record Size");
    writer.DumpBytes(file, -1,
                     CheckedCount(header - 3, "Invalid header size " + std::to_string(header)));
  }
  for (std::int32_t i = 1; i <= records; ++i) {
    if (session.options.checking && file.Size() - file.Position() < recordSize) break;
    const BlockScope scope(session.structure, BlockKind::DatabaseRecord,
                           "Record #" + std::to_string(i), i);
    writer.AddRule(NumberedRule("Record Data ", i, 3, ""));
    writer.DumpBytes(file, -1, recordSize);
  }
}

// Rows are found by their number, while the window picks them by position, so a new row needs a
// number of its own and the same place in the window's list.
constexpr DatabaseStructure kStructures[] = {
    {1, "sequential", "Sequential database structure", ReportSequential},
    {2, "fixed", "Fixed-Sized random database structure", ReportFixedSized},
    {3, "variable", "Variable-Sized random database structure", nullptr},
    {4, "linked", "Link-List database structure", nullptr},
};

// The bytes of a database whose structure is not read, for a listener that needs them: read
// after its lines, from the file they report. A read that fails leaves the report as it is.
void TellContent(Session& session, TFByte& file) {
  std::vector<std::uint8_t> bytes;
  try {
    std::uint8_t part[4096];
    for (std::uint64_t left = file.Size(); left > 0;) {
      const std::size_t got = file.ReadSome(part, std::min<std::uint64_t>(left, sizeof part));
      bytes.insert(bytes.end(), part, part + got);
      left -= got;
    }
  } catch (const Error&) {
    return;  // changed since its size was read: what it holds is unknown
  } catch (const std::bad_alloc&) {
    return;  // too large to hold
  }
  session.structure.TellContent(bytes);
}

}  // namespace

std::span<const DatabaseStructure> DatabaseStructures() {
  return kStructures;
}

// The pointer leads into the static table, so it stays valid for the whole run and the caller must
// not free it.
const DatabaseStructure* FindDatabaseStructure(int number) {
  const auto* found =
      std::find_if(std::begin(kStructures), std::end(kStructures),
                   [number](const DatabaseStructure& s) { return s.number == number; });
  return found == std::end(kStructures) ? nullptr : found;
}

void ReportDatabaseFile(Session& session, const std::string& directory, const std::string& dbName,
                        int dbStructure) {
  const DatabaseStructure* structure = FindDatabaseStructure(dbStructure);
  const std::string path = directory + dbName;
  const std::string opened = CompanionBeside(directory, dbName);
  const SectionScope scope(session.structure, SectionRole::Database, path, false, opened);
  ReadCompanion<TFByte>(session, path, opened, [&](TFByte& file) {
    if (structure != nullptr && structure->read != nullptr) {
      structure->read(session, file);
    } else if (session.structure.WantsContent()) {
      TellContent(session, file);
    }
  });
}

}  // namespace quillon
