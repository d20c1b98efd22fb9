// SPDX-License-Identifier: MIT
// The periodic task's code file, with dumps and listings shown and hidden.
#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/task/TaskCodeFile.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("t/T.COD", std::string(fuzz::Text(data, size)));
  fuzz::CheckOptionsDecideOnlyLines(
      [&](Session& session) { ReportTaskCodeFile(session, "t/", "T.COD"); });
  FUZZ_CHECK(files.OpenFiles() == 0);
  return 0;
}
