// SPDX-License-Identifier: MIT
// The wristapp's database file read under each database structure and one number beyond them.
#include <vector>

#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/wristapp/Database.h"
#include "analysis/wristapp/WristApp.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("w/A.DB", std::string(fuzz::Text(data, size)));
  Session& session = fuzz::FreshSession();
  std::vector<int> numbers;
  for (const DatabaseStructure& structure : DatabaseStructures())
    numbers.push_back(structure.number);
  numbers.push_back(numbers.back() + 1);
  for (const int number : numbers) {
    session.report.Clear();
    const std::string error =
        fuzz::ErrorOf([&] { ReportDatabaseFile(session, "w/", "A.DB", number); });
    // A header that contradicts itself gives a negative count, which ends the section.
    FUZZ_CHECK(error.empty() || error == "Read past end of file" ||
               error.rfind("Invalid header size ", 0) == 0 ||
               error.rfind("Invalid database size ", 0) == 0);
    // Only a structure with a layout reads beyond the name and size lines.
    const DatabaseStructure* structure = FindDatabaseStructure(number);
    if (structure == nullptr || structure->read == nullptr)
      FUZZ_CHECK(error.empty() && session.report.LineCount() == 2);
  }
  FUZZ_CHECK(files.OpenFiles() == 0);
  // Database bytes never enter the code image.
  FUZZ_CHECK(fuzz::SameBytes(session.image, CodeImage()));
  return 0;
}
