// SPDX-License-Identifier: MIT
// What the window knows of a report's structure, fed by the records of the example wristapp and
// periodic task: the references of an address, the outline, section steps and the places that a
// reload finds again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/Session.h"
#include "app/model/ReportMap.h"

namespace quillon {
namespace {

class ReportMapTest : public testing::Test {
 protected:
  void SetUp() override {
    session_.SetRecordListener(&map_);
    session_.LoadLabels(QUILLON_SOURCE_DIR "/examples/labels.cfg");
    // A label inside the first instruction that nothing names.
    session_.labels.ReadEntry("Inside=1001");
    Load();
  }

  void Load() {
    session_.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
    session_.Load(QUILLON_SOURCE_DIR "/examples/task/TICK.tsk");
  }

  std::size_t Lines() const { return session_.report.LineCount(); }
  std::string Line(std::size_t line) const { return std::string(session_.report.Line(line)); }
  // The first report line that is `text`, from `from` on.
  std::size_t LineOf(std::string_view text, std::size_t from = 0) const {
    for (std::size_t line = from; line < Lines(); ++line)
      if (session_.report.Line(line) == text) return line;
    ADD_FAILURE() << "no line " << text;
    return Lines();
  }
  std::vector<std::string> Texts(const std::vector<std::uint32_t>& lines) const {
    std::vector<std::string> texts;
    for (std::uint32_t line : lines) texts.push_back(Line(line));
    return texts;
  }

  Session session_;
  ReportMap map_{[this] { return session_.report.LineCount(); }};
};

// Each listing line that names an address is resolved from its own block: it names its own
// block's instruction, COMMON's from a state, or else the address in its load. A state's jump is
// never counted for another state's code at the same address.
TEST_F(ReportMapTest, ReferencesAreResolvedFromEachLinesOwnBlock) {
  const std::size_t stateOne =
      LineOf("-- STATE 01 code block -----------------------------------------");
  const std::size_t second =
      LineOf("-- SECOND code block -------------------------------------------");
  const std::size_t minute =
      LineOf("-- MINUTE code block -------------------------------------------");
  struct Case {
    std::size_t line;  // of the instruction named
    std::vector<std::string> lines;
  };
  for (const Case& test : {
           // A relative jump.
           Case{LineOf("BackgroundDone:1019 F8          RET  "),
                {"1006 E6 12       JRS  Z, BackgroundDone"}},
           // Calls and long jumps from COMMON and STATE 0.
           Case{LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]"),
                {"1016 F2 02 00    CARL ShowCounter", "140E F3 0A FC    JRL  ShowCounter",
                 "141D F3 FB FB    JRL  ShowCounter"}},
           // STATE 0's target, and STATE 1's instruction at the same address, which STATE 0's
           // jump never reaches.
           Case{LineOf("1411 32 03       CP   A, #03H"), {"1402 E7 0E       JRS  NZ, 1411H"}},
           Case{LineOf("1411 F8          RET  ", stateOne), {}},
           // Each task block's jump names its own block's instruction.
           Case{LineOf("F324 CE D4 80 02 LD   [TickSeconds], A", second),
                {"F321 E4 02       JRS  C, F324H"}},
           Case{LineOf("F324 CE D4 81 02 LD   [TickMinutes], A", minute),
                {"F321 E4 02       JRS  C, F324H"}},
           // Named by nothing.
           Case{LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]"), {}},
       }) {
    const std::optional<Located> at = map_.Space().AtLine(test.line);
    ASSERT_TRUE(at) << Line(test.line);
    const std::vector<std::uint32_t> lines = map_.References().To(*at);
    EXPECT_EQ(Texts(lines), test.lines) << Line(test.line);
    for (const std::uint32_t line : lines)
      EXPECT_EQ(map_.Outline().LoadOrdinal(line), map_.Outline().LoadOrdinal(test.line));
    const std::optional<SpaceReferences::Mark> mark = map_.References().MarkOfLine(test.line);
    EXPECT_EQ(mark ? mark->count : 0u, test.lines.size()) << Line(test.line);
    EXPECT_FALSE(mark && mark->maybe) << Line(test.line);
  }
  // Reads and writes of a variable, in every block.
  EXPECT_EQ(Texts(map_.References().ToAddress(0, 0x0211)),
            (std::vector<std::string>{
                "Background:1000 CE D0 11 02 LD   A, [AppFlags]",
                "1404 CE D0 11 02 LD   A, [AppFlags]", "140A CE D4 11 02 LD   [AppFlags], A",
                "1404 CE D0 11 02 LD   A, [AppFlags]", "140A CE D4 11 02 LD   [AppFlags], A"}));

  // Emptied and loaded again, the counts start anew rather than adding up.
  const std::size_t showCounter = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  session_.report.Clear();
  map_.Clear();
  EXPECT_FALSE(map_.References().MarkOfLine(showCounter));
  Load();
  EXPECT_EQ(map_.References().MarkOfLine(showCounter)->count, 3u);
}

// The same build loaded twice: each load's lines count and list only their own load's callers.
TEST_F(ReportMapTest, ReferencesArePerLoad) {
  const std::size_t first = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]");
  session_.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  const std::size_t again = LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]", first + 1);
  for (const std::size_t line : {first, again}) {
    const std::vector<std::uint32_t> lines = map_.References().To(*map_.Space().AtLine(line));
    EXPECT_EQ(lines.size(), 3u);
    for (const std::uint32_t caller : lines)
      EXPECT_EQ(map_.Outline().LoadOrdinal(caller), map_.Outline().LoadOrdinal(line));
    EXPECT_EQ(map_.References().MarkOfLine(line)->count, 3u);
  }
  EXPECT_EQ(map_.References().ToAddress(2, 0x0211).size(), 5u);
}

// Asked about after every listing line as the lines come, a map's references end as those of a map
// asked only once everything is read: what is sorted of a load is sorted again as it grows, and the
// loads before it keep theirs.
TEST_F(ReportMapTest, ReferencesAskedWhileLinesComeEndAsAskedAtTheEnd) {
  session_.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  Session session;
  session.labels = session_.labels;
  ReportMap map{[&session] { return session.report.LineCount(); }};
  // Tells the map each call, and asks it after each listing line about that line and the first.
  struct Asking final : RecordListener {
    explicit Asking(ReportMap& asked) : map(asked) {}
    void OnSectionStart(const Section& section) override { map.OnSectionStart(section); }
    void OnBlockStart(const Block& block) override { map.OnBlockStart(block); }
    void OnBlockEnd(const Block& block) override { map.OnBlockEnd(block); }
    void OnRecord(const Record& record) override {
      map.OnRecord(record);
      if (record.kind != RecordKind::Listing) return;
      asked += map.References().MarkOfLine(record.line).has_value();
      asked += map.References().MarkOfLine(first).has_value();
      if (first == 0) first = record.line;
    }
    ReportMap& map;
    std::size_t first = 0;
    std::size_t asked = 0;
  } asking(map);
  session.SetRecordListener(&asking);
  session.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  session.Load(QUILLON_SOURCE_DIR "/examples/task/TICK.tsk");
  session.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  ASSERT_EQ(session.report.LineCount(), Lines());
  EXPECT_GT(asking.asked, 0u);
  std::size_t marked = 0;
  for (std::size_t line = 0; line < Lines(); ++line) {
    const std::optional<SpaceReferences::Mark> mark = map.References().MarkOfLine(line);
    const std::optional<SpaceReferences::Mark> expected = map_.References().MarkOfLine(line);
    ASSERT_EQ(mark.has_value(), expected.has_value()) << Line(line);
    if (!mark) continue;
    ++marked;
    EXPECT_EQ(mark->count, expected->count) << Line(line);
    EXPECT_EQ(mark->maybe, expected->maybe) << Line(line);
    const std::optional<Located> at = map_.Space().AtLine(line);
    ASSERT_TRUE(at);
    EXPECT_EQ(map.References().To(*at), map_.References().To(*at)) << Line(line);
  }
  EXPECT_GT(marked, 10u);
  for (std::size_t load = 0; load < 3; ++load)
    EXPECT_EQ(map.References().ToAddress(load, 0x0211), map_.References().ToAddress(load, 0x0211));
}

TEST_F(ReportMapTest, ListingLinesTellTheirAddressInstructionAndLabel) {
  struct Case {
    const char* line;
    std::uint16_t address;
    const char* instruction;
    const char* label;
  };
  for (const Case& test : {
           Case{"Background:1000 CE D0 11 02 LD   A, [AppFlags]", 0x1000, "LD   A, [AppFlags]",
                "Background"},
           Case{"1004 96 01       BIT  A, #01H", 0x1004, "BIT  A, #01H", ""},
           Case{"BackgroundDone:1019 F8          RET  ", 0x1019, "RET  ", "BackgroundDone"},
           Case{"F335 A0          PUSHw BA", 0xF335, "PUSHw BA", ""},
       }) {
    const std::size_t line = LineOf(test.line);
    EXPECT_EQ(map_.Listing().AddressOfLine(line), test.address) << test.line;
    const std::optional<std::size_t> column = map_.Listing().InstructionColumnOfLine(line);
    ASSERT_TRUE(column) << test.line;
    EXPECT_EQ(Line(line).substr(*column), test.instruction);
    EXPECT_EQ(map_.Outline().LabelOfLine(line), test.label);
  }
  EXPECT_FALSE(map_.Listing().AddressOfLine(LineOf("Name=Counter")));
  EXPECT_FALSE(map_.Listing().InstructionColumnOfLine(LineOf("Name=Counter")));
}

TEST_F(ReportMapTest, LabelInsideAnInstructionThatNothingNamesIsAtTheCoveringLine) {
  EXPECT_EQ(map_.Listing().LineOfLabelledAddress(0x1001),
            LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]"));
  // A label that labels an instruction or is named keeps its line.
  EXPECT_EQ(map_.Listing().LineOfLabelledAddress(0x101A),
            LineOf("ShowCounter:101A CE D0 10 02 LD   A, [AppCounter]"));
  EXPECT_EQ(map_.Listing().LineOfLabelledAddress(0x0211),
            LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]"));
}

// A jump lands on the instruction that covers its target, as the address space answers from the
// jumping line's block: its own instruction, COMMON's from a state; the byte just past a state's
// listing lies beyond it, where another state's code is not loaded.
TEST_F(ReportMapTest, JumpTargetsLandOnlyWhereTheBlocksInstructionsReach) {
  const std::size_t common = LineOf("Background:1000 CE D0 11 02 LD   A, [AppFlags]");
  const std::size_t stateZero = LineOf("StateEntry:1400 32 01       CP   A, #01H");
  const std::size_t stateOne = LineOf("StateEntry:1400 32 01       CP   A, #01H", stateZero + 1);
  const std::size_t none = Lines();
  struct Case {
    std::size_t from;
    std::uint16_t address;
    std::size_t line;
  };
  for (const Case& test : {
           Case{common, 0x1040, LineOf("1040 F8          RET  ")},
           Case{common, 0x1041, none},  // just past COMMON's listing, which no other covers
           Case{stateOne, 0x141B, LineOf("RunningDone:141B F8          RET  ")},
           // Just past STATE 1's listing: within STATE 0's, which is not loaded with STATE 1.
           Case{stateOne, 0x141C, none},
           Case{stateOne, 0x1019, LineOf("BackgroundDone:1019 F8          RET  ")},
           Case{stateZero, 0x1429, LineOf("StoppedDone:1429 F8          RET  ")},
           Case{stateZero, 0x142A, none},
       }) {
    const Resolution answer =
        map_.Space().Resolve(map_.Space().AtLine(test.from)->place, test.address);
    if (test.line == none) {
      EXPECT_TRUE(answer.found.empty()) << std::hex << test.address;
    } else {
      ASSERT_EQ(answer.found.size(), 1u) << std::hex << test.address;
      EXPECT_EQ(map_.Space().InstructionAt(answer.found[0]).line, test.line)
          << std::hex << test.address;
    }
  }
  // Within COMMON's lines only, the byte past its end is not found either.
  const std::size_t commonEnd = LineOf("1040 F8          RET  ") + 1;
  EXPECT_EQ(map_.Listing().LineOfAddressWithin(common, commonEnd, 0x1040), commonEnd - 1);
  EXPECT_FALSE(map_.Listing().LineOfAddressWithin(common, commonEnd, 0x1041));
  // A line that is no listing line names no target.
  EXPECT_FALSE(map_.Listing().TargetOfLine(LineOf("Name=Counter")));
  EXPECT_FALSE(map_.Listing().TargetOfLine(common - 1));
}

TEST_F(ReportMapTest, OutlineHoldsLoadsSectionsBlocksRecordsAndLabelsInReportOrder) {
  using Kind = ReportOutline::Kind;
  const ReportOutline& outline = map_.Outline();
  std::vector<std::pair<Kind, std::string>> items;
  for (const ReportOutline::Item& item : outline.Items()) {
    items.emplace_back(item.kind, std::string(outline.Name(item)));
    EXPECT_LT(item.line, Lines());
  }
  ASSERT_GE(items.size(), 12u);
  const std::vector<std::pair<Kind, std::string>> head{
      {Kind::Load, "WATCH.app"},    {Kind::Section, "WATCH.app"},     {Kind::Section, "WATCH.scr"},
      {Kind::Section, "WATCH.PAR"}, {Kind::Section, "WATCH.COD"},     {Kind::Block, "COMMON"},
      {Kind::Label, "Background"},  {Kind::Label, "BackgroundStore"},
  };
  EXPECT_EQ(std::vector(items.begin(), items.begin() + 8), head);
  // Each item begins on its own line: the load on its title, a section on its name line.
  const auto at = [&](std::size_t index) { return Line(outline.Items()[index].line); };
  EXPECT_EQ(at(0), "** Wristapp analysis **");
  EXPECT_EQ(at(3), "==[FILENAME: " QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.PAR]=======");
  EXPECT_EQ(at(5), "0x000F (00015) :                   COMMON code block size =    68 (0x0044)");
  EXPECT_EQ(at(6), "Background:1000 CE D0 11 02 LD   A, [AppFlags]");

  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  for (const Case& test : {
           Case{"state 01", {"STATE 01"}},
           Case{"State 1", {"STATE 01"}},
           Case{"TIMER", {"TimerLoop", "TimerNext"}},
           // A record is named as its rule titles it; each word is looked for on its own.
           Case{"record", {"Record Data 001", "Record Data 002", "Record Data 003"}},
           Case{"record 2", {"Record Data 002"}},
           Case{"2 RECORD", {"Record Data 002"}},
           Case{"data", {"Record Data 001", "Record Data 002", "Record Data 003"}},
           Case{"  data   003 ", {"Record Data 003"}},
           Case{"record #", {}},
           Case{"state timer", {}},
           Case{".tsk", {"TICK.tsk", "TICK.tsk"}},
           Case{"nothing such", {}},
       }) {
    std::vector<std::string> names;
    for (std::uint32_t index : outline.Filter(test.typed))
      names.emplace_back(outline.Name(outline.Items()[index]));
    EXPECT_EQ(names, test.names) << test.typed;
  }
  EXPECT_EQ(outline.Filter("").size(), items.size());
  EXPECT_EQ(outline.Items()[outline.Filter("record")[0]].kind, Kind::Record);
}

// A sequential database's one record is titled "Record #0" by its rule, a fixed-sized one's
// "Record Data 001" and on: the outline names each as the report does.
TEST_F(ReportMapTest, RecordsAreNamedAsTheirRuleLinesTitleThem) {
  session_.report.Clear();
  map_.Clear();
  session_.options.dbStructure = 1;
  session_.Load(QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.app");
  std::vector<std::string> records;
  for (const ReportOutline::Item& item : map_.Outline().Items())
    if (item.kind == ReportOutline::Kind::Record) {
      records.emplace_back(map_.Outline().Name(item));
      EXPECT_EQ(Line(item.line),
                "-- " + records.back() + " " + std::string(60 - records.back().size(), '-'));
    }
  EXPECT_EQ(records, std::vector<std::string>{"Record #0"});
  EXPECT_EQ(map_.Outline().Filter("record 0").size(), 1u);
}

TEST_F(ReportMapTest, LinesAreHeldByTheirLoadSectionAndBlock) {
  using Kind = ReportOutline::Kind;
  const ReportOutline& outline = map_.Outline();
  const std::size_t stateOne =
      LineOf("-- STATE 01 code block -----------------------------------------");
  const std::size_t running = LineOf("RunningKey:1412 32 02       CP   A, #02H");
  struct Case {
    std::size_t line;
    const char* load;
    const char* section;
    const char* block;  // none when null
  };
  for (const Case& test : {
           Case{running, "WATCH.app", "WATCH.COD", "STATE 01"},
           Case{stateOne, "WATCH.app", "WATCH.COD", "STATE 01"},
           // A block's header fields are in it; the blank line after its listing is not.
           Case{stateOne - 2, "WATCH.app", "WATCH.COD", "STATE 01"},
           Case{
               LineOf("==[FILENAME: " QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.DB]=======") - 1,
               "WATCH.app", "WATCH.COD", nullptr},
           // A new section holds no block until one begins in it.
           Case{LineOf("File size in bytes: 22"), "WATCH.app", "WATCH.DB", nullptr},
           Case{LineOf("0x000E (00014) : 63 0C 00 01                             "), "WATCH.app",
                "WATCH.DB", "Record Data 002"},
           Case{LineOf("TaskEntry:F31A B8 84 02    LDw  BA, [TickDays]"), "TICK.tsk", "TICK.COD",
                "DAY"},
       }) {
    const auto name = [&](const ReportOutline::Item* item) {
      return item == nullptr ? std::string("<none>") : std::string(outline.Name(*item));
    };
    EXPECT_EQ(name(outline.Holding(Kind::Load, test.line)), test.load) << Line(test.line);
    EXPECT_EQ(name(outline.Holding(Kind::Section, test.line)), test.section) << Line(test.line);
    EXPECT_EQ(name(outline.Holding(Kind::Block, test.line)), test.block ? test.block : "<none>")
        << Line(test.line);
  }
  EXPECT_EQ(outline.Holding(Kind::Load, 0), nullptr);  // the blank line before the first title
}

TEST_F(ReportMapTest, SectionStepsGoToTheNextAndPreviousSectionStart) {
  const ReportOutline& outline = map_.Outline();
  std::vector<std::size_t> starts;
  for (const ReportOutline::Item& item : outline.Items())
    if (item.kind == ReportOutline::Kind::Section) starts.push_back(item.line);
  ASSERT_EQ(starts.size(), 8u);
  EXPECT_EQ(outline.NextSectionStart(0), starts.front());
  EXPECT_EQ(outline.PreviousSectionStart(starts.front()), std::nullopt);
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    EXPECT_EQ(outline.NextSectionStart(starts[i]), starts[i + 1]);
    EXPECT_EQ(outline.NextSectionStart(starts[i + 1] - 1), starts[i + 1]);
    EXPECT_EQ(outline.PreviousSectionStart(starts[i + 1]), starts[i]);
    EXPECT_EQ(outline.PreviousSectionStart(starts[i] + 1), starts[i]);
  }
  EXPECT_EQ(outline.NextSectionStart(starts.back()), std::nullopt);
  EXPECT_EQ(outline.PreviousSectionStart(Lines() - 1), starts.back());
}

TEST_F(ReportMapTest, EveryLineIsFoundAgainAtItsPlace) {
  for (std::size_t line = 0; line < Lines(); ++line)
    EXPECT_EQ(map_.LineOf(map_.PlaceOf(line)), line) << line << ": " << Line(line);
  // A listing line keeps its address and block, another its line in its section.
  const ReportMap::Place running = map_.PlaceOf(LineOf("RunningKey:1412 32 02       CP   A, #02H"));
  EXPECT_EQ(running.load, 0u);
  EXPECT_EQ(running.section, 3u);
  EXPECT_EQ(running.block, "STATE 01");
  EXPECT_EQ(running.address, 0x1412);
  const ReportMap::Place days = map_.PlaceOf(LineOf("F31D 90          INCw BA"));
  EXPECT_EQ(days.load, 1u);
  EXPECT_EQ(days.block, "DAY");
}

// A place that the report made anew no longer holds as it was leads to the nearest that it does:
// its block's line as far from the start, else its section's, else the report's.
TEST_F(ReportMapTest, APlaceNoLongerThereLeadsToTheNearestThatIs) {
  const std::size_t running = LineOf("RunningKey:1412 32 02       CP   A, #02H");
  const ReportMap::Place inStateOne = map_.PlaceOf(running);
  const std::size_t code =
      LineOf("==[FILENAME: " QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.COD]=======");
  const std::size_t database =
      LineOf("==[FILENAME: " QUILLON_SOURCE_DIR "/examples/wristapp/WATCH.DB]=======");
  const ReportOutline::Item* block = map_.Outline().Holding(ReportOutline::Kind::Block, running);
  ASSERT_NE(block, nullptr);
  const auto blockEnd = map_.Outline().BlockLines(block->line, database, "STATE 01")->second;
  struct Case {
    const char* what;
    ReportMap::Place place;
    std::size_t line;
  };
  const auto with = [&](auto change) {
    ReportMap::Place place = inStateOne;
    change(place);
    return place;
  };
  for (const Case& test : {
           Case{"as it was", inStateOne, running},
           Case{"an address its block no longer lists", with([](ReportMap::Place& p) {
                  p.address = 0x1500;
                  p.offset = 3;
                }),
                code + 3},
           Case{"a block no longer there", with([](ReportMap::Place& p) {
                  p.block = "STATE 09";
                  p.offset = 3;
                }),
                code + 3},
           Case{"a line of the block past its end", with([](ReportMap::Place& p) {
                  p.address.reset();
                  p.fromBlockStart = 999;
                }),
                blockEnd - 1},
           Case{"a line of the section past its end", with([](ReportMap::Place& p) {
                  p.block.clear();
                  p.offset = 9999;
                }),
                database - 1},
           Case{"a section no longer there", with([](ReportMap::Place& p) {
                  p.section = 9;
                  p.offset = 7;
                }),
                7},
           Case{"a load no longer there", with([](ReportMap::Place& p) { p.load = 5; }),
                inStateOne.offset},
           Case{"past the report's end", with([](ReportMap::Place& p) {
                  p.load.reset();
                  p.offset = 999999;
                }),
                Lines() - 1},
       }) {
    EXPECT_EQ(map_.LineOf(test.place), test.line) << test.what;
  }
  // An empty report has no line for any place.
  session_.report.Clear();
  map_.Clear();
  EXPECT_EQ(map_.LineOf(inStateOne), std::nullopt);
}

}  // namespace
}  // namespace quillon
