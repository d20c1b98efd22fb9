// SPDX-License-Identifier: MIT
// Two builds compared by structure: the instruction diff, and what the comparison of the example
// wristapp against spoilt copies of it tells.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "analysis/Session.h"
#include "analysis/compare/Compare.h"
#include "analysis/compare/Diff.h"
#include "io/Error.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

// The length of a longest common subsequence, the slow and sure way.
std::size_t CommonLength(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      table[i][j] =
          a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
  return table[0][0];
}

// Checks that `edits` is a script from `a` to `b`: kept elements are equal, and the old and the
// new elements are each visited once in order.
void ExpectScript(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b,
                  const std::vector<Edit>& edits) {
  std::size_t i = 0, j = 0;
  for (const Edit& edit : edits) {
    if (edit.kind != Edit::Kind::Insert) {
      ASSERT_EQ(edit.oldIndex, i);
      ++i;
    }
    if (edit.kind != Edit::Kind::Remove) {
      ASSERT_EQ(edit.newIndex, j);
      ++j;
    }
    if (edit.kind == Edit::Kind::Keep) {
      EXPECT_EQ(a[edit.oldIndex], b[edit.newIndex]);
    }
  }
  EXPECT_EQ(i, a.size());
  EXPECT_EQ(j, b.size());
}

std::size_t Kept(const std::vector<Edit>& edits) {
  return static_cast<std::size_t>(std::count_if(
      edits.begin(), edits.end(), [](const Edit& e) { return e.kind == Edit::Kind::Keep; }));
}

TEST(DiffTest, ShortestScriptsOfSmallSequences) {
  const struct {
    std::vector<std::uint64_t> a, b;
  } cases[] = {
      {{}, {}},
      {{1, 2, 3}, {}},
      {{}, {1, 2}},
      {{1, 2, 3}, {1, 2, 3}},
      {{1, 2, 3}, {1, 9, 2, 3}},
      {{1, 2, 3, 4}, {1, 3, 4}},
      {{1, 2, 3}, {4, 5, 6}},
      {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}},
      {{1, 1, 1, 2}, {2, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    std::uint64_t budget = 1'000'000;
    const std::vector<Edit> edits = DiffSequences(c.a, c.b, budget);
    ExpectScript(c.a, c.b, edits);
    EXPECT_EQ(Kept(edits), CommonLength(c.a, c.b));
  }
  // Random sequences over small alphabets, where many matches compete.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint64_t> a(random() % 40), b(random() % 40);
    const std::uint64_t letters = 1 + random() % 4;
    for (auto& x : a) x = random() % letters;
    for (auto& x : b) x = random() % letters;
    std::uint64_t budget = 1'000'000;
    const std::vector<Edit> edits = DiffSequences(a, b, budget);
    ExpectScript(a, b, edits);
    EXPECT_EQ(Kept(edits), CommonLength(a, b)) << "round " << round;
  }
}

TEST(DiffTest, WorkLimitGivesAScriptStill) {
  std::mt19937 random(11);
  std::vector<std::uint64_t> a(5000), b(5000);
  for (auto& x : a) x = random() % 50;
  for (auto& x : b) x = random() % 50;
  a[0] = b[0] = 99;  // a common start and end are found without search
  a.back() = b.back() = 98;
  std::uint64_t budget = 1000;
  const std::vector<Edit> edits = DiffSequences(a, b, budget);
  ExpectScript(a, b, edits);
  EXPECT_GE(Kept(edits), 2u);
  EXPECT_EQ(budget, 0u);
  // With nothing left, the common start and end are still found.
  const std::vector<Edit> spent = DiffSequences(a, b, budget);
  ExpectScript(a, b, spent);
  EXPECT_GE(Kept(spent), 2u);
}

// The example wristapp as OLD, and NEW a copy of `folder` spoilt by `spoil`.
struct Builds {
  explicit Builds(const std::string& folder,
                  const std::function<void(const TempDir&)>& spoil = nullptr) {
    fs::copy(kExamples / "wristapp", dir.Path("old"));
    fs::copy(kExamples / folder, dir.Path("new"));
    if (spoil) spoil(dir);
  }

  // The differences, as the lines that tell them; `newFailed` tells whether NEW's analysis failed.
  std::vector<std::string> Differences(bool* newFailed = nullptr,
                                       const Options& options = Options()) const {
    BuildRecords records[2];
    for (int i = 0; i < 2; ++i) {
      Session session;
      session.options = options;
      session.LoadLabels((kExamples / "labels.cfg").string());
      session.SetRecordListener(&records[i]);
      try {
        session.Load(dir / (i == 0 ? "old/WATCH.app" : "new/WATCH.app"));
      } catch (const Error&) {
        records[i].failed = true;
      }
    }
    if (newFailed != nullptr) *newFailed = records[1].failed;
    std::vector<std::string> lines;
    CompareBuilds(records[0], records[1],
                  [&lines](const Difference& d) { lines.push_back(d.text); });
    return lines;
  }

  TempDir dir;
};

std::string Word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Replaces the byte at `offset` of the file `name` in `dir`.
void Poke(const TempDir& dir, const std::string& name, std::size_t offset, char value) {
  std::string bytes = TempDir::Read(dir / name);
  bytes[offset] = value;
  dir.Write(name, bytes);
}

TEST(CompareTest, IdenticalBuildsHaveNoDifferences) {
  EXPECT_EQ(Builds("wristapp").Differences(), std::vector<std::string>{});
}

TEST(CompareTest, InsertedNopIsOneInstructionAndItsSizes) {
  // The branches behind the NOP, in the COMMON block and from the states into it, moved with
  // the code and are not told.
  const std::vector<std::string> expected = {
      "WATCH.PAR: HeapRequireCode: 107 (0x006B) \u2192 108 (0x006C)",
      "WATCH.COD: File size in bytes: 159 \u2192 160",
      "WATCH.COD: Allocation size: 159 (0x009F) \u2192 160 (0x00A0)",
      "WATCH.COD: STATE 0 code block address in eeprom: 76 (0x004C) \u2192 77 (0x004D)",
      "WATCH.COD: STATE 1 code block address in eeprom: 121 (0x0079) \u2192 122 (0x007A)",
      "WATCH.COD: COMMON code block size: 68 (0x0044) \u2192 69 (0x0045)",
      "WATCH.COD: COMMON: inserted: 100D \u2192 100D NOP",
      "WATCH.COD: COMMON code block: 1 inserted, 0 removed, 0 changed; size: 68 \u2192 69",
  };
  EXPECT_EQ(Builds("wristapp-nop").Differences(), expected);
}

TEST(CompareTest, BlocksAreComparedAsFarAsTheOptionsShowThem) {
  // Without listings the dumps are compared (STATE 0's jumps into COMMON changed their bytes);
  // without either, only the sizes.
  const Builds builds("wristapp-nop");
  const struct {
    bool dumps;
    std::vector<std::string> blocks;  // the lines about the code blocks
  } cases[] = {
      {true,
       {"WATCH.COD: COMMON code block: bytes differ; size: 68 \u2192 69",
        "WATCH.COD: STATE 0 code block: bytes differ; size: 45 \u2192 45"}},
      {false, {"WATCH.COD: COMMON code block: size: 68 \u2192 69"}},
  };
  for (const auto& c : cases) {
    Options options;
    options.displayDisassembly = false;
    options.displayCodeBlock = c.dumps;
    std::vector<std::string> blocks;
    for (const std::string& line : builds.Differences(nullptr, options))
      if (line.find(" code block: ") != std::string::npos) blocks.push_back(line);
    EXPECT_EQ(blocks, c.blocks) << c.dumps;
  }
}

TEST(CompareTest, ChangedValuesAreToldByName) {
  const struct {
    const char* what;
    std::function<void(const TempDir&)> spoil;
    std::vector<std::string> expected;
  } cases[] = {
      {"a parameter block field",
       [](const TempDir& dir) { Poke(dir, "new/WATCH.PAR", 0x0B, '\x11'); },
       {"WATCH.PAR: HeapRequireASD: 16 (0x0010) \u2192 17 (0x0011)"}},
      {"a database record",
       [](const TempDir& dir) { Poke(dir, "new/WATCH.DB", 0x11, '\x02'); },
       {"WATCH.DB: Record Data 002: 63 0C 00 01 \u2192 63 0C 00 02"}},
      {"an operand",
       // CP A, #64H becomes CP A, #65H: a changed instruction, the block's size the same.
       [](const TempDir& dir) { Poke(dir, "new/WATCH.COD", 0x20, '\x65'); },
       {"WATCH.COD: COMMON: changed: 100D CP A, #64H \u2192 100D CP A, #65H",
        "WATCH.COD: COMMON code block: 0 inserted, 0 removed, 1 changed; size: 68 \u2192 68"}},
      {"a descriptor value and a setting",
       [](const TempDir& dir) {
         std::string app = TempDir::Read(dir / "new/WATCH.app");
         app.replace(app.find("Line1=COUNTER"), 13, "Line1=TIMER");
         dir.Write("new/WATCH.app", app);
         std::string scr = TempDir::Read(dir / "new/WATCH.scr");
         scr.replace(scr.find("\r\nWATCH\r\n"), 9, "\r\nWATCH2\r\n");
         dir.Write("new/WATCH.scr", scr);
       },
       {"WATCH.app: Banner line 1: COUNTER \u2192 TIMER",
        "WATCH.scr: File size in bytes: 372 \u2192 373",
        "WATCH.scr: Folder name: WATCH \u2192 WATCH2"}},
      {"values in UTF-8 and in Latin-1",
       // Each is told as UTF-8: the first as it is, the second read byte by byte.
       [](const TempDir& dir) {
         std::string app = TempDir::Read(dir / "new/WATCH.app");
         app.replace(app.find("Line1=COUNTER"), 13, "Line1=na\xC3\xAFve");
         app.replace(app.find("Line2=START/STOP"), 16, "Line2=\xE9t\xE9");
         dir.Write("new/WATCH.app", app);
       },
       {"WATCH.app: Banner line 1: COUNTER \u2192 na\u00EFve",
        "WATCH.app: Banner line 2: START/STOP \u2192 \u00E9t\u00E9"}},
      {"a state block loaded two bytes further on",
       // Its branches into the COMMON block now reach two bytes further than before; the branches
       // within the block moved with it.
       [](const TempDir& dir) { Poke(dir, "new/WATCH.PAR", 0x16, '\x02'); },
       {"WATCH.PAR: StateManagerAddress: 5120 (0x1400) \u2192 5122 (0x1402)",
        "WATCH.COD: STATE 0: changed: 140E JRL ShowCounter \u2192 1410 JRL 101CH (the target was "
        "101A, now 101C)",
        "WATCH.COD: STATE 0: changed: 141A CARL ClearDigits \u2192 141C CARL 1038H (the target was "
        "1036, now 1038)",
        "WATCH.COD: STATE 0: changed: 141D JRL ShowCounter \u2192 141F JRL 101CH (the target was "
        "101A, now 101C)",
        "WATCH.COD: STATE 0 code block: 0 inserted, 0 removed, 3 changed; size: 45 \u2192 45"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Builds("wristapp", c.spoil).Differences(), c.expected) << c.what;
}

TEST(CompareTest, AddedStateBlock) {
  // NEW has a third state, a copy of STATE 1: one more record and address, the rest moved.
  const Builds builds("wristapp", [](const TempDir& dir) {
    const std::string cod = TempDir::Read(dir / "new/WATCH.COD");
    const std::string state1 = cod.substr(128);
    const std::string grown = cod.substr(0, 5) + Word(4) + cod.substr(7, 2) + Word(10) + Word(78) +
                              Word(123) + Word(123 + static_cast<unsigned>(state1.size())) +
                              cod.substr(15) + state1;
    dir.Write("new/WATCH.COD", grown);
  });
  const std::vector<std::string> expected = {
      "WATCH.COD: File size in bytes: 159 \u2192 192",
      "WATCH.COD: Number of records: 3 (0x0003) \u2192 4 (0x0004)",
      "WATCH.COD: COMMON code block address in eeprom: 8 (0x0008) \u2192 10 (0x000A)",
      "WATCH.COD: STATE 0 code block address in eeprom: 76 (0x004C) \u2192 78 (0x004E)",
      "WATCH.COD: STATE 1 code block address in eeprom: 121 (0x0079) \u2192 123 (0x007B)",
      "WATCH.COD: STATE 2 code block address in eeprom: none \u2192 154 (0x009A)",
      "WATCH.COD: STATE 2 code block size: none \u2192 31 (0x001F)",
      "WATCH.COD: Reserved: none \u2192 0 (0x00)",
      "WATCH.COD: STATE 2 code block: none \u2192 size 31",
  };
  EXPECT_EQ(builds.Differences(), expected);
}

TEST(CompareTest, TruncatedNewKeepsWhatWasCompared) {
  // NEW's parameter block differs, and its code file ends inside the COMMON block: the field
  // change is told, and nothing that NEW did not reach counts as removed.
  const Builds builds("wristapp", [](const TempDir& dir) {
    Poke(dir, "new/WATCH.PAR", 0x01, '\x02');
    dir.Write("new/WATCH.COD", TempDir::Read(dir / "new/WATCH.COD").substr(0, 40));
  });
  bool newFailed = false;
  const std::vector<std::string> expected = {
      "WATCH.PAR: NbResTOD: 1 (0x01) \u2192 2 (0x02)",
      "WATCH.COD: File size in bytes: 159 \u2192 40",
  };
  EXPECT_EQ(builds.Differences(&newFailed), expected);
  EXPECT_TRUE(newFailed);
}

}  // namespace
}  // namespace quillon
