// SPDX-License-Identifier: MIT
// Endurance: many loads in one session leave no descriptor open and no memory behind, and a huge
// companion file is read only as far as its layout goes. Linux only: descriptors are counted in
// /proc/self/fd and memory as the peak resident size that getrusage gives.
#ifdef __linux__

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "Checks.h"
#include "Child.h"
#include "Sanitized.h"
#include "TempDir.h"
#include "analysis/Session.h"
#include "io/Error.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::TempDir;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

// Under the sanitizers each load takes ten times as long and memory is kept back on purpose
// (freed blocks wait before they are reused), so those builds make a tenth of the loads and do
// not measure memory; their leak check looks for lost memory instead.
using testing::kSanitized;
constexpr int kLoads = kSanitized ? 1000 : 10000;

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

long PeakResidentKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class EnduranceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kExamples / "wristapp", dir / "wristapp");
    fs::copy(kExamples / "task", dir / "task");
    fs::copy_file(kExamples / "labels.cfg", dir / "labels.cfg");
    // A wristapp whose code file is missing: its loads end with an error halfway.
    dir.Write("wristapp/BROKEN.app", "[WristApp]\r\nPAR=WATCH.PAR\r\nCODE=MISSING.COD\r\n");
  }

  // The descriptors of `loads` loads: the examples in turn and the broken wristapp.
  static std::vector<std::string> Descriptors(int loads) {
    const char* const kinds[] = {"wristapp/WATCH.app", "task/TICK.tsk", "wristapp/BROKEN.app"};
    std::vector<std::string> descriptors;
    for (int i = 0; i < loads; ++i) descriptors.emplace_back(kinds[i % 3]);
    return descriptors;
  }

  TempDir dir;
};

TEST_F(EnduranceTest, ManyLoadsInOneSessionKeepNoDescriptorAndNoMemory) {
  Session session;
  session.LoadLabels(dir / "labels.cfg");
  const auto load = [&](const std::string& descriptor) {
    testing::ErrorOf([&] { session.Load(dir / descriptor); });
    // The report is cleared, so what stays is what the loads keep besides it.
    session.report.Clear();
  };
  const std::vector<std::string> descriptors = Descriptors(kLoads);
  const std::size_t descriptorsBefore = OpenDescriptors();
  for (std::size_t i = 0; i < descriptors.size() / 10; ++i) load(descriptors[i]);
  const long warmedUp = PeakResidentKiB();
  for (std::size_t i = descriptors.size() / 10; i < descriptors.size(); ++i) load(descriptors[i]);
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  if (!kSanitized) {
    EXPECT_LT(PeakResidentKiB() - warmedUp, 1024) << "KiB grown";
  }
}

TEST_F(EnduranceTest, QuillonReportWithManyFilesKeepsNoDescriptorAndNoMemory) {
  // With 16 descriptors a load that kept one open would make the later loads fail.
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QUILLON_REPORT_EXE);
    return testing::RunProgram(
        dir / "", arguments,
        [] {
          const rlimit limit{16, 16};
          ::setrlimit(RLIMIT_NOFILE, &limit);
        },
        "/dev/null");
  };
  // The same number of arguments, most of them no descriptor: what the arguments themselves take.
  std::vector<std::string> fewLoads = Descriptors(kLoads / 10);
  fewLoads.resize(kLoads, "not/a/descriptor.txt");
  const ChildResult few = run(fewLoads);
  const ChildResult many = run(Descriptors(kLoads));
  std::string expected;
  for (int i = 2; i < kLoads; i += 3)
    expected += "wristapp/BROKEN.app: wristapp/MISSING.COD: File not found.\n";
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.err, expected);
  // The report goes out as it grows and is not kept.
  if (!kSanitized) {
    EXPECT_LT(many.maxRssKiB - few.maxRssKiB, 1024) << "KiB grown";
  }
}

TEST_F(EnduranceTest, HugeCompanionFilesAreReadOnlyAsFarAsTheirLayoutGoes) {
  const ChildResult clean =
      testing::RunProgram(dir / "", {QUILLON_REPORT_EXE, "wristapp/WATCH.app", "task/TICK.tsk"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  // 100 MiB more of every companion file, as zero bytes after the end of its layout.
  constexpr std::uintmax_t kGrowth = 100u << 20;
  const char* const companions[] = {"wristapp/WATCH.scr", "wristapp/WATCH.PAR",
                                    "wristapp/WATCH.COD", "wristapp/WATCH.DB",
                                    "task/TICK.psc",      "task/TICK.COD"};
  std::string expected = clean.out;
  for (const char* companion : companions) {
    const std::uintmax_t size = fs::file_size(dir / companion);
    fs::resize_file(dir / companion, size + kGrowth);
    const std::string sizeLine = "File size in bytes: " + std::to_string(size) + "\n";
    const std::size_t at = expected.find(sizeLine, expected.find(companion));
    ASSERT_NE(at, std::string::npos) << companion;
    expected.replace(at, sizeLine.size(),
                     "File size in bytes: " + std::to_string(size + kGrowth) + "\n");
  }
  const ChildResult huge =
      testing::RunProgram(dir / "", {QUILLON_REPORT_EXE, "wristapp/WATCH.app", "task/TICK.tsk"});
  EXPECT_EQ(huge.status, 0) << huge.err;
  EXPECT_EQ(huge.out, expected);
  EXPECT_LT(huge.maxRssKiB - clean.maxRssKiB, 8 * 1024) << "KiB more than for the small files";
}

}  // namespace
}  // namespace quillon

#endif  // __linux__
