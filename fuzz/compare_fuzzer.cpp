// SPDX-License-Identifier: MIT
// Two builds of a wristapp compared: the build in w/ and a second one in n/ that has the same
// files but its own code file. The input's first byte chooses the options as for the analysis
// target (bit 0 the dumps, bit 1 the listings, the bits above a database structure); the rest is
// cut at each separator into the files below, in this order. Whatever the files, the records'
// texts are the report's lines, a build compared with itself shows no difference, whatever the
// display options of either side, and two builds compare without failing.
#include <memory>
#include <span>

#include "Fuzz.h"
#include "analysis/Session.h"
#include "analysis/wristapp/Database.h"
#include "compare/Compare.h"
#include "compare/DifferenceFormat.h"

using namespace quillon;

namespace {

constexpr const char* kFiles[] = {
    "labels.cfg",  "w/WATCH.app", "w/WATCH.scr", "w/WATCH.PAR",
    "w/WATCH.COD", "w/WATCH.DB",  "n/WATCH.COD",
};

// Gathers the records of `session`'s analyses by structure and keeps their texts.
class Recorder final : public RecordListener {
 public:
  explicit Recorder(Session& session) : build(session) { session.SetRecordListener(this); }

  void OnSectionStart(const Section& section) override { build.OnSectionStart(section); }
  void OnSectionEnd(const Section& section) override { build.OnSectionEnd(section); }
  void OnBlockStart(const Block& block) override { build.OnBlockStart(block); }
  void OnBlockEnd(const Block& block) override { build.OnBlockEnd(block); }
  void OnRecord(const Record& record) override {
    texts.emplace_back(record.text);
    build.OnRecord(record);
  }
  bool WantsContent() const override { return build.WantsContent(); }
  void OnContent(const Section& section, std::span<const std::uint8_t> bytes) override {
    build.OnContent(section, bytes);
  }

  BuildRecords build;
  std::vector<std::string> texts;
};

// Analyses `descriptor` in a fresh session with `options` and the labels of labels.cfg.
std::unique_ptr<Recorder> Run(int index, const Options& options, const char* descriptor) {
  Session& session = fuzz::FreshSession(index);
  session.options = ComparedOptions(options);
  session.labels.Clear();
  fuzz::ErrorOf([&] { session.LoadLabels("labels.cfg"); });
  auto recorder = std::make_unique<Recorder>(session);
  recorder->build.failed = !fuzz::ErrorOf([&] { session.Load(descriptor); }).empty();
  session.SetRecordListener(nullptr);
  FUZZ_CHECK(recorder->texts == testing::Lines(session.report));
  FUZZ_CHECK(fuzz::Files().OpenFiles() == 0);
  return recorder;
}

std::size_t Count(const BuildRecords& before, const BuildRecords& after) {
  std::size_t count = 0;
  CompareBuilds(before, after, [&count](const Difference& d) {
    FUZZ_CHECK(!DifferenceText(d).empty());
    ++count;
  });
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::vector<std::string> parts =
      fuzz::SplitInput(fuzz::Text(data + 1, size - 1), std::size(kFiles));
  testing::MemoryFiles& files = fuzz::Files();
  files.AddDirectory("w/");
  files.AddDirectory("n/");
  for (std::size_t i = 0; i < std::size(kFiles); ++i) files.Add(kFiles[i], parts[i]);
  // The second build shares all but its code file with the first.
  for (std::size_t i = 1; i < std::size(kFiles) - 1; ++i) {
    if (std::string_view(kFiles[i]) != "w/WATCH.COD")
      files.Add("n/" + std::string(kFiles[i]).substr(2), parts[i]);
  }

  Options options;
  options.displayCodeBlock = (choice & 1) != 0;
  options.displayDisassembly = (choice & 2) != 0;
  const std::span<const DatabaseStructure> structures = DatabaseStructures();
  const std::size_t pick = (choice >> 2) % (structures.size() + 1);
  options.dbStructure = pick < structures.size() ? structures[pick].number : 0;

  Options hidden = options;
  hidden.displayCodeBlock = !options.displayCodeBlock;
  hidden.displayDisassembly = !options.displayDisassembly;
  const std::unique_ptr<Recorder> first = Run(0, options, "w/WATCH.app");
  const std::unique_ptr<Recorder> again = Run(1, hidden, "w/WATCH.app");
  FUZZ_CHECK(Count(first->build, again->build) == 0);
  const std::unique_ptr<Recorder> second = Run(1, options, "n/WATCH.app");
  const std::size_t differences = Count(first->build, second->build);
  // Builds whose reports are the same line for line have no difference.
  if (first->texts == second->texts && !first->build.failed && !second->build.failed)
    FUZZ_CHECK(differences == 0);
  return 0;
}
