// SPDX-License-Identifier: MIT
// The wristapp's code file, with dumps and listings shown and hidden. The input's first four
// bytes are the state manager and background addresses (low byte first) that the parameter block
// would have set; the rest is the code file.
#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/wristapp/CodeFile.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t addresses[4] = {};
  const std::size_t taken = std::min<std::size_t>(size, 4);
  std::copy(data, data + taken, addresses);
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("w/A.COD", std::string(fuzz::Text(data + taken, size - taken)));
  fuzz::CheckOptionsDecideOnlyLines([&](Session& session) {
    session.StateManagerAddress = addresses[0] | addresses[1] << 8;
    session.BackgroundAddress = addresses[2] | addresses[3] << 8;
    ReportCodeFile(session, "w/", "A.COD");
  });
  FUZZ_CHECK(files.OpenFiles() == 0);
  return 0;
}
