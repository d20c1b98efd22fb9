// SPDX-License-Identifier: MIT
// Whole analyses as the window runs them: labels, a wristapp and a periodic task loaded one after
// the other into one session, then the wristapp again over what the first loads left. The input's
// first byte chooses the options (bit 0 the dumps, bit 1 the listings, the bits above them a
// database structure of the table or, one past its last, a number of none); the rest is cut at
// each separator into the files below, in this order.
#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/wristapp/Database.h"

using namespace quillon;

namespace {

constexpr const char* kFiles[] = {
    "labels.cfg", "w/WATCH.app", "w/WATCH.scr", "w/WATCH.PAR", "w/WATCH.COD",
    "w/WATCH.DB", "t/TICK.tsk",  "t/TICK.psc",  "t/TICK.COD",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::vector<std::string> parts =
      fuzz::SplitInput(fuzz::Text(data + 1, size - 1), std::size(kFiles));
  testing::MemoryFiles& files = fuzz::Files();
  files.AddDirectory("w/");
  files.AddDirectory("t/");
  for (std::size_t i = 0; i < std::size(kFiles); ++i) files.Add(kFiles[i], parts[i]);

  Session& session = fuzz::FreshSession();
  session.labels.Clear();
  session.options.displayCodeBlock = (options & 1) != 0;
  session.options.displayDisassembly = (options & 2) != 0;
  const std::span<const DatabaseStructure> structures = DatabaseStructures();
  const std::size_t pick = (options >> 2) % (structures.size() + 1);
  session.options.dbStructure = pick < structures.size() ? structures[pick].number : 0;
  fuzz::ErrorOf([&] { session.LoadLabels("labels.cfg"); });
  for (const char* descriptor : {"w/WATCH.app", "t/TICK.tsk", "w/WATCH.app"}) {
    const std::size_t before = session.report.LineCount();
    fuzz::ErrorOf([&] { FUZZ_CHECK(session.Load(descriptor)); });
    // Every analysis appends at least its title lines, and they stay whatever ends it.
    FUZZ_CHECK(session.report.LineCount() >= before + 4);
    FUZZ_CHECK(files.OpenFiles() == 0);
  }
  return 0;
}
