// SPDX-License-Identifier: MIT
// Control flow over hand-assembled fragments with known answers: what is reached, and what is
// suspicious about a reached jump or call.
#include "analysis/Flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "MemoryFiles.h"
#include "analysis/Session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// A short branch's displacement byte from `from` to `to`, a long one's two bytes.
unsigned Short(unsigned from, unsigned to) {
  // The displacement counts from the instruction's last byte, while `from` is the address of its
  // opcode: a jump at 0200H to 0203H holds 2, since 0201H + 2 = 0203H. The mask wraps a backward
  // distance into one byte.
  return (to - from - 1) & 0xFF;
}
std::string Long(unsigned from, unsigned to) {
  // Counts from the instruction's last byte too, here its third: 0200H to 3000H gives 2DFEH. A
  // backward distance wraps to 16 bits, so 1400H to 0201H gives EDFFH.
  return testing::Word((to - from - 2) & 0xFFFF);
}

// Analyses a wristapp of `common` at 0200H and `states` at 1400H, labelled by `labels`, and
// traces its flow.
struct Traced {
  // The order matters: the listener must be in place before Load, because `space` is filled from
  // what the load tells it, and the labels must be set before TraceFlow, which treats labelled
  // addresses as entries.
  Traced(const std::string& common, const std::vector<std::string>& states,
         const std::vector<std::pair<std::uint16_t, std::string>>& labels = {}) {
    files.Add("w/APP.app", "[WristApp]\nPAR=APP.PAR\nCODE=APP.COD\n");
    // These addresses must match the ones the fragments are assembled for, or their displacements
    // would lead elsewhere.
    files.Add("w/APP.PAR", testing::ParameterBlock(0x1400, 0x0200));
    files.Add("w/APP.COD", testing::WristAppCode(common, states));
    for (const auto& [address, name] : labels) session.labels.Set(address, name);
    session.SetRecordListener(&space);
    session.Load("w/APP.app");
    // `space` is new for every Traced and sees a single Load, hence index 0.
    flow = TraceFlow(space, 0, session.labels);
  }

  // The instruction at `address` of the block named `block`.
  std::optional<Located> At(const std::string& block, std::uint32_t address) const {
    const SpaceLoad& load = space.Loads()[0];
    for (std::size_t b = 0; b < load.blocks.size(); ++b) {
      // States share the start address 1400H, so an address alone does not identify an
      // instruction; the block's name decides.
      if (load.blocks[b].name != block) continue;
      const std::vector<SpaceInstruction>& listing = load.blocks[b].instructions;
      // An address matches only where an instruction starts. With a two-byte instruction at 0202H,
      // asking for 0203H yields no value.
      for (std::size_t i = 0; i < listing.size(); ++i)
        if (listing[i].address == address) return Located{BlockPlace{0, b}, i, false};
    }
    return std::nullopt;
  }

  // Declared before `session`, which is built on it and is therefore destroyed first.
  testing::MemoryFiles files;
  Session session{files};
  AddressSpace space;
  // Indexed in step with space.Loads()[0]: first by block, then by the instruction's position in
  // that block's listing.
  LoadFlow flow;
};

constexpr FlowFinding kNone = FlowFinding::None;

// What the trace must say of one instruction. `address` has to be the start of an instruction in
// `block`, otherwise the test stops there.
struct Line {
  const char* block;
  std::uint32_t address;
  bool reached;
  FlowFinding finding;
};

// Every fragment is loaded and traced afresh, then compared at chosen instructions. In the third
// case F1 at 0200H jumps to 0203H, the second byte of the instruction at 0202H: the finding
// belongs to the jump, and the path goes no further, so 0202H and 0204H stay unreached.
TEST(FlowTest, FragmentsWithKnownAnswers) {
  const struct {
    const char* what;
    std::string common;
    // A state's position gives its name: the first is STATE 00, the second STATE 01. Both start at
    // 1400H, so a jump that leaves the shorter one can still land on code of the longer one, as
    // 1420H does in the fourth case.
    std::vector<std::string> states;
    // Set before the trace. A label can excuse a call that leaves every block, as at 3100H, or
    // make an address an entry although nothing jumps there, as at 1405H.
    std::vector<std::pair<std::uint16_t, std::string>> labels;
    std::vector<Line> lines;
  } cases[] = {
      {"a return ends the path; a BAD opcode after it is unreached and no finding",
       Bytes({0x80, 0xF8, 0x80, 0xFE}),
       {},
       {},
       {{"COMMON", 0x0200, true, kNone},
        {"COMMON", 0x0201, true, kNone},
        {"COMMON", 0x0202, false, kNone},
        {"COMMON", 0x0203, false, kNone}}},
      {"a BAD opcode on a path ends it",
       Bytes({0x80, 0xFE, 0xF8}),
       {},
       {},
       {{"COMMON", 0x0201, true, FlowFinding::Bad}, {"COMMON", 0x0202, false, kNone}}},
      {"a jump into the middle of an instruction",
       Bytes({0xF1, Short(0x0200, 0x0203), 0xB0, 0x12, 0xF8}),
       {},
       {},
       {{"COMMON", 0x0200, true, FlowFinding::InsideInstruction},
        {"COMMON", 0x0202, false, kNone},
        {"COMMON", 0x0204, false, kNone}}},
      {"a state jumping beyond its end into the STATE area, where another state has code",
       Bytes({0xF8}),
       {std::string(0x20, '\x80') + Bytes({0xF8}), Bytes({0xF1, Short(0x1400, 0x1420), 0xF8})},
       {},
       {{"STATE 01", 0x1400, true, FlowFinding::BeyondBlock},
        {"STATE 01", 0x1402, false, kNone},
        {"STATE 00", 0x1420, true, kNone}}},
      {"a call outside every block: a finding unless a label names it; calls come back",
       "\xF2" + Long(0x0200, 0x3000) + "\xF2" + Long(0x0203, 0x3100) + Bytes({0xF8}),
       {},
       {{0x3100, "SysCall"}},
       {{"COMMON", 0x0200, true, FlowFinding::Outside},
        {"COMMON", 0x0203, true, kNone},
        {"COMMON", 0x0206, true, kNone}}},
      {"a state's call reaches COMMON's code; a labelled address is an entry of its own",
       Bytes({0xF8, 0x80, 0xF8, 0x80}),
       {"\xF2" + Long(0x1400, 0x0201) + Bytes({0xF8, 0x80, 0x80, 0xF8})},
       {{0x1405, "Entry"}},
       {{"COMMON", 0x0201, true, kNone},
        {"COMMON", 0x0202, true, kNone},
        {"COMMON", 0x0203, false, kNone},
        {"STATE 00", 0x1403, true, kNone},
        {"STATE 00", 0x1404, false, kNone},
        {"STATE 00", 0x1405, true, kNone}}},
      {"from COMMON into the STATE area: each state with an instruction there",
       "\xF3" + Long(0x0200, 0x1401),
       {Bytes({0xF8, 0x80, 0xF8}), Bytes({0xB0, 0x12, 0xF8})},
       {},
       {{"COMMON", 0x0200, true, kNone},
        {"STATE 00", 0x1401, true, kNone},
        {"STATE 00", 0x1402, true, kNone}}},
      {"from COMMON into the middle of every state's instruction",
       "\xF3" + Long(0x0200, 0x1401),
       {Bytes({0xB0, 0x12, 0xF8}), Bytes({0xB1, 0x12, 0xF8})},
       {},
       {{"COMMON", 0x0200, true, FlowFinding::InsideInstruction}}},
      {"a conditional jump goes on; JP HL ends the path; CALL [nnnn] names data and comes back",
       Bytes({0xE6, Short(0x0200, 0x0202), 0xFB, 0x00, 0x30, 0xF4, 0x80}),
       {},
       {},
       {{"COMMON", 0x0200, true, kNone},
        {"COMMON", 0x0202, true, kNone},
        {"COMMON", 0x0205, true, kNone},
        {"COMMON", 0x0206, false, kNone}}},
      {"a state's scratch byte past its end is data, not a target",
       Bytes({0xF8}),
       {std::string(60, '\x80') + Bytes({0xF8}),
        Bytes({0xCE, 0xD0, 0x30, 0x14, 0x80, 0xCE, 0xD4, 0x30, 0x14, 0xF8})},
       {},
       {{"STATE 01", 0x1400, true, kNone},
        {"STATE 01", 0x1405, true, kNone},
        {"STATE 01", 0x1409, true, kNone}}},
  };
  for (const auto& c : cases) {
    const Traced traced(c.common, c.states, c.labels);
    for (const Line& line : c.lines) {
      const std::optional<Located> at = traced.At(line.block, line.address);
      // Stops the test before `at` is dereferenced; a wrong address in the table would otherwise
      // read an empty optional.
      ASSERT_TRUE(at) << c.what << ": no instruction at " << line.address << " in " << line.block;
      EXPECT_EQ(traced.flow.Reached(*at), line.reached)
          << c.what << ": " << line.block << " " << std::hex << line.address;
      // Findings run parallel to the listing, so the index that At found serves here too.
      // Unreached instructions are expected to carry None.
      EXPECT_EQ(traced.flow.blocks[at->place.block].findings[at->instruction], line.finding)
          << c.what << ": " << line.block << " " << std::hex << line.address;
    }
  }
}

// The finding is passed to FindingReason by hand, so this checks the wording and the addresses in
// it; which finding a trace gives is checked by the table above.
TEST(FlowTest, ReasonsNameTheBlockAndTheAddresses) {
  // STATE 01 has 2 + 7 + 1 = 10 bytes, 1400H to 1409H, and the reason names that last byte. STATE
  // 00 is longer, with 30H bytes, and covers the target 1420H.
  const Traced beyond(Bytes({0xF8}),
                      {std::string(0x30, '\x80'), Bytes({0xF1, Short(0x1400, 0x1420)}) +
                                                      std::string(7, '\x80') + Bytes({0xF8})});
  const Located jump = *beyond.At("STATE 01", 0x1400);
  EXPECT_EQ(FindingReason(beyond.space, jump, FlowFinding::BeyondBlock),
            "STATE 01 ends at 1409H; 1420H lies beyond it in the STATE area");

  const Traced inside(Bytes({0xF1, Short(0x0200, 0x0203), 0xB0, 0x12, 0xF8}), {});
  EXPECT_EQ(
      FindingReason(inside.space, *inside.At("COMMON", 0x0200), FlowFinding::InsideInstruction),
      "0203H lies inside the instruction at 0202H");

  // Both states have a two-byte instruction at 1400H, so 1401H is inside an instruction in either,
  // and the reason has to list both.
  const Traced candidates("\xF3" + Long(0x0200, 0x1401),
                          {Bytes({0xB0, 0x12, 0xF8}), Bytes({0xB1, 0x12, 0xF8})});
  EXPECT_EQ(FindingReason(candidates.space, *candidates.At("COMMON", 0x0200),
                          FlowFinding::InsideInstruction),
            "1401H lies inside an instruction of every state with code there: STATE 00 at 1400H, "
            "STATE 01 at 1400H");
}

// The bundled wristapp's states call COMMON's ClearDigits: it stays reached, with its loop, when
// the label file names neither, so that only the block's first address and the calls lead there.
TEST(FlowTest, ExampleCrossBlockCallKeepsCommonCodeReached) {
  const fs::path examples = fs::path(QUILLON_SOURCE_DIR) / "examples";
  Session session;
  session.LoadLabels((examples / "labels.cfg").string());
  std::uint16_t clearDigits = 0, clearLoop = 0;
  // The counter is wider than an address: a 16-bit one would wrap from FFFFH to 0 and the loop
  // would not end.
  for (std::uint32_t address = 0; address <= 0xFFFF; ++address) {
    const std::string_view label = session.labels.Lookup(static_cast<std::uint16_t>(address));
    if (label == "ClearDigits") clearDigits = static_cast<std::uint16_t>(address);
    if (label == "ClearLoop") clearLoop = static_cast<std::uint16_t>(address);
  }
  // Zero stands for a name that was not found; going on with it would clear the label at address 0
  // instead.
  ASSERT_NE(clearDigits, 0);
  ASSERT_NE(clearLoop, 0);
  // Must come after the search, which needs the names, and before the trace, where a label would
  // make the address an entry and hide whether the calls lead there.
  session.labels.Set(clearDigits, "");
  session.labels.Set(clearLoop, "");
  AddressSpace space;
  session.SetRecordListener(&space);
  session.Load((examples / "wristapp" / "WATCH.app").string());
  const LoadFlow flow = TraceFlow(space, 0, session.labels);
  const SpaceLoad& load = space.Loads()[0];
  std::size_t found = 0;
  for (std::size_t b = 0; b < load.blocks.size(); ++b) {
    const std::vector<SpaceInstruction>& listing = load.blocks[b].instructions;
    for (std::size_t i = 0; i < listing.size(); ++i) {
      if (listing[i].address != clearDigits && listing[i].address != clearLoop) continue;
      ASSERT_EQ(load.blocks[b].name, "COMMON");
      EXPECT_TRUE(flow.blocks[b].reached[i]) << std::hex << listing[i].address;
      ++found;
    }
  }
  // Without this count the test would pass when neither address starts an instruction, as the loop
  // would then check nothing.
  EXPECT_EQ(found, 2u);
}

}  // namespace
}  // namespace quillon
