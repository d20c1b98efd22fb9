// SPDX-License-Identifier: MIT
// Two builds compared by structure: the instruction diff, and what the comparison of the example
// wristapp against spoilt copies of it tells.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Checks.h"
#include "FileBytes.h"
#include "MemoryFiles.h"
#include "TempDir.h"
#include "analysis/Session.h"
#include "compare/Compare.h"
#include "compare/Diff.h"
#include "compare/DifferenceFormat.h"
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

// Checks that `edits` is a script from `a` to `b`: kept elements are equal, the old and the new
// elements are each visited once in order, and no run could go on in the next one.
void ExpectScript(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b,
                  const std::vector<Edit>& edits) {
  std::size_t i = 0, j = 0;
  for (std::size_t e = 0; e < edits.size(); ++e) {
    const Edit& edit = edits[e];
    ASSERT_GT(edit.count, 0u);
    ASSERT_EQ(edit.oldIndex, i);
    ASSERT_EQ(edit.newIndex, j);
    if (e > 0) {
      EXPECT_NE(edits[e - 1].kind, edit.kind) << e;
    }
    for (std::size_t k = 0; edit.kind == Edit::Kind::Keep && k < edit.count; ++k) {
      EXPECT_EQ(a[i + k], b[j + k]);
    }
    if (edit.kind != Edit::Kind::Insert) i += edit.count;
    if (edit.kind != Edit::Kind::Remove) j += edit.count;
  }
  EXPECT_EQ(i, a.size());
  EXPECT_EQ(j, b.size());
}

std::size_t Kept(const std::vector<Edit>& edits) {
  std::size_t kept = 0;
  for (const Edit& edit : edits)
    if (edit.kind == Edit::Kind::Keep) kept += edit.count;
  return kept;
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

TEST(DiffTest, TheWorkBudgetStopsTheSearch) {
  // A shortest script from {1, 2, 3, 9, 4, 5} to {2, 3, 7, 4, 5, 8} keeps 2 3 and 4 5 and takes 33
  // steps. With fewer, a part whose search runs out is all removed, then all inserted.
  const std::vector<std::uint64_t> a = {1, 2, 3, 9, 4, 5}, b = {2, 3, 7, 4, 5, 8};
  using K = Edit::Kind;
  const std::vector<Edit> replaced = {{K::Remove, 0, 0, 6}, {K::Insert, 6, 0, 6}};
  const std::vector<Edit> shortest = {{K::Remove, 0, 0, 1}, {K::Keep, 1, 0, 2},
                                      {K::Remove, 3, 2, 1}, {K::Insert, 4, 2, 1},
                                      {K::Keep, 4, 3, 2},   {K::Insert, 6, 5, 1}};
  const struct {
    std::uint64_t budget;
    std::vector<Edit> edits;
    std::uint64_t left;
  } cases[] = {
      {0, replaced, 0},  // out in the first step forward
      {1, replaced, 0},  // out in the first step backward
      // The middle of the whole found, both halves given up.
      {14,
       {{K::Remove, 0, 0, 4}, {K::Insert, 4, 0, 2}, {K::Remove, 4, 2, 2}, {K::Insert, 6, 2, 4}},
       0},
      // Only the second half given up.
      {32,
       {{K::Remove, 0, 0, 1}, {K::Keep, 1, 0, 2}, {K::Remove, 3, 2, 3}, {K::Insert, 6, 2, 4}},
       0},
      {33, shortest, 0},
      {1000, shortest, 967},
  };
  for (const auto& c : cases) {
    std::uint64_t budget = c.budget;
    EXPECT_EQ(DiffSequences(a, b, budget), c.edits) << c.budget;
    EXPECT_EQ(budget, c.left) << c.budget;
  }
}

const std::string kLabels = testing::TextOf(kExamples / "labels.cfg");

// Two builds compared as quillon-report --compare does, each in a fresh session.
struct Comparison {
  Options options;
  std::string oldLabels = kLabels, newLabels = kLabels;
  std::uint64_t blockWork = kBlockDiffWork;
  const FileSystem* files = &NativeFileSystem();
  bool oldFailed = false, newFailed = false;

  std::vector<Difference> Run(const std::string& oldApp, const std::string& newApp) {
    Session sessions[2] = {Session(*files), Session(*files)};
    std::vector<std::unique_ptr<BuildRecords>> records;
    for (int i = 0; i < 2; ++i) {
      sessions[i].options = ComparedOptions(options);
      sessions[i].LoadLabels(i == 0 ? oldLabels : newLabels);
      records.push_back(std::make_unique<BuildRecords>(sessions[i]));
      sessions[i].SetRecordListener(records.back().get());
      try {
        sessions[i].Load(i == 0 ? oldApp : newApp);
      } catch (const Error&) {
        records[i]->failed = true;
      }
    }
    oldFailed = records[0]->failed;
    newFailed = records[1]->failed;
    std::vector<Difference> differences;
    CompareBuilds(
        *records[0], *records[1], [&](const Difference& d) { differences.push_back(d); },
        blockWork);
    return differences;
  }
};

std::vector<std::string> Texts(const std::vector<Difference>& differences) {
  std::vector<std::string> texts;
  for (const Difference& d : differences) texts.push_back(DifferenceText(d));
  return texts;
}

// The texts of the differences about `block`, that block's own line left out.
std::vector<std::string> InstructionTexts(const std::vector<Difference>& differences,
                                          const std::string& block) {
  std::vector<std::string> texts;
  for (const Difference& d : differences)
    if (d.item == Difference::Item::Instruction && d.block == block)
      texts.push_back(DifferenceText(d));
  return texts;
}

// The example wristapp as OLD, and NEW a copy of `folder` spoilt by `spoil`.
struct Builds {
  explicit Builds(const std::string& folder,
                  const std::function<void(const TempDir&)>& spoil = nullptr) {
    fs::copy(kExamples / "wristapp", dir.Path("old"));
    fs::copy(kExamples / folder, dir.Path("new"));
    if (spoil) spoil(dir);
  }

  std::vector<Difference> Compare(Comparison& comparison) const {
    return comparison.Run(dir / "old/WATCH.app", dir / "new/WATCH.app");
  }
  // The differences, as the lines that tell them; `newFailed` tells whether NEW's analysis failed.
  std::vector<std::string> Differences(bool* newFailed = nullptr) const {
    Comparison comparison;
    const std::vector<Difference> differences = Compare(comparison);
    if (newFailed != nullptr) *newFailed = comparison.newFailed;
    return Texts(differences);
  }

  TempDir dir;
};

std::string Word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Replaces the bytes at `offset` of the file `name` in `dir`.
void Poke(const TempDir& dir, const std::string& name, std::size_t offset, std::string bytes) {
  std::string file = TempDir::Read(dir / name);
  file.replace(offset, bytes.size(), bytes);
  dir.Write(name, file);
}
void Poke(const TempDir& dir, const std::string& name, std::size_t offset, char value) {
  Poke(dir, name, offset, std::string(1, value));
}

// Writes the wristapp `name`.app with a parameter block and a code file of `common` loaded at
// 0x0000 and `states` at 0xF000, and no other companion.
void WriteWristApp(const TempDir& dir, const std::string& name, const std::string& common,
                   const std::vector<std::string>& states) {
  dir.Write(name + ".app", "[WristApp]\nPAR=" + name + ".PAR\nCODE=" + name + ".COD\n");
  dir.Write(name + ".PAR", std::string(22, '\0') + Word(0xF000) + Word(0) + Word(0));
  const auto records = static_cast<unsigned>(1 + states.size());
  std::string code = Word(0) + Word(0) + '\x02' + Word(records);
  for (unsigned i = 0; i < records; ++i) code += Word(0);
  for (const std::string& block : std::vector<std::string>{common})
    code += Word(static_cast<unsigned>(block.size() + 3)) + '\0' + block;
  for (const std::string& block : states)
    code += Word(static_cast<unsigned>(block.size() + 3)) + '\0' + block;
  dir.Write(name + ".COD", code);
}

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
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

TEST(CompareTest, DisplayOptionsDoNotChangeWhatIsCompared) {
  // A byte of the code file's specific header and an operand changed in place: the block's size
  // stays. Listings and dumps are compared whether or not the options show them.
  const Builds builds("wristapp", [](const TempDir& dir) {
    Poke(dir, "new/WATCH.COD", 0x07, '\x03');
    Poke(dir, "new/WATCH.COD", 0x20, '\x65');
  });
  const std::vector<std::string> expected = {
      "WATCH.COD: Specific Header block: 02 00 \u2192 03 00",
      "WATCH.COD: COMMON: changed: 100D CP A, #64H \u2192 100D CP A, #65H",
      "WATCH.COD: COMMON code block: 0 inserted, 0 removed, 1 changed; size: 68 \u2192 68"};
  for (const bool dumps : {false, true}) {
    for (const bool listings : {false, true}) {
      Comparison comparison;
      comparison.options.displayCodeBlock = dumps;
      comparison.options.displayDisassembly = listings;
      EXPECT_EQ(Texts(builds.Compare(comparison)), expected) << dumps << listings;
    }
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
      {"the database header",
       [](const TempDir& dir) { Poke(dir, "new/WATCH.DB", 0x08, '\x02'); },
       {"WATCH.DB: Specific Header block: 01 00 \u2192 02 00"}},
      {"an operand",
       // CP A, #64H becomes CP A, #65H: a changed instruction, the block's size the same.
       [](const TempDir& dir) { Poke(dir, "new/WATCH.COD", 0x20, '\x65'); },
       {"WATCH.COD: COMMON: changed: 100D CP A, #64H \u2192 100D CP A, #65H",
        "WATCH.COD: COMMON code block: 0 inserted, 0 removed, 1 changed; size: 68 \u2192 68"}},
      {"two undefined opcodes, listed alike",
       // Both list as BAD: their bytes tell them apart.
       [](const TempDir& dir) {
         Poke(dir, "old/WATCH.COD", 0x1F, "\xCE\x67");
         Poke(dir, "new/WATCH.COD", 0x1F, "\xCE\x6E");
       },
       {"WATCH.COD: COMMON: changed: 100D BAD (CE 67) \u2192 100D BAD (CE 6E)",
        "WATCH.COD: COMMON code block: 0 inserted, 0 removed, 1 changed; size: 68 \u2192 68"}},
      {"an operand after an address",
       // LD [AppFlags], A becomes LD [AppFlags], B in STATE 0.
       [](const TempDir& dir) { Poke(dir, "new/WATCH.COD", 0x61, '\xD5'); },
       {"WATCH.COD: STATE 00: changed: 140A LD [AppFlags], A \u2192 140A LD [AppFlags], B",
        "WATCH.COD: STATE 00 code block: 0 inserted, 0 removed, 1 changed; size: 45 \u2192 45"}},
      {"a labelled instruction",
       [](const TempDir& dir) { Poke(dir, "new/WATCH.COD", 0x4A, '\x0B'); },
       {"WATCH.COD: COMMON: changed: ClearDigits:1036 LDw HL, #0220H \u2192 ClearDigits:1036 LDw "
        "HL, #0B20H",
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
        "WATCH.COD: STATE 00: changed: 140E JRL ShowCounter \u2192 1410 JRL 101CH (the target was "
        "101A, now 101C)",
        "WATCH.COD: STATE 00: changed: 141A CARL ClearDigits \u2192 141C CARL 1038H (the target "
        "was "
        "1036, now 1038)",
        "WATCH.COD: STATE 00: changed: 141D JRL ShowCounter \u2192 141F JRL 101CH (the target was "
        "101A, now 101C)",
        "WATCH.COD: STATE 00 code block: 0 inserted, 0 removed, 3 changed; size: 45 \u2192 45"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Builds("wristapp", c.spoil).Differences(), c.expected) << c.what;
}

TEST(CompareTest, AnAddressLeftNamingCodeThatMovedIsTold) {
  // OLD's first instruction reads the code at ShowCounter (101A); NEW has one NOP more before it,
  // so that ShowCounter's code is at 101B. Reassembled, NEW names 101B and only the NOP differs;
  // left as it was, it still names 101A.
  const std::vector<std::string> nop = Builds("wristapp-nop").Differences();
  const struct {
    char address;
    std::vector<std::string> told;  // besides the NOP's differences
  } cases[] = {
      {'\x1B', {}},
      {'\x1A',
       {"WATCH.COD: COMMON: changed: Background:1000 LD A, [ShowCounter] \u2192 Background:1000 "
        "LD A, [ShowCounter] (it still names ShowCounter at 101A, whose code is now at 101B)"}},
  };
  for (const auto& c : cases) {
    const Builds builds("wristapp-nop", [&c](const TempDir& dir) {
      Poke(dir, "old/WATCH.COD", 0x14, "\x1A\x10");
      Poke(dir, "new/WATCH.COD", 0x14, std::string{c.address, '\x10'});
    });
    std::vector<std::string> expected = nop;
    // Told before the NOP, and counted in the block's line.
    expected.insert(expected.end() - 2, c.told.begin(), c.told.end());
    if (!c.told.empty())
      expected.back() =
          "WATCH.COD: COMMON code block: 1 inserted, 0 removed, 1 changed; size: 68 \u2192 69";
    EXPECT_EQ(builds.Differences(), expected) << int{c.address};
  }
}

// The STATE blocks overlay each other at 1400H: an address one state names past its own end is
// not the code another state has there. STATE 00 is 60 INC A and RET (1400H-143CH); STATE 01 reads
// and writes its scratch byte 1430H past its own end (1400H-1409H); NEW only inserts a NOP at the
// start of STATE 00. From COMMON an address in the STATE area is whichever state is loaded: told
// once, naming each state whose code there moved (STATE 02 is STATE 00 as it was).
TEST(CompareTest, StatesOverlayEachOther) {
  const std::string state0 = std::string(60, '\x80') + "\xF8";
  const std::string state1("\xCE\xD0\x30\x14\x80\xCE\xD4\x30\x14\xF8", 10);
  const struct {
    std::string common;
    std::vector<std::string> oldStates, newStates;
    std::vector<std::string> told;
  } cases[] = {
      {"\xF8", {state0, state1}, {"\xFF" + state0, state1}, {}},
      {std::string("\xCE\xD0\x30\x14\xF8", 5),
       {state0, state1, state0},
       {"\xFF" + state0, state1, state0},
       {"WATCH.COD: COMMON: changed: 0200 LD A, [1430H] \u2192 0200 LD A, [1430H] (it still names "
        "1430, whose code is now at 1431 in STATE 00)"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const std::string side : {"old", "new"}) {
      fs::create_directories(dir.Path(side));
      dir.Write(side + "/WATCH.app", "[WristApp]\nPAR=WATCH.PAR\nCODE=WATCH.COD\n");
      dir.Write(side + "/WATCH.PAR", testing::ParameterBlock(0x1400, 0x0200));
      dir.Write(side + "/WATCH.COD",
                testing::WristAppCode(c.common, side == "old" ? c.oldStates : c.newStates));
    }
    Comparison comparison;
    const std::vector<Difference> differences =
        comparison.Run(dir / "old/WATCH.app", dir / "new/WATCH.app");
    EXPECT_EQ(
        InstructionTexts(differences, "STATE 00"),
        std::vector<std::string>{"WATCH.COD: STATE 00: inserted: 1400 \u2192 StateEntry:1400 NOP"});
    for (const Difference& d : differences) {
      EXPECT_NE(d.block, "STATE 01") << DifferenceText(d);
      EXPECT_NE(d.block, "STATE 02") << DifferenceText(d);
    }
    EXPECT_EQ(InstructionTexts(differences, "COMMON"), c.told);
  }
}

TEST(CompareTest, ARunOfMoreRemovalsThanInsertions) {
  // In STATE 1, OR A, #01H and LD [AppFlags], A (1408 to 140D) become one NOP: one change and one
  // removal, told where NEW's code goes on; the rest of the block moved up.
  const Builds builds("wristapp", [](const TempDir& dir) {
    std::string cod = TempDir::Read(dir / "new/WATCH.COD");
    cod.replace(0x8B, 6, "\xFF");
    cod[0x80] = static_cast<char>(cod[0x80] - 5);  // the block's size
    cod[0x86] = static_cast<char>(cod[0x86] - 5);  // its first branch, over the code that went
    dir.Write("new/WATCH.COD", cod);
  });
  Comparison comparison;
  const std::vector<Difference> differences = builds.Compare(comparison);
  const std::vector<std::string> expected = {
      "WATCH.COD: STATE 01: changed: 1408 OR A, #01H \u2192 1408 NOP",
      "WATCH.COD: STATE 01: removed: 140A LD [AppFlags], A \u2192 1409",
  };
  EXPECT_EQ(InstructionTexts(differences, "STATE 01"), expected);
}

TEST(CompareTest, EachBlockHasAWorkBudgetOfItsOwn) {
  // An unrelated COMMON block spends far more than a shortest script would have cost everywhere
  // else; STATE 0 still gets the shortest script for a NOP inserted and an instruction removed.
  TempDir dir;
  std::string state;
  for (char value = 0; value < 20; ++value) state += std::string{'\xB0', value};  // LD A, #nnH
  std::string edited = state;
  edited.erase(2 * 16, 2);
  edited.insert(2 * 2, "\xFF");
  WriteWristApp(dir, "OLD", RandomBytes(60000, 1), {state});
  WriteWristApp(dir, "NEW", RandomBytes(60000, 2), {edited});
  Comparison comparison;
  const std::vector<Difference> differences = comparison.Run(dir / "OLD.app", dir / "NEW.app");
  std::vector<std::string> states;
  for (const Difference& d : differences)
    if (d.block == "STATE 00" && d.item != Difference::Item::Field)
      states.push_back(DifferenceText(d).substr(DifferenceText(d).find(": ") + 2));
  EXPECT_EQ(states, (std::vector<std::string>{
                        "STATE 00: inserted: F004 \u2192 F004 NOP",
                        "STATE 00: removed: F020 LD A, #10H \u2192 F021",
                        "STATE 00 code block: 1 inserted, 1 removed, 0 changed; size: 43 \u2192 42",
                    }));
}

TEST(CompareTest, ASpentBudgetNeverTellsTheSameInstructionAsChanged) {
  // STATE 0 with two operands changed, 1402 and 1424, and no work for the diff: the instructions
  // between them are paired in order, and only those that differ are told.
  const Builds builds("wristapp", [](const TempDir& dir) {
    Poke(dir, "new/WATCH.COD", 0x57, '\x02');
    Poke(dir, "new/WATCH.COD", 0x7B, '\x07');
  });
  Comparison comparison;
  comparison.blockWork = 0;
  const std::vector<std::string> expected = {
      "WATCH.COD: STATE 00: changed: StateEntry:1400 CP A, #01H \u2192 StateEntry:1400 CP A, #02H",
      "WATCH.COD: STATE 00: changed: 1424 LD A, #01H \u2192 1424 LD A, #07H",
      "WATCH.COD: STATE 00 code block: 0 inserted, 0 removed, 2 changed; size: 45 \u2192 45"};
  EXPECT_EQ(Texts(builds.Compare(comparison)), expected);
}

TEST(CompareTest, ALongRecordTellsTheBytesThatChanged) {
  // One record of 21 bytes: bytes 3 and 17 to 18 differ; then NEW's record grows by two bytes.
  const auto database = [](const std::string& record) {
    return Word(32) + Word(static_cast<unsigned>(8 + record.size())) + '\x03' + Word(1) +
           static_cast<char>(record.size()) + record;
  };
  std::string record(21, '\x05');
  std::string changed = record;
  changed[3] = '\x06';
  changed[17] = '\x07';
  changed[18] = '\x08';
  const struct {
    std::string record;
    std::vector<std::string> expected;
  } cases[] = {
      {changed,
       {"WATCH.DB: Record Data 001 byte 0x03: 05 \u2192 06",
        "WATCH.DB: Record Data 001 bytes 0x11-0x12: 05 05 \u2192 07 08"}},
      {record + "\x09\x0A", {"WATCH.DB: Record Data 001 bytes 0x15-0x16: none \u2192 09 0A"}},
  };
  for (const auto& c : cases) {
    const Builds builds("wristapp", [&](const TempDir& dir) {
      dir.Write("old/WATCH.DB", database(record));
      dir.Write("new/WATCH.DB", database(c.record));
    });
    std::vector<std::string> records;
    for (const std::string& line : builds.Differences())
      if (line.starts_with("WATCH.DB: Record Data")) records.push_back(line);
    EXPECT_EQ(records, c.expected);
  }
}

TEST(CompareTest, BlocksOnlyOneSideHas) {
  // NEW has a third state, a copy of STATE 01: one more record and address, the rest moved; and
  // the other way round, the same told as removed.
  const auto grow = [](const TempDir& dir, const std::string& name) {
    const std::string cod = TempDir::Read(dir / name);
    const std::string state1 = cod.substr(128);
    const std::string grown = cod.substr(0, 5) + Word(4) + cod.substr(7, 2) + Word(10) + Word(78) +
                              Word(123) + Word(123 + static_cast<unsigned>(state1.size())) +
                              cod.substr(15) + state1;
    dir.Write(name, grown);
  };
  const std::vector<std::string> added = {
      "WATCH.COD: File size in bytes: 159 \u2192 192",
      "WATCH.COD: Number of records: 3 (0x0003) \u2192 4 (0x0004)",
      "WATCH.COD: COMMON code block address in eeprom: 8 (0x0008) \u2192 10 (0x000A)",
      "WATCH.COD: STATE 0 code block address in eeprom: 76 (0x004C) \u2192 78 (0x004E)",
      "WATCH.COD: STATE 1 code block address in eeprom: 121 (0x0079) \u2192 123 (0x007B)",
      "WATCH.COD: STATE 2 code block address in eeprom: none \u2192 154 (0x009A)",
      "WATCH.COD: STATE 2 code block size: none \u2192 31 (0x001F)",
      "WATCH.COD: Reserved: none \u2192 0 (0x00)",
      "WATCH.COD: STATE 02 code block: none \u2192 size 31",
  };
  EXPECT_EQ(
      Builds("wristapp", [&](const TempDir& dir) { grow(dir, "new/WATCH.COD"); }).Differences(),
      added);
  const std::vector<std::string> removed = {
      "WATCH.COD: File size in bytes: 192 \u2192 159",
      "WATCH.COD: Number of records: 4 (0x0004) \u2192 3 (0x0003)",
      "WATCH.COD: COMMON code block address in eeprom: 10 (0x000A) \u2192 8 (0x0008)",
      "WATCH.COD: STATE 0 code block address in eeprom: 78 (0x004E) \u2192 76 (0x004C)",
      "WATCH.COD: STATE 1 code block address in eeprom: 123 (0x007B) \u2192 121 (0x0079)",
      "WATCH.COD: STATE 2 code block address in eeprom: 154 (0x009A) \u2192 none",
      "WATCH.COD: STATE 2 code block size: 31 (0x001F) \u2192 none",
      "WATCH.COD: Reserved: 0 (0x00) \u2192 none",
      "WATCH.COD: STATE 02 code block: size 31 \u2192 none",
  };
  EXPECT_EQ(
      Builds("wristapp", [&](const TempDir& dir) { grow(dir, "old/WATCH.COD"); }).Differences(),
      removed);
}

TEST(CompareTest, ABuildCutShortKeepsWhatWasCompared) {
  // One build's parameter block differs, and its code file ends inside the COMMON block: the
  // field change is told, and nothing that the cut build did not reach counts as inserted or
  // removed.
  for (const bool oldCut : {false, true}) {
    const std::string cut = oldCut ? "old/" : "new/";
    const Builds builds("wristapp", [&](const TempDir& dir) {
      Poke(dir, cut + "WATCH.PAR", 0x01, '\x02');
      dir.Write(cut + "WATCH.COD", TempDir::Read(dir / (cut + "WATCH.COD")).substr(0, 40));
    });
    Comparison comparison;
    const std::vector<std::string> expected =
        oldCut ? std::vector<std::string>{"WATCH.PAR: NbResTOD: 2 (0x02) \u2192 1 (0x01)",
                                          "WATCH.COD: File size in bytes: 40 \u2192 159"}
               : std::vector<std::string>{"WATCH.PAR: NbResTOD: 1 (0x01) \u2192 2 (0x02)",
                                          "WATCH.COD: File size in bytes: 159 \u2192 40"};
    EXPECT_EQ(Texts(builds.Compare(comparison)), expected) << oldCut;
    EXPECT_EQ(comparison.oldFailed, oldCut);
    EXPECT_EQ(comparison.newFailed, !oldCut);
  }
}

TEST(CompareTest, SectionsOnlyNewHas) {
  // OLD names no database: NEW's is one line, whatever it holds.
  const Builds builds("wristapp", [](const TempDir& dir) {
    std::string app = TempDir::Read(dir / "old/WATCH.app");
    app.replace(app.find("DB=WATCH.DB"), 11, "DB=");
    dir.Write("old/WATCH.app", app);
  });
  const std::vector<std::string> expected = {
      "WATCH.app: Database file:  \u2192 WATCH.DB",
      "WATCH.DB: file: none \u2192 WATCH.DB",
  };
  EXPECT_EQ(builds.Differences(), expected);
}

TEST(CompareTest, AWristappAgainstAPeriodicTaskPairsFilesByRole) {
  // Only the descriptors share a role: each other file is one line.
  Comparison comparison;
  const std::vector<Difference> differences =
      comparison.Run(testing::TextOf(kExamples / "wristapp/WATCH.app"),
                     testing::TextOf(kExamples / "task/TICK.tsk"));
  std::vector<std::string> files;
  for (const Difference& d : differences)
    if (d.item == Difference::Item::Section) files.push_back(DifferenceText(d));
  EXPECT_EQ(files, (std::vector<std::string>{
                       "TICK.tsk: file: WATCH.app \u2192 TICK.tsk",
                       "WATCH.scr: file: WATCH.scr \u2192 none",
                       "WATCH.PAR: file: WATCH.PAR \u2192 none",
                       "WATCH.COD: file: WATCH.COD \u2192 none",
                       "WATCH.DB: file: WATCH.DB \u2192 none",
                       "TICK.psc: file: none \u2192 TICK.psc",
                       "TICK.COD: file: none \u2192 TICK.COD",
                   }));
  for (const Difference& d : differences)
    EXPECT_EQ(d.section == "TICK.tsk",
              d.item != Difference::Item::Section || d.change == Difference::Change::Changed)
        << DifferenceText(d);
}

TEST(CompareTest, ADatabaseOfAnyStructureIsCompared) {
  // A record byte changed: told by record under the structures that are read, and by the bytes of
  // the whole file under those that are not.
  const Builds builds("wristapp",
                      [](const TempDir& dir) { Poke(dir, "new/WATCH.DB", 0x11, '\x02'); });
  const struct {
    int structure;
    std::vector<std::string> expected;
  } cases[] = {
      {1,
       {"WATCH.DB: Record #0: 01 00 2A 08 15 00 63 0C 00 01 07 11 2D \u2192 01 00 2A 08 15 00 63 "
        "0C "
        "00 02 07 11 2D"}},
      {2, {"WATCH.DB: Record Data 002: 63 0C 00 01 \u2192 63 0C 00 02"}},
      {3, {"WATCH.DB: Content byte 0x11: 01 \u2192 02"}},
      {4, {"WATCH.DB: Content byte 0x11: 01 \u2192 02"}},
  };
  for (const auto& c : cases) {
    Comparison comparison;
    comparison.options.dbStructure = c.structure;
    EXPECT_EQ(Texts(builds.Compare(comparison)), c.expected) << c.structure;
  }
}

TEST(CompareTest, EachSideNamesAddressesFromItsOwnLabels) {
  // NEW's label file calls ShowCounter Show: the JRL in STATE 0 is the same instruction, and a
  // changed one is told in each side's names.
  const Builds builds("wristapp", [](const TempDir& dir) {
    std::string labels = TempDir::Read(kLabels);
    labels.replace(labels.find("ShowCounter="), 12, "Show=");
    dir.Write("new.cfg", labels);
    Poke(dir, "new/WATCH.COD", 0x64, "\xF2");  // JRL ShowCounter at 140E becomes CARL
  });
  Comparison comparison;
  comparison.newLabels = builds.dir / "new.cfg";
  EXPECT_EQ(InstructionTexts(builds.Compare(comparison), "STATE 00"),
            std::vector<std::string>{
                "WATCH.COD: STATE 00: changed: 140E JRL ShowCounter \u2192 140E CARL Show"});
}

// Random builds: a wristapp with a parameter block, a code file of one to four blocks and a
// fixed-sized database, or a periodic task with four blocks; the settings and descriptors are the
// examples'. Each file by its name in the folder "b/".
std::map<std::string, std::string> RandomBuild(std::mt19937& random) {
  const auto number = [&random](unsigned below) { return static_cast<unsigned>(random() % below); };
  const auto bytes = [&](unsigned count) {
    std::string text(count, '\0');
    for (char& byte : text) byte = static_cast<char>(random());
    return text;
  };
  const auto block = [&](unsigned size) { return Word(size + 3) + bytes(1) + bytes(size); };
  const auto example = [](const std::string& name) {
    return TempDir::Read(testing::TextOf(kExamples / name));
  };
  std::map<std::string, std::string> files;
  if (number(3) == 0) {
    files["b/TICK.tsk"] = example("task/TICK.tsk");
    files["b/TICK.psc"] = example("task/TICK.psc");
    std::string code = Word(number(65536)) + Word(0) + '\x0B' + Word(4) + bytes(9);
    for (int i = 0; i < 4; ++i) code += block(number(30));
    files["b/TICK.COD"] = code;
    return files;
  }
  files["b/WATCH.app"] = example("wristapp/WATCH.app");
  files["b/WATCH.scr"] = example("wristapp/WATCH.scr");
  const unsigned loads[] = {0x1000, 0x1400, 0x8000, 0xF000};
  files["b/WATCH.PAR"] = bytes(22) + Word(loads[number(4)]) + Word(loads[number(4)]) + bytes(2);
  const unsigned header = 2 + number(4), records = 1 + number(4);
  std::string code = bytes(4) + static_cast<char>(header) + Word(records) + bytes(header - 2);
  for (unsigned i = 0; i < records; ++i) code += Word(number(65536));
  for (unsigned i = 0; i < records; ++i) code += block(number(40));
  files["b/WATCH.COD"] = code;
  const unsigned dbHeader = 3 + number(4), dbRecords = number(4), recordSize = number(21);
  files["b/WATCH.DB"] = bytes(4) + static_cast<char>(dbHeader) + Word(dbRecords) +
                        static_cast<char>(recordSize) + bytes(dbHeader - 3) +
                        bytes(dbRecords * recordSize);
  return files;
}

// One byte of a file of `build` in b/, picked at random, changed at random in `files`: the file
// and the byte's offset, or the end when the pick was the descriptor `name`, which stays as it is.
std::pair<std::map<std::string, std::string>::const_iterator, std::size_t> ChangeOneByte(
    std::mt19937& random, const std::map<std::string, std::string>& build, const std::string& name,
    testing::MemoryFiles& files) {
  auto file = build.begin();
  std::advance(file, static_cast<long>(random() % build.size()));
  if (file->first == "b/" + name) return {build.end(), 0};
  std::string changed = file->second;
  const std::size_t at = random() % changed.size();
  changed[at] = static_cast<char>(changed[at] ^ (1 + random() % 255));
  files.Add(file->first, changed);
  return {file, at};
}

// The label file, and `build` as it is in b/ with a copy of it in a/.
void AddBuildAndCopy(testing::MemoryFiles& files, const std::map<std::string, std::string>& build) {
  files.Add("labels.cfg", TempDir::Read(kLabels));
  files.AddDirectory("a/");
  files.AddDirectory("b/");
  for (const auto& [path, bytes] : build) {
    files.Add(path, bytes);
    files.Add("a/" + path.substr(2), bytes);
  }
}

TEST(CompareTest, GeneratedBuildsAreTheSameAsThemselvesAndDifferWhereTheirReportsDo) {
  // OLD in a/, NEW in b/ a copy with one byte changed in one companion file.
  std::mt19937 random(17);
  int changes = 0, read = 0;
  for (int round = 0; round < 60; ++round) {
    const std::map<std::string, std::string> build = RandomBuild(random);
    const std::string name = build.count("b/WATCH.app") != 0 ? "WATCH.app" : "TICK.tsk";
    testing::MemoryFiles files;
    AddBuildAndCopy(files, build);
    // The text report as quillon-report writes it, and whether its analysis ended.
    const auto report = [&files](const std::string& descriptor, bool& failed) {
      Session session(files);
      session.LoadLabels("labels.cfg");
      failed = !testing::ErrorOf([&] { session.Load(descriptor); }).empty();
      return testing::Lines(session.report);
    };
    Comparison comparison;
    comparison.files = &files;
    comparison.oldLabels = comparison.newLabels = "labels.cfg";
    bool failed = false;
    const std::vector<std::string> before = report("a/" + name, failed);
    ASSERT_FALSE(failed) << round;
    EXPECT_EQ(Texts(comparison.Run("a/" + name, "b/" + name)), std::vector<std::string>{}) << round;
    ASSERT_FALSE(comparison.oldFailed || comparison.newFailed) << round;

    for (int change = 0; change < 10; ++change) {
      const auto [file, at] = ChangeOneByte(random, build, name, files);
      if (file == build.end()) continue;
      const std::vector<std::string> after = report("b/" + name, failed);
      const std::vector<std::string> told = Texts(comparison.Run("a/" + name, "b/" + name));
      files.Add(file->first, file->second);
      ++changes;
      if (failed) continue;
      ++read;
      ASSERT_FALSE(comparison.newFailed);
      if (after != before) {
        EXPECT_FALSE(told.empty()) << round << " " << file->first << " " << at;
      }
    }
  }
  // Most changes leave a build that can be read to its end.
  EXPECT_GT(read, changes / 2);
}

// The descriptors `oldText` as w/NAME and `newText` as n/NAME, compared in memory.
std::vector<std::string> CompareDescriptors(const std::string& name, const std::string& oldText,
                                            const std::string& newText) {
  testing::MemoryFiles files;
  files.Add("labels.cfg", "");
  files.AddDirectory("w/");
  files.AddDirectory("n/");
  files.Add("w/" + name, oldText);
  files.Add("n/" + name, newText);
  Comparison comparison;
  comparison.files = &files;
  comparison.oldLabels = comparison.newLabels = "labels.cfg";
  return Texts(comparison.Run("w/" + name, "n/" + name));
}

TEST(CompareTest, EachTextIsDecodedOnItsOwnAndTextsShownAlikeAreToldByTheirBytes) {
  // A Latin-1 file name beside UTF-8 values; a Latin-1 value beside its UTF-8 spelling.
  EXPECT_EQ(CompareDescriptors("D\xE9mo.app", "[WristApp]\nName=Montre \xC3\xA9t\xC3\xA9\n",
                               "[WristApp]\nName=Montre \xC3\xA9t\xC3\xA8\n"),
            std::vector<std::string>{
                "D\u00E9mo.app: Name: Montre \u00E9t\u00E9 \u2192 Montre \u00E9t\u00E8"});
  EXPECT_EQ(
      CompareDescriptors("C.app", "[WristApp]\nName=Caf\xE9\n", "[WristApp]\nName=Caf\xC3\xA9\n"),
      std::vector<std::string>{"C.app: Name: Caf\u00E9 \u2192 Caf\u00E9 (bytes 43 61 66 E9 "
                               "\u2192 43 61 66 C3 A9)"});
  // Texts the same in bytes are the same.
  EXPECT_EQ(CompareDescriptors("C.app", "[WristApp]\nName=Caf\xE9\n", "[WristApp]\nName=Caf\xE9\n"),
            std::vector<std::string>{});
}

TEST(CompareTest, ABlockOneByteShorterWithTheSameListingTellsItsSize) {
  // The last instruction's bytes run past the block's end, which only its size tells.
  TempDir old, now;
  WriteWristApp(old, "W", std::string("\x00\x00\x00\xB0\x00", 5), {});
  WriteWristApp(now, "W", std::string("\x00\x00\x00\xB0", 4), {});
  Comparison comparison;
  const std::vector<std::string> texts = Texts(comparison.Run(old / "W.app", now / "W.app"));
  const std::string line =
      "W.COD: COMMON code block: 0 inserted, 0 removed, 0 changed; size: 8 \u2192 7";
  EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end());
  for (const std::string& text : texts)
    EXPECT_EQ(text.find(": changed: "), std::string::npos) << text;
}

// A NOP inserted before a labelled NOP that a branch names: of the equally short scripts, the
// one in which the re-assembled branch still names the labelled NOP; likewise for INC A beside
// INC A and a removal.
TEST(CompareTest, AnInsertionBetweenEqualInstructionsGoesWhereTheBranchesAgree) {
  const struct {
    std::string old, now;
    std::vector<std::string> expected;
  } cases[] = {
      // JRS 0002H; NOP; RET against JRS 0003H; NOP; NOP; RET.
      {"\xF1\x01\xFF\xF8",
       "\xF1\x02\xFF\xFF\xF8",
       {"W.COD: COMMON: inserted: 0002 \u2192 0002 NOP"}},
      // CARS 0003H; RET; INC A; INC A; RET against CARS 0004H; RET; INC A; INC A; INC A; RET.
      {std::string("\xF0\x02\xF8\x80\x80\xF8"),
       std::string("\xF0\x03\xF8\x80\x80\x80\xF8"),
       {"W.COD: COMMON: inserted: 0003 \u2192 0003 INC A"}},
      // The other way: a NOP removed before the one the branch names.
      {"\xF1\x02\xFF\xFF\xF8",
       "\xF1\x01\xFF\xF8",
       {"W.COD: COMMON: removed: 0002 NOP \u2192 0002"}},
  };
  for (const auto& c : cases) {
    TempDir old, now;
    WriteWristApp(old, "W", c.old, {});
    WriteWristApp(now, "W", c.now, {});
    Comparison comparison;
    EXPECT_EQ(InstructionTexts(comparison.Run(old / "W.app", now / "W.app"), "COMMON"), c.expected);
  }
}

// A busy block related to its old self: some 27,000 generated instructions with branches and
// absolute operands, every CP A, #nn operand changed and one NOP inserted near the end. The diff
// holds within its budget: those changes and nothing else.
TEST(CompareTest, ABusyRelatedBlockTellsItsChangesAndNoMore) {
  std::mt19937 random(26);
  std::string old, now;
  std::size_t compares = 0;
  const int count = 27000;
  for (int n = 0; n < count; ++n) {
    if (n == count - 50) now += '\xFF';  // the NOP inserted
    const auto at = static_cast<unsigned>(old.size());
    const unsigned pick = random() % 100;
    std::string code;
    std::string changed;
    if (pick < 3) {
      const auto value = static_cast<char>(random());
      code = std::string("\x32") + value;  // CP A, #nn
      changed = std::string("\x32") + static_cast<char>(value ^ 0x5A);
      ++compares;
    } else if (pick < 28) {
      code = "\xC4" + Word(random() & 0xFFFF);  // LD BA, #nnnn
    } else if (pick < 43 && n < count - 200) {
      // JRS to a place within reach, away from the end where the NOP goes.
      const int displacement = static_cast<int>(random() % 200) - 100;
      code = std::string("\xF1") + static_cast<char>(displacement);
    } else if (pick < 53) {
      // LD A, [nnnn]: code before this instruction, or data above the code.
      const unsigned address =
          random() % 2 != 0 && at > 0 ? random() % at : 0xF000 + random() % 0x800;
      code = "\xCE\xD0" + Word(address);
    } else {
      code = std::string(1, "\xFF\xF8\x80\x81"[random() % 4]);  // NOP, RET, INC A, INC B
    }
    old += code;
    now += changed.empty() ? code : changed;
  }
  ASSERT_LT(now.size(), 65532u);
  TempDir a, b;
  WriteWristApp(a, "W", old, {});
  WriteWristApp(b, "W", now, {});
  Comparison comparison;
  std::map<Difference::Change, std::size_t> changes;
  for (const Difference& d : comparison.Run(a / "W.app", b / "W.app"))
    if (d.item == Difference::Item::Instruction) ++changes[d.change];
  EXPECT_EQ(changes[Difference::Change::Changed], compares);
  EXPECT_EQ(changes[Difference::Change::Inserted], 1u);
  EXPECT_EQ(changes[Difference::Change::Removed], 0u);
}

// A difference as the comparison the other way round tells it: old and new swapped. How an
// address an instruction names is judged may be told differently each way; that it differs not.
std::string Mirrored(const Difference& d) {
  const auto side = [](const std::optional<InstructionSide>& i) {
    return i ? std::to_string(i->address) + " " + i->bytes + " " + std::to_string(i->target) : "-";
  };
  const auto value = [](const std::optional<std::string>& v) { return v ? *v : "-"; };
  const auto number = [](const std::optional<std::uint32_t>& n) {
    return n ? std::to_string(*n) : "-";
  };
  const auto change = [](Difference::Change c) { return std::string(ChangeName(c)); };
  return change(d.change) + "|" + std::string(ItemName(d.item)) + "|" + d.block + "|" + d.name +
         "|" + value(d.oldValue) + "|" + value(d.newValue) + "|" + number(d.oldNumber) + "|" +
         number(d.newNumber) + "|" + side(d.oldInstruction) + "|" + side(d.newInstruction) + "|" +
         std::to_string(d.oldAddress) + "|" + std::to_string(d.newAddress) + "|" +
         std::to_string(d.inserted) + "|" + std::to_string(d.removed) + "|" +
         std::to_string(d.changed);
}
Difference Swapped(Difference d) {
  if (d.change != Difference::Change::Changed)
    d.change = d.change == Difference::Change::Inserted ? Difference::Change::Removed
                                                        : Difference::Change::Inserted;
  std::swap(d.oldValue, d.newValue);
  std::swap(d.oldNumber, d.newNumber);
  std::swap(d.oldInstruction, d.newInstruction);
  std::swap(d.oldAddress, d.newAddress);
  std::swap(d.inserted, d.removed);
  return d;
}

// Each build both ways round, as mirrored sets of differences.
void ExpectMirrored(Comparison& comparison, const std::string& a, const std::string& b,
                    const std::string& what) {
  std::multiset<std::string> forward, backward;
  for (const Difference& d : comparison.Run(a, b)) forward.insert(Mirrored(Swapped(d)));
  for (const Difference& d : comparison.Run(b, a)) backward.insert(Mirrored(d));
  EXPECT_EQ(forward, backward) << what;
}

TEST(CompareTest, ComparingTheOtherWayRoundTellsTheSameDifferences) {
  // The example with a load address moved, the COMMON block's into the states' too.
  for (const unsigned offset : {22u, 24u}) {
    for (const unsigned load : {0x1400u, 0x8000u, 0x1010u}) {
      const Builds builds(
          "wristapp", [&](const TempDir& dir) { Poke(dir, "new/WATCH.PAR", offset, Word(load)); });
      Comparison comparison;
      ExpectMirrored(comparison, builds.dir / "old/WATCH.app", builds.dir / "new/WATCH.app",
                     std::to_string(offset) + " " + std::to_string(load));
    }
  }
  // Random builds with one byte changed.
  std::mt19937 random(5);
  int checked = 0;
  for (int round = 0; round < 25; ++round) {
    const std::map<std::string, std::string> build = RandomBuild(random);
    const std::string name = build.count("b/WATCH.app") != 0 ? "WATCH.app" : "TICK.tsk";
    for (int change = 0; change < 8; ++change) {
      testing::MemoryFiles files;
      AddBuildAndCopy(files, build);
      const auto [file, at] = ChangeOneByte(random, build, name, files);
      if (file == build.end()) continue;
      Comparison comparison;
      comparison.files = &files;
      comparison.oldLabels = comparison.newLabels = "labels.cfg";
      comparison.Run("a/" + name, "b/" + name);
      if (comparison.oldFailed || comparison.newFailed) continue;
      ++checked;
      ExpectMirrored(comparison, "a/" + name, "b/" + name,
                     std::to_string(round) + " " + file->first + " " + std::to_string(at));
    }
  }
  EXPECT_GT(checked, 60);
}

}  // namespace
}  // namespace quillon
