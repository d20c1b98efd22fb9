// SPDX-License-Identifier: MIT
// The wristapp's database file read under each of the four structures and one number beyond them.
#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/wristapp/WristApp.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("w/A.DB", std::string(fuzz::Text(data, size)));
  Session& session = fuzz::FreshSession();
  for (const int structure : {1, 2, 3, 4, 5}) {
    session.report.Clear();
    const std::string error =
        fuzz::ErrorOf([&] { ReportDatabaseFile(session, "w/", "A.DB", structure); });
    // A header that contradicts itself gives a negative count, which ends the section.
    FUZZ_CHECK(error.empty() || error == "Read past end of file" ||
               error.rfind("Invalid header size ", 0) == 0 ||
               error.rfind("Invalid database size ", 0) == 0);
    // Only the sequential and fixed-sized layouts read beyond the name and size lines.
    if (structure > 2) FUZZ_CHECK(error.empty() && session.report.LineCount() == 2);
  }
  FUZZ_CHECK(files.OpenFiles() == 0);
  // Database bytes never enter the code image.
  FUZZ_CHECK(fuzz::SameBytes(session.image, CodeImage()));
  return 0;
}
