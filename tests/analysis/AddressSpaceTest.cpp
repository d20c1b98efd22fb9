// SPDX-License-Identifier: MIT
// The address space model: areas and overlays made from the structure the analyses tell, and the
// one question of what lies at an address, asked from each kind of block.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include "FileBytes.h"
#include "MemoryFiles.h"
#include "TempDir.h"
#include "analysis/AddressSpace.h"
#include "analysis/Session.h"
#include "io/Error.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Tells `space` a build's structure as an analysis would: sections, code blocks with their size
// field and one listing record per instruction, each of the given length.
class Feeder {
 public:
  explicit Feeder(AddressSpace& space) : space_(space) {}

  void Load(const std::string& descriptor) {
    Section section{SectionRole::Descriptor, descriptor, false, descriptor};
    space_.OnSectionStart(section);
    Tell(RecordKind::FileName);
    space_.OnSectionEnd(section);
  }
  void CodeFile(SectionRole role, const std::string& file) {
    file_ = file;
    section_ = Section{role, file_, false, file_};
    space_.OnSectionStart(section_);
    offset_ = 10;
  }
  // A block of `size` code bytes at `load`, listed as instructions of `lengths`; `ends` false
  // leaves it cut short.
  void CodeBlock(const std::string& name, std::int32_t number, std::int32_t load,
                 std::uint32_t size, const std::vector<std::uint8_t>& lengths, bool ends = true) {
    name_ = name;
    const Block block{BlockKind::Code, name_, number, load};
    space_.OnBlockStart(block);
    Record sizeField;
    sizeField.kind = RecordKind::Field;
    sizeField.offset = offset_;
    sizeField.value = size + 3;
    space_.OnRecord(sizeField);
    Tell(RecordKind::Field);  // "Reserved"
    std::uint32_t address = static_cast<std::uint32_t>(load);
    for (const std::uint8_t length : lengths) {
      Instruction instruction;
      instruction.address = static_cast<std::int32_t>(address);
      instruction.size = length;
      instruction.operation = coNOP;
      Record listing;
      listing.kind = RecordKind::Listing;
      listing.instruction = &instruction;
      listing.line = line_++;
      space_.OnRecord(listing);
      address += length;
    }
    offset_ += size + 3;
    if (ends) space_.OnBlockEnd(block);
  }

 private:
  void Tell(RecordKind kind) {
    Record record;
    record.kind = kind;
    space_.OnRecord(record);
  }

  AddressSpace& space_;
  std::string file_, name_;
  Section section_;
  std::uint64_t offset_ = 0;
  std::size_t line_ = 0;
};

std::vector<std::uint8_t> Repeat(std::size_t count, std::uint8_t length) {
  return std::vector<std::uint8_t>(count, length);
}

// Load 0: a wristapp whose COMMON (0200H, 16 bytes) lies clear of its states; STATE 00 is 61
// one-byte instructions at 1400H-143CH, STATE 01 ten bytes at 1400H in five instructions.
// Load 1: COMMON alone, at the same address. Load 2: a periodic task. Load 3: a wristapp whose
// COMMON runs from 13F8H into its STATE area.
class AddressSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Feeder feed(space_);
    feed.Load("a/WATCH.app");
    feed.CodeFile(SectionRole::CodeFile, "a/WATCH.COD");
    feed.CodeBlock("COMMON", -1, 0x0200, 16, {2, 3, 1, 4, 2, 2, 2});
    feed.CodeBlock("STATE 00", 0, 0x1400, 61, Repeat(61, 1));
    feed.CodeBlock("STATE 01", 1, 0x1400, 10, {3, 1, 3, 1, 2});
    feed.Load("b/WATCH.app");
    feed.CodeFile(SectionRole::CodeFile, "b/WATCH.COD");
    feed.CodeBlock("COMMON", -1, 0x0200, 16, Repeat(16, 1));
    feed.Load("TICK.tsk");
    feed.CodeFile(SectionRole::TaskCodeFile, "TICK.COD");
    feed.CodeBlock("SECOND", -1, 0xF31A, 4, {2, 2});
    feed.CodeBlock("MINUTE", -1, 0xF31A, 16, Repeat(8, 2));
    feed.CodeBlock("HOUR", -1, 0xF31A, 0, {});
    feed.CodeBlock("DAY", -1, 0xF31A, 6, {3}, false);
    feed.Load("c/WATCH.app");
    feed.CodeFile(SectionRole::CodeFile, "c/WATCH.COD");
    feed.CodeBlock("COMMON", -1, 0x13F8, 0x18, Repeat(12, 2));
    feed.CodeBlock("STATE 00", 0, 0x1400, 0x20, Repeat(16, 2));
  }

  AddressSpace space_;
};

TEST_F(AddressSpaceTest, LoadsAreasAndBlocks) {
  const std::vector<SpaceLoad>& loads = space_.Loads();
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_EQ(loads[0].descriptor, "a/WATCH.app");

  const struct {
    std::size_t load;
    AreaKind kind;
    std::uint32_t first, last;
    std::vector<std::size_t> blocks;
  } areas[] = {
      {0, AreaKind::Common, 0x0200, 0x020F, {0}}, {0, AreaKind::State, 0x1400, 0x143C, {1, 2}},
      {1, AreaKind::Common, 0x0200, 0x020F, {0}}, {2, AreaKind::Task, 0xF31A, 0xF329, {0, 1, 2, 3}},
      {3, AreaKind::Common, 0x13F8, 0x140F, {0}}, {3, AreaKind::State, 0x1400, 0x141F, {1}},
  };
  for (const auto& a : areas) {
    const SpaceArea* area = loads[a.load].Area(a.kind);
    ASSERT_NE(area, nullptr) << a.load;
    EXPECT_EQ(area->first, a.first) << a.load;
    EXPECT_EQ(area->last, a.last) << a.load;
    EXPECT_EQ(area->blocks, a.blocks) << a.load;
  }
  EXPECT_EQ(loads[1].areas.size(), 1u);
  EXPECT_EQ(loads[2].areas.size(), 1u);

  const struct {
    std::size_t load, block;
    const char* name;
    AreaKind area;
    std::uint32_t first, size, listedEnd;
    std::uint64_t fileOffset;
    bool complete;
  } blocks[] = {
      {0, 0, "COMMON", AreaKind::Common, 0x0200, 16, 0x0210, 13, true},
      {0, 1, "STATE 00", AreaKind::State, 0x1400, 61, 0x143D, 32, true},
      {0, 2, "STATE 01", AreaKind::State, 0x1400, 10, 0x140A, 96, true},
      {2, 2, "HOUR", AreaKind::Task, 0xF31A, 0, 0xF31A, 39, true},
      // Cut short: its one instruction is all that was listed.
      {2, 3, "DAY", AreaKind::Task, 0xF31A, 6, 0xF31D, 42, false},
  };
  for (const auto& b : blocks) {
    const SpaceBlock& block = loads[b.load].blocks[b.block];
    EXPECT_EQ(block.name, b.name);
    EXPECT_EQ(block.area, b.area) << b.name;
    EXPECT_EQ(block.first, b.first) << b.name;
    EXPECT_EQ(block.size, b.size) << b.name;
    EXPECT_EQ(block.ListedEnd(), b.listedEnd) << b.name;
    EXPECT_EQ(block.fileOffset, b.fileOffset) << b.name;
    EXPECT_EQ(block.complete, b.complete) << b.name;
  }
  EXPECT_EQ(loads[0].blocks[0].file, "a/WATCH.COD");
  EXPECT_EQ(loads[0].blocks[2].number, 1);

  EXPECT_TRUE(loads[0].Overlaps().empty());
  const std::vector<SpaceOverlap> overlaps = loads[3].Overlaps();
  ASSERT_EQ(overlaps.size(), 1u);
  EXPECT_EQ(overlaps[0].first, 0x1400u);
  EXPECT_EQ(overlaps[0].last, 0x140Fu);
}

TEST_F(AddressSpaceTest, WhatLiesAtAnAddress) {
  using Kind = Resolution::Kind;
  struct Found {
    std::size_t block;
    std::uint32_t instruction;  // its address
    bool inside;
  };
  const struct {
    BlockPlace from;
    std::uint32_t address;
    Kind kind;
    std::vector<Found> found;
  } cases[] = {
      // Within the block itself.
      {{0, 2}, 0x1400, Kind::Own, {{2, 0x1400, false}}},
      {{0, 2}, 0x1401, Kind::Own, {{2, 0x1400, true}}},
      {{0, 1}, 0x1430, Kind::Own, {{1, 0x1430, false}}},
      {{0, 0}, 0x0205, Kind::Own, {{0, 0x0205, false}}},
      // A state's scratch byte past its own end lies beyond it: STATE 00's code is not loaded.
      {{0, 2}, 0x1430, Kind::Beyond, {}},
      {{0, 2}, 0x143C, Kind::Beyond, {}},
      {{0, 2}, 0x143D, Kind::Outside, {}},
      // From a state, COMMON stays loaded.
      {{0, 1}, 0x0203, Kind::Common, {{0, 0x0202, true}}},
      // From COMMON, whichever state is loaded.
      {{0, 0}, 0x1402, Kind::Candidates, {{1, 0x1402, false}, {2, 0x1400, true}}},
      {{0, 0}, 0x1430, Kind::Candidates, {{1, 0x1430, false}}},
      {{0, 0}, 0xF31A, Kind::Outside, {}},
      {{0, 1}, 0x0300, Kind::Outside, {}},
      // Loads never mix: load 1 has no states.
      {{1, 0}, 0x1402, Kind::Outside, {}},
      // The task area: each block one overlay.
      {{2, 0}, 0xF31C, Kind::Own, {{0, 0xF31C, false}}},
      {{2, 0}, 0xF320, Kind::Beyond, {}},
      {{2, 1}, 0xF321, Kind::Own, {{1, 0xF320, true}}},
      {{2, 2}, 0xF31A, Kind::Beyond, {}},
      {{2, 0}, 0x0200, Kind::Outside, {}},
      // COMMON reaching into the STATE area: each block's own bytes first.
      {{3, 0}, 0x1404, Kind::Own, {{0, 0x1404, false}}},
      {{3, 1}, 0x1404, Kind::Own, {{1, 0x1404, false}}},
      {{3, 1}, 0x13F9, Kind::Common, {{0, 0x13F8, true}}},
      {{3, 0}, 0x1410, Kind::Candidates, {{1, 0x1410, false}}},
  };
  for (const auto& c : cases) {
    const Resolution answer = space_.Resolve(c.from, c.address);
    const std::string where = space_.BlockAt(c.from).name + " of load " +
                              std::to_string(c.from.load) + " at " + std::to_string(c.address);
    EXPECT_EQ(answer.kind, c.kind) << where;
    EXPECT_EQ(space_.KindAt(c.from, c.address), c.kind) << where;
    ASSERT_EQ(answer.found.size(), c.found.size()) << where;
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      const Located& located = answer.found[i];
      EXPECT_EQ(located.place, (BlockPlace{c.from.load, c.found[i].block})) << where;
      EXPECT_EQ(space_.InstructionAt(located).address, c.found[i].instruction) << where;
      EXPECT_EQ(located.inside, c.found[i].inside) << where;
    }
  }
}

// The kind alone is Resolve's kind, from every block at every address around the areas.
TEST_F(AddressSpaceTest, KindAtIsTheKindOfTheAnswer) {
  for (std::size_t l = 0; l < space_.Loads().size(); ++l) {
    for (std::size_t b = 0; b < space_.Loads()[l].blocks.size(); ++b) {
      for (const auto& [first, last] : {std::pair{0x0000u, 0x0300u}, std::pair{0x13E0u, 0x1460u},
                                        std::pair{0xF300u, 0xF340u}}) {
        for (std::uint32_t address = first; address <= last; ++address) {
          const BlockPlace from{l, b};
          ASSERT_EQ(space_.KindAt(from, address), space_.Resolve(from, address).kind)
              << "load " << l << " block " << b << " at " << address;
        }
      }
    }
  }
}

// A build analysed without listings, its blocks decoded from the image as each ends: the same
// instructions as the listing's, and a block that runs past FFFFH decoded up to FFFFH only, its
// last instruction's length kept, while the analysis goes on to the next block.
TEST(AddressSpaceAnalysisTest, UnlistedBlocksDecodedUpToTheirEnd) {
  const fs::path examples = fs::path(QUILLON_SOURCE_DIR) / "examples";
  const auto instructions = [](const SpaceLoad& load) {
    std::vector<std::vector<std::tuple<std::uint32_t, int, int, int, std::int32_t, bool>>> all;
    for (const SpaceBlock& block : load.blocks) {
      auto& own = all.emplace_back();
      for (const SpaceInstruction& i : block.instructions)
        own.emplace_back(i.address, i.operation, i.condition, i.length, i.target, i.targetRelative);
    }
    return all;
  };
  for (const char* example : {"wristapp/WATCH.app", "task/TICK.tsk", "wristapp-laps/LAPS.app"}) {
    Session listed;
    AddressSpace byListing;
    listed.SetRecordListener(&byListing);
    listed.Load((examples / example).string());
    Session unlisted;
    unlisted.options.displayDisassembly = false;
    unlisted.options.displayCodeBlock = false;
    AddressSpace decoded;
    decoded.DecodeUnlisted(unlisted.image, unlisted.table);
    unlisted.SetRecordListener(&decoded);
    unlisted.Load((examples / example).string());
    ASSERT_EQ(decoded.Loads().size(), 1u);
    EXPECT_FALSE(decoded.Loads()[0].blocks.empty());
    EXPECT_EQ(instructions(decoded.Loads()[0]), instructions(byListing.Loads()[0])) << example;
  }

  // SECOND: 3,300 NOPs and the first two bytes of a four-byte LD at FFFEH; MINUTE: 3,400 NOPs.
  testing::MemoryFiles files;
  files.Add("T.tsk", "[Periodic Task]\nCODE=T.COD\n");
  files.Add("T.COD", testing::TaskCode({std::string(3300, '\xFF') + "\xCE\xD0",
                                        std::string(3400, '\xFF'), "\xF8", "\xF8"}));
  Session session{files};
  session.options.displayDisassembly = false;
  AddressSpace space;
  space.DecodeUnlisted(session.image, session.table);
  session.SetRecordListener(&space);
  session.Load("T.tsk");
  const SpaceLoad& load = space.Loads()[0];
  ASSERT_EQ(load.blocks.size(), 4u);
  EXPECT_TRUE(load.blocks[3].complete);
  EXPECT_EQ(load.blocks[0].instructions.size(), 3301u);
  EXPECT_EQ(load.blocks[0].instructions.back().address, 0xFFFEu);
  EXPECT_EQ(load.blocks[0].ListedEnd(), 0x10002u);
  EXPECT_EQ(load.blocks[1].instructions.size(), 3302u);
  EXPECT_EQ(load.blocks[1].ListedEnd(), 0x10000u);
  EXPECT_EQ(load.blocks[1].End(), 0xF31Au + 3400);
}

// A dry run of an analysis, which makes no text for dump and listing lines, builds the model the
// analysis itself builds: the same blocks, the same instructions on the same report lines, also
// where a listing past FFFFH ends the analysis. The report's count of lines is taken back after it.
TEST(AddressSpaceAnalysisTest, DryRunBuildsTheSameModel) {
  // Each block, then each of its instructions, with its block's members.
  using Row = std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint64_t, std::uint32_t,
                         bool, std::uint32_t, std::uint32_t, int, std::int32_t>;
  const auto model = [](const AddressSpace& space) {
    std::vector<Row> all;
    for (const SpaceLoad& load : space.Loads()) {
      for (const SpaceBlock& block : load.blocks) {
        all.emplace_back(block.name, block.first, block.size, block.fileOffset, block.headLine,
                         block.complete, 0, 0, 0, -1);
        for (const SpaceInstruction& i : block.instructions)
          all.emplace_back(block.name, block.first, block.size, block.fileOffset, block.headLine,
                           block.complete, i.address, i.line, i.length, i.target);
      }
    }
    return all;
  };
  const auto analyse = [](Session& session, const std::string& path) {
    try {
      session.Load(path);
    } catch (const Error&) {
      return false;
    }
    return true;
  };
  // SECOND: 3,300 NOPs and the first two bytes of a four-byte LD at FFFEH, whose listing fails.
  testing::MemoryFiles files;
  files.Add("T.tsk", "[Periodic Task]\nCODE=T.COD\n");
  files.Add("T.COD", testing::TaskCode({std::string(3300, '\xFF') + "\xCE\xD0",
                                        std::string(3400, '\xFF'), "\xF8", "\xF8"}));
  const fs::path examples = fs::path(QUILLON_SOURCE_DIR) / "examples";
  for (const std::string& path :
       {(examples / "wristapp" / "WATCH.app").string(), (examples / "task" / "TICK.tsk").string(),
        std::string("T.tsk")}) {
    const FileSystem& from =
        path == "T.tsk" ? static_cast<const FileSystem&>(files) : NativeFileSystem();
    Session real{from};
    AddressSpace analysed;
    real.SetRecordListener(&analysed);
    const bool done = analyse(real, path);
    EXPECT_EQ(done, path != "T.tsk");

    Session dry{from};
    dry.report.Append("before");
    AddressSpace fromDryRun;
    dry.SetRecordListener(&fromDryRun);
    dry.report.BeginDryRun();
    EXPECT_EQ(analyse(dry, path), done) << path;
    dry.report.EndDryRun();
    EXPECT_EQ(dry.report.LinesAppended(), 1u) << path;
    ASSERT_FALSE(fromDryRun.Loads().empty()) << path;
    ASSERT_EQ(fromDryRun.Loads().size(), analysed.Loads().size()) << path;
    EXPECT_FALSE(fromDryRun.Loads()[0].blocks.front().instructions.empty()) << path;
    // Its lines were numbered after the one line before it.
    std::vector<Row> expected = model(analysed);
    for (auto& row : expected) {
      std::get<4>(row) += 1;
      if (std::get<8>(row) != 0) std::get<7>(row) += 1;
    }
    EXPECT_EQ(model(fromDryRun), expected) << path;
  }
}

// Built from a real analysis: each block's first address, size and file offset agree with the
// code file's own bytes, and each listing line's place in the model is its report line.
TEST(AddressSpaceAnalysisTest, ExampleWristAppAsItIsRead) {
  const fs::path examples = fs::path(QUILLON_SOURCE_DIR) / "examples";
  Session session;
  AddressSpace space;
  session.SetRecordListener(&space);
  session.Load((examples / "wristapp" / "WATCH.app").string());
  ASSERT_EQ(space.Loads().size(), 1u);
  const SpaceLoad& load = space.Loads()[0];
  ASSERT_GE(load.blocks.size(), 3u);
  const std::string code = testing::TempDir::Read((examples / "wristapp" / "WATCH.COD").string());
  for (const SpaceBlock& block : load.blocks) {
    EXPECT_TRUE(block.complete) << block.name;
    EXPECT_EQ(block.area, block.name == "COMMON" ? AreaKind::Common : AreaKind::State);
    EXPECT_EQ(block.first,
              static_cast<std::uint32_t>(block.name == "COMMON" ? session.BackgroundAddress
                                                                : session.StateManagerAddress));
    const auto at = static_cast<std::size_t>(block.fileOffset);
    ASSERT_LE(at + block.size, code.size()) << block.name;
    const auto sizeWord = static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[at - 3]) |
                                                     static_cast<std::uint8_t>(code[at - 2]) << 8);
    EXPECT_EQ(sizeWord, block.size + 3) << block.name;
    EXPECT_EQ(session.report.Line(block.headLine).substr(0, 3), "-- ") << block.name;
    ASSERT_FALSE(block.instructions.empty()) << block.name;
    for (const SpaceInstruction& instruction : block.instructions) {
      const std::string_view line = session.report.Line(instruction.line);
      ASSERT_EQ(line.substr(0, 4), fmt::format("{:04X}", instruction.address)) << line;
      // The bytes the line shows are the instruction's own.
      const std::size_t byte = at + instruction.address - block.first;
      std::string bytes;
      for (std::size_t i = 0; i < instruction.length && byte + i < code.size(); ++i)
        bytes += fmt::format("{:02X} ", static_cast<std::uint8_t>(code[byte + i]));
      EXPECT_NE(line.find(bytes), std::string_view::npos) << line;
    }
  }
}

}  // namespace
}  // namespace quillon
