// SPDX-License-Identifier: MIT
// The wristapp's parameter block: 28 bytes of fields, two of which are the code's load addresses.
#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/wristapp/WristApp.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kBlockSize = 28;
  constexpr std::int32_t kEarlier = 0x10000;  // no address read from a file can be this
  testing::MemoryFiles& files = fuzz::Files();
  files.Add("w/A.PAR", std::string(fuzz::Text(data, size)));
  Session& session = fuzz::FreshSession();
  session.StateManagerAddress = kEarlier;
  session.BackgroundAddress = kEarlier;
  const std::string error = fuzz::ErrorOf([&] { ReportParameterBlock(session, "w/", "A.PAR"); });
  FUZZ_CHECK(files.OpenFiles() == 0);

  // A whole block gives its 22 lines and an empty one; a short one ends at the field that does
  // not fit, keeping the addresses it did not reach.
  FUZZ_CHECK(error == (size >= kBlockSize ? "" : "Read past end of file"));
  FUZZ_CHECK(size < kBlockSize ? session.report.LineCount() < 22
                               : session.report.LineCount() == 23);
  const auto word = [&](std::size_t at) { return data[at] | data[at + 1] << 8; };
  FUZZ_CHECK(session.StateManagerAddress == (size >= 24 ? word(22) : kEarlier));
  FUZZ_CHECK(session.BackgroundAddress == (size >= 26 ? word(24) : kEarlier));
  return 0;
}
