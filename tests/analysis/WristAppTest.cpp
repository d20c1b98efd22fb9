// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <span>

#include "Checks.h"
#include "FileBytes.h"
#include "MemoryFiles.h"
#include "analysis/Session.h"
#include "analysis/wristapp/Database.h"
#include "analysis/wristapp/WristApp.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {
namespace {

using testing::Bytes;
using testing::ErrorOf;
using testing::Lines;
using testing::MemoryFiles;
using testing::TextLines;

// A build settings file of 15 settings and 25 counts, with `counts` overriding count lines by
// their position (0 = parameter files, 4.. = states) and items inserted after them.
std::vector<std::string> ScrLines(const std::map<int, std::vector<std::string>>& items = {}) {
  // Without items this gives 40 lines. With {0, {"p1", "p2"}} the first count line becomes "2" and
  // is followed by "p1" and "p2", so a count always agrees with its items; tests that need a
  // mismatch edit the lines afterwards.
  std::vector<std::string> lines;
  for (int i = 1; i <= 15; ++i) lines.push_back("setting " + std::to_string(i));
  for (int group = 0; group < 25; ++group) {
    const auto it = items.find(group);
    lines.push_back(it == items.end() ? "0" : std::to_string(it->second.size()));
    if (it != items.end()) lines.insert(lines.end(), it->second.begin(), it->second.end());
  }
  return lines;
}

// The session reads through `files`, so files added during a test are seen by later calls. The
// declaration order matters, as the session is built on them.
class WristAppTest : public ::testing::Test {
 protected:
  std::vector<std::string> Report() const { return Lines(session.report); }

  MemoryFiles files;
  Session session{files};
};

// Two heading lines, 40 numbered ones and a closing blank line make 43, with setting n at lines[n
// + 1]. The text after the last count is not reported, yet its 12 bytes, ten characters and CR LF,
// belong to the file size.
TEST_F(WristAppTest, BuildSettingsAllCountsZeroGiveFortyNumberedLines) {
  files.Add("w/A.scr", TextLines(ScrLines()) + "extra line\r\n");
  ReportBuildSettings(session, "w/A");
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[0], "==[FILENAME: w/A.scr]=======");
  EXPECT_EQ(lines[1], "File size in bytes: " + std::to_string(TextLines(ScrLines()).size() + 12));
  EXPECT_EQ(lines[2], SettingLine(1, "Application name", "setting 1"));
  EXPECT_EQ(lines[16], SettingLine(15, "Numbers of type of source file", "setting 15"));
  EXPECT_EQ(lines[17], SettingLine(16, "Numbers of parameter file(s)", "0"));
  EXPECT_EQ(lines[20], SettingLine(19, "Numbers of Common file(s)", "0"));
  // State groups start at the fifth count: State 0 is setting 16 + 4 = 20, and State 20 is setting
  // 40.
  EXPECT_EQ(lines[21], SettingLine(20, "Numbers of State 0 file(s)", "0"));
  EXPECT_EQ(lines[41], SettingLine(40, "Numbers of State 20 file(s)", "0"));
  EXPECT_EQ(lines[42], "");
}

// Six items add six lines, and each shifts the numbers after it. With p1 and p2 as 17 and 18, the
// header count moves from 17 to 19; by State 20 four items have gone before, so its count is 44
// and its files are 45 and 46.
TEST_F(WristAppTest, BuildSettingsCountedGroupsLabelTheirItems) {
  files.Add(
      "A.scr",
      TextLines(ScrLines({{0, {"p1", "p2"}}, {3, {"c1"}}, {4, {"s0"}}, {24, {"s20a", "s20b"}}})));
  ReportBuildSettings(session, "A");
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 2u + 40 + 6 + 1);
  EXPECT_EQ(lines[18], SettingLine(17, "Parameter file 1", "p1"));
  EXPECT_EQ(lines[19], SettingLine(18, "Parameter file 2", "p2"));
  EXPECT_EQ(lines[20], SettingLine(19, "Numbers of Header file(s)", "0"));
  EXPECT_EQ(lines[22], SettingLine(21, "Numbers of Common file(s)", "1"));
  EXPECT_EQ(lines[23], SettingLine(22, "Common file file 1", "c1"));
  EXPECT_EQ(lines[25], SettingLine(24, "State 0 file 1", "s0"));
  EXPECT_EQ(lines[46], SettingLine(45, "State 20 file 1", "s20a"));
  EXPECT_EQ(lines[47], SettingLine(46, "State 20 file 2", "s20b"));
}

TEST_F(WristAppTest, BuildSettingsNegativeCountIsZero) {
  std::vector<std::string> lines = ScrLines();
  // Index 15 is the first count, right after the 15 settings. It is taken as no items, so the next
  // line is read as the header count and the total stays at 43.
  lines[15] = "-3";
  files.Add("A.scr", TextLines(lines));
  ReportBuildSettings(session, "A");
  EXPECT_EQ(session.report.LineCount(), 43u);
  EXPECT_EQ(session.report.Line(18), SettingLine(17, "Numbers of Header file(s)", "0"));
}

// A is absent, B is a directory and C is a special file; the three give the same message and no
// error.
TEST_F(WristAppTest, BuildSettingsMissingOrNotARegularFile) {
  files.AddDirectory("B.scr");
  files.AddSpecial("C.scr");
  for (const char* base : {"A", "B", "C"}) {
    session.report.Clear();
    ReportBuildSettings(session, base);
    EXPECT_EQ(Report(), (std::vector<std::string>{"No .scr file", ""})) << base;
  }
}

// Fifteen settings read as empty, then the first count's line is reported before its conversion
// fails: 2 + 15 + 1 = 18 lines, with no closing blank one.
TEST_F(WristAppTest, BuildSettingsEmptyFileEndsAtTheFirstCount) {
  files.Add("A.scr", "");
  EXPECT_EQ(ErrorOf([&] { ReportBuildSettings(session, "A"); }), "\"\" is an invalid integer");
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[1], "File size in bytes: 0");
  EXPECT_EQ(lines[17], SettingLine(16, "Numbers of parameter file(s)", ""));
}

// Unlike a missing file, one that is there but cannot be opened raises an error, and it does so
// before the heading is written.
TEST_F(WristAppTest, BuildSettingsUnopenableFileEndsTheStep) {
  files.FailOpen("A.scr", "Access denied");
  EXPECT_EQ(ErrorOf([&] { ReportBuildSettings(session, "A"); }), "Access denied");
  EXPECT_EQ(session.report.LineCount(), 0u);
}

TEST_F(WristAppTest, BuildSettingsCountRunningPastTheEnd) {
  // Items past the end of the file are reported empty, up to 1,000 of them per group.
  std::vector<std::string> lines(15, "s");
  lines.push_back("1000");
  files.Add("A.scr", TextLines(lines));
  EXPECT_EQ(ErrorOf([&] { ReportBuildSettings(session, "A"); }), "\"\" is an invalid integer");
  // The items take numbers 17 to 1016, past the real end of the file. The error comes from the
  // next count, which reads as empty text.
  EXPECT_EQ(session.report.Line(1017), SettingLine(1016, "Parameter file 1000", ""));

  // A count above the limit still reports 1000 items before it fails, this time with an error
  // about the count itself.
  lines.back() = "2147483647";
  files.Add("B.scr", TextLines(lines));
  session.report.Clear();
  EXPECT_EQ(ErrorOf([&] { ReportBuildSettings(session, "B"); }),
            "Count 2147483647 runs past the end of the file");
  EXPECT_EQ(session.report.LineCount(), 2u + 16 + 1000);
}

// The first 22 bytes hold their own offset plus one, so a field read from the wrong place shows a
// wrong value. Words have the low byte first: offset 9 reads as 0B0AH, 22 as 1234H, 24 as 2000H
// and 26 as BBAAH. The block is 28 bytes long.
std::string ParameterBlock() {
  return Bytes({1,    2,    3,    4,    5,    6,    7,    8,    9,    0x0A,
                0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14,
                0x15, 0x16, 0x34, 0x12, 0x00, 0x20, 0xAA, 0xBB});
}

// The seven surplus bytes count in the file size, 28 + 7 = 35, but give no field line: two heading
// lines, 20 fields and a blank line make 23.
TEST_F(WristAppTest, ParameterBlockFieldsAndLoadAddresses) {
  files.Add("w/A.PAR", ParameterBlock() + "surplus");
  ReportParameterBlock(session, "w/", "A.PAR");
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "==[FILENAME: w/A.PAR]=======");
  EXPECT_EQ(lines[1], "File size in bytes: 35");
  const std::pair<int, const char*> fields[] = {
      {0, "CoreAppSystemDataOffset"}, {1, "NbResTOD"},          {2, "NbResBackup"},
      {3, "NbResTimeZoneCheck"},      {4, "NbResTimer"},        {5, "NbResStopwatch"},
      {6, "NbResSynchroTimer"},       {7, "LcdFlags1"},         {8, "LcdFlags2"},
      {9, "HeapRequireCode"},         {11, "HeapRequireASD"},   {13, "HeapRequireADD"},
      {15, "CoreACDEepromApp"},       {16, "AppType"},          {17, "AppInstance"},
      {18, "ASDaddressOffset"},       {20, "ADDaddressOffset"}, {22, "StateManagerAddress"},
      {24, "BackgroundAddress"},      {26, "BannerMsg"},
  };
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    // A field line opens with its offset in hexadecimal and decimal, 2 + 4 + 2 + 5 + 4 = 17
    // characters, followed by the name in a column 40 wide. The gap between neighbouring offsets
    // is the field's width, one or two bytes.
    EXPECT_EQ(lines[2 + i].substr(0, 17),
              "0x" + Hex(fields[i].first, 4) + " (" + PadNumber(fields[i].first, 5) + ") : ");
    EXPECT_EQ(lines[2 + i].substr(17, 40), PadLeft(fields[i].second, 40));
  }
  EXPECT_EQ(lines[11], FieldLine(9, "HeapRequireCode", 0x0B0A, 4));
  EXPECT_EQ(lines[21], FieldLine(26, "BannerMsg", 0xBBAA, 4));
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(session.StateManagerAddress, 0x1234);
  EXPECT_EQ(session.BackgroundAddress, 0x2000);
}

// An address changes only if both its bytes could be read. With 23 bytes the word at 22 is cut in
// half, so both addresses keep their old values after 17 fields; with 25 the first is stored; with
// 27 both are, and the read fails at offset 26.
TEST_F(WristAppTest, ShortParameterBlockKeepsTheAddressesItDidNotReach) {
  struct Case {
    std::size_t length;
    std::int32_t stateManager;
    std::int32_t background;
    std::size_t lines;
  };
  const Case cases[] = {{23, 7, 9, 2 + 17}, {25, 0x1234, 9, 2 + 18}, {27, 0x1234, 0x2000, 2 + 19}};
  for (const Case& c : cases) {
    files.Add("A.PAR", ParameterBlock().substr(0, c.length));
    session.report.Clear();
    // Set again for every case, because the previous one may have stored new addresses. 7 and 9
    // differ from anything the block holds for these fields.
    session.StateManagerAddress = 7;
    session.BackgroundAddress = 9;
    EXPECT_EQ(ErrorOf([&] { ReportParameterBlock(session, "", "A.PAR"); }),
              "Read past end of file");
    EXPECT_EQ(session.StateManagerAddress, c.stateManager) << c.length;
    EXPECT_EQ(session.BackgroundAddress, c.background) << c.length;
    EXPECT_EQ(session.report.LineCount(), c.lines) << c.length;
  }
}

TEST_F(WristAppTest, CompanionFilesThatCannotBeOpened) {
  // An empty companion name leaves just the directory part, "w/", so that path has to exist as a
  // directory for the first case.
  files.AddDirectory("w/");
  files.AddDirectory("w/sub");
  files.AddSpecial("w/fifo");
  files.FailOpen("w/locked", "Access denied");
  // The last name needs its explicit length of 7: built from the literal alone, the string would
  // end at the zero byte and become the ordinary name A.PAR.
  const std::pair<std::string, const char*> cases[] = {
      {"", "Is a directory"},         {"sub", "Is a directory"},
      {"fifo", "Not a regular file"}, {"locked", "Access denied"},
      {"missing", "File not found"},  {std::string("A.PAR\0x", 7), "Invalid filename"},
  };
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(ErrorOf([&] { ReportParameterBlock(session, "w/", name); }), message) << name;
    EXPECT_EQ(ErrorOf([&] { ReportDatabaseFile(session, "w/", name, 2); }), message) << name;
  }
  // The errors arise before the heading is written, so none of the calls leaves a line behind.
  EXPECT_EQ(session.report.LineCount(), 0u);
}

TEST_F(WristAppTest, DatabaseStructuresWithoutALayoutShowOnlyTheHeader) {
  files.Add("D.DB", "xyz");
  // Zero and the number after the last known structure stand for unknown ones; this relies on the
  // list ending with its highest number. The loop adds the known structures that have no reader.
  std::vector<int> numbers = {0, DatabaseStructures().back().number + 1};
  for (const DatabaseStructure& structure : DatabaseStructures()) {
    if (structure.read == nullptr) numbers.push_back(structure.number);
  }
  // Two unknown numbers and two without a reader. A layout that gains a reader changes this count
  // and has to leave this test.
  EXPECT_EQ(numbers.size(), 4u) << "variable-sized and link-list layouts are not read";
  for (const int structure : numbers) {
    session.report.Clear();
    ReportDatabaseFile(session, "", "D.DB", structure);
    EXPECT_EQ(Report(),
              (std::vector<std::string>{"==[FILENAME: D.DB]=======", "File size in bytes: 3"}));
  }
}

// A listener that needs the bytes of a database whose layout is not read: told them after the
// section's lines, or not at all when they cannot be read; the report is the same either way.
class ContentListener final : public RecordListener {
 public:
  explicit ContentListener(bool wants) : wants_(wants) {}

  // Records, content and section ends go into one list, so a test can compare the order of the
  // calls as well as their text.
  void OnRecord(const Record& record) override { events.push_back(std::string(record.text)); }
  void OnSectionEnd(const Section&) override { events.push_back("end"); }
  bool WantsContent() const override { return wants_; }
  void OnContent(const Section& section, std::span<const std::uint8_t> bytes) override {
    // The bytes need not end in a zero, so the string is built from pointer and size.
    events.push_back(std::string(RoleName(section.role)) + ": " +
                     std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  std::vector<std::string> events;

 private:
  bool wants_;
};

// Structures 3 and 0 have no layout that is read, so their three bytes can reach the listener just
// through OnContent, after the two heading lines and before the section's end.
TEST_F(WristAppTest, TheContentOfADatabaseNotReadIsToldToAListenerThatNeedsIt) {
  const std::vector<std::string> lines = {"==[FILENAME: D.DB]=======", "File size in bytes: 3"};
  const struct {
    bool wants;
    std::size_t readable;  // of the file's bytes
    int structure;
    std::vector<std::string> events;
  } cases[] = {
      {true, 3, 3, {lines[0], lines[1], "database: xyz", "end"}},
      {true, 3, 0, {lines[0], lines[1], "database: xyz", "end"}},
      // Gone short since its size was read: nothing told, nothing reported.
      {true, 2, 3, {lines[0], lines[1], "end"}},
      {false, 3, 3, {lines[0], lines[1], "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events.size());
    files.Add("D.DB", "xyz");
    // Limits what can be read while the reported size stays 3; this is how a file that shrank
    // after its size was taken is imitated.
    files.Truncate("D.DB", c.readable);
    session.report.Clear();
    ContentListener listener(c.wants);
    session.SetRecordListener(&listener);
    EXPECT_EQ(ErrorOf([&] { ReportDatabaseFile(session, "", "D.DB", c.structure); }), "");
    // The listener lives for one pass of the loop, the session for the whole test, so it must be
    // detached before it goes out of scope.
    session.SetRecordListener(nullptr);
    EXPECT_EQ(listener.events, c.events);
    EXPECT_EQ(Report(), lines);
  }
  // A layout that is read tells its bytes by its lines.
  files.Add("D.DB", Bytes({0, 0, 0, 0, 3, 0, 0, 5}));
  // The loop left D.DB with three readable bytes; the eight of the new content are needed for its
  // header to be read.
  files.Truncate("D.DB", 8);
  ContentListener listener(true);
  session.SetRecordListener(&listener);
  ReportDatabaseFile(session, "", "D.DB", 2);
  session.SetRecordListener(nullptr);
  for (const std::string& event : listener.events) EXPECT_FALSE(event.starts_with("database:"));
}

TEST_F(WristAppTest, FixedSizedDatabase) {
  // h = 4: N and R, then one more header byte; two records of two bytes; a surplus byte.
  files.Add("D.DB", Bytes({0x20, 0, 0x10, 0, 4, 2, 0, 2, 0xEE, 0xA1, 0xA2, 0xB1, 0xB2, 0xFF}));
  // The five leading bytes are followed by h = 4 header bytes: N in two, R in one and EE as the
  // rest. Records start at 5 + 4 = 9 and take R = 2 bytes each, so the second is at 11. The FF at
  // 13 belongs to no record and is not shown.
  ReportDatabaseFile(session, "", "D.DB", 2);
  const auto expected = std::vector<std::string>{
      "==[FILENAME: D.DB]=======",
      "File size in bytes: 14",
      "-- Fixed-sized random database type ----------------------------",
      FieldLine(0, "Allocation size", 0x20, 4),
      FieldLine(2, "Database Size", 0x10, 4),
      FieldLine(4, "App specific Header Size", 4, 2),
      "-- Specific Header block ---------------------------------------",
      FieldLine(5, "Number of records", 2, 4),
      FieldLine(7, "Record Size", 2, 2),
      DumpLine(8, "EE "),
      "-- Record Data 001 ---------------------------------------------",
      DumpLine(9, "A1 A2 "),
      "-- Record Data 002 ---------------------------------------------",
      DumpLine(11, "B1 B2 "),
  };
  EXPECT_EQ(Report(), expected);
  for (const std::string& line : expected) {
    if (line.starts_with("--")) {
      EXPECT_EQ(line.size(), 64u) << line;
    }
  }
  // Offset 9 is where A1 lies in the file; an image byte still zero there shows that it was not
  // loaded.
  EXPECT_EQ(session.image.ReadImageByte(9), 0) << "database bytes never enter the image";
}

TEST_F(WristAppTest, FixedSizedDatabaseEdgeCases) {
  // N = 0: no records; R = 0 with N = 2: two rules without dumps; h = 3: no header dump.
  files.Add("N0.DB", Bytes({0, 0, 0, 0, 3, 0, 0, 5}));
  ReportDatabaseFile(session, "", "N0.DB", 2);
  // Seven lines: the title rule, three fields, the header rule, and N and R. With h = 3 those two
  // fill the header, so no dump follows.
  EXPECT_EQ(session.report.LineCount(), 2u + 7);

  files.Add("R0.DB", Bytes({0, 0, 0, 0, 3, 2, 0, 0}));
  session.report.Clear();
  ReportDatabaseFile(session, "", "R0.DB", 2);
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 2u + 7 + 2);
  EXPECT_EQ(lines[9], "-- Record Data 001 ---------------------------------------------");
  EXPECT_EQ(lines[10], "-- Record Data 002 ---------------------------------------------");

  // N = 2 and R = 4 ask for eight record bytes, but five are there. Record 1 takes four; record 2
  // has its rule written before the read fails, which leaves that rule as the last line.
  files.Add("T.DB", Bytes({0, 0, 0, 0, 3, 2, 0, 4, 1, 2, 3, 4, 5}));
  session.report.Clear();
  EXPECT_EQ(ErrorOf([&] { ReportDatabaseFile(session, "", "T.DB", 2); }), "Read past end of file");
  EXPECT_EQ(Report().back(), "-- Record Data 002 ---------------------------------------------");
}

TEST_F(WristAppTest, SequentialDatabase) {
  // D = 9, h = 3: one header byte, then D - h - 4 = 2 record bytes; D - 1 bytes in all.
  files.Add("S.DB", Bytes({0x40, 0, 9, 0, 3, 0xC1, 0xD1, 0xD2, 0xFF}));
  // The header byte C1 is at offset 5 and the record D1 D2 at 6 and 7. The FF at offset 8 lies
  // beyond them and stays out of the report.
  ReportDatabaseFile(session, "", "S.DB", 1);
  EXPECT_EQ(Report(), (std::vector<std::string>{
                          "==[FILENAME: S.DB]=======",
                          "File size in bytes: 9",
                          "-- Sequential Database type ------------------------------------",
                          FieldLine(0, "Allocation size", 0x40, 4),
                          FieldLine(2, "Database Size", 9, 4),
                          FieldLine(4, "App specific Header Size", 3, 2),
                          "-- Specific Header block ---------------------------------------",
                          DumpLine(5, "C1 "),
                          "-- Record #0 ---------------------------------------------------",
                          DumpLine(6, "D1 D2 "),
                      }));
}

// The error comes when a size is first needed, so the lines before it remain. A sequential header
// needs h of at least 2; D = 5 with h = 2 would give 5 - 2 - 4 = -1 record bytes; a fixed-sized
// header needs at least 3 for N and R.
TEST_F(WristAppTest, DatabaseHeaderThatContradictsItself) {
  struct Case {
    const char* name;
    std::string bytes;
    int structure;
    const char* message;
    // Null where the last line is not a rule but a field line, which is compared after the loop
    // instead.
    const char* lastLine;
  };
  const Case cases[] = {
      {"seq h=1", Bytes({0, 0, 9, 0, 1, 7, 7, 7, 7}), 1, "Invalid header size 1",
       "-- Specific Header block ---------------------------------------"},
      {"seq D<h+4", Bytes({0, 0, 5, 0, 2, 7, 7, 7, 7}), 1, "Invalid database size 5",
       "-- Record #0 ---------------------------------------------------"},
      {"fixed h=2", Bytes({0, 0, 0, 0, 2, 1, 0, 1, 7, 7}), 2, "Invalid header size 2", nullptr},
  };
  for (const Case& c : cases) {
    files.Add("X.DB", c.bytes);
    session.report.Clear();
    EXPECT_EQ(ErrorOf([&] { ReportDatabaseFile(session, "", "X.DB", c.structure); }), c.message)
        << c.name;
    if (c.lastLine) {
      EXPECT_EQ(Report().back(), c.lastLine) << c.name;
    }
  }
  // Relies on the fixed-sized case being the last in the table, as the report still holds its
  // lines here.
  EXPECT_EQ(Report().back(), FieldLine(7, "Record Size", 1, 2));

  // h = 2 is the smallest sequential header: a rule without dump lines.
  files.Add("H2.DB", Bytes({0, 0, 7, 0, 2, 0xD1, 0xD2}));
  session.report.Clear();
  ReportDatabaseFile(session, "", "H2.DB", 1);
  // The two rules stand next to each other, which shows that an empty header produces no dump line
  // between them.
  EXPECT_EQ(Report()[6], "-- Specific Header block ---------------------------------------");
  EXPECT_EQ(Report()[7], "-- Record #0 ---------------------------------------------------");
}

// Without the section every key reads as empty. The empty parameter file name then leads to "w/"
// itself, and opening that gives the error, after the summary and the note about the absent
// w/A.scr have been reported.
TEST_F(WristAppTest, DescriptorWithoutItsSectionFailsOnTheDirectory) {
  files.Add("w/A.app", "[Other]\nName=x\n");
  files.AddDirectory("w/");
  EXPECT_EQ(ErrorOf([&] { AnalyzeWristApp(session, "w/A.app"); }), "Is a directory");
  EXPECT_EQ(Report(), (std::vector<std::string>{
                          "", "** Wristapp analysis **", "", "==[FILENAME: w/A.app]=======",
                          "Name=", "Description=", "Banner line 1=", "Banner line 2=",
                          "Version required=", "Parameter file=", "Code file=", "Database file=",
                          "Password Support=", "Application interface=", "", "No .scr file", ""}));
}

TEST_F(WristAppTest, SummaryShowsTheDescriptorsKeys) {
  files.Add("w/TIMER.APP",
            "[wristapp]\nname=Timer\nDescription=Counts down\nLine1=TIMER\nLine2=v1\n"
            "Version Required=2\nPAR=TIMER.PAR\nCODE=TIMER.COD\nDB=\nPassword Support=No\n"
            "App Interface=3\n");
  files.Add("w/TIMER.scr", TextLines(ScrLines()));
  files.Add("w/TIMER.PAR", ParameterBlock());
  // TIMER.COD is not among the files, so an error is expected; the lines and addresses from the
  // steps before it must survive. The extension, section and key names are written in other cases
  // than usual and are still recognised.
  EXPECT_NE(ErrorOf([&] { session.Load("w/TIMER.APP"); }), "");
  const auto lines = Report();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 15),
            (std::vector<std::string>{
                "Name=Timer", "Description=Counts down", "Banner line 1=TIMER", "Banner line 2=v1",
                "Version required=2", "Parameter file=TIMER.PAR", "Code file=TIMER.COD",
                "Database file=", "Password Support=No", "Application interface=3", ""}));
  EXPECT_EQ(lines[15], "==[FILENAME: w/TIMER.scr]=======");
  // The build settings report takes 43 lines, its closing blank one included, so the next heading
  // stands at 15 + 43 = 58.
  EXPECT_EQ(lines[58], "==[FILENAME: w/TIMER.PAR]=======");
  EXPECT_EQ(session.StateManagerAddress, 0x1234);
}

// What counts is the text after the last dot of the file name itself: .bak and .x are not known,
// and the dot in the directory release.2 gives watch no extension. Load then returns false and
// raises no error.
TEST_F(WristAppTest, OtherExtensionsAppendNothing) {
  for (const char* path : {"w/watch.app.bak", "w/release.2/watch", "w/a.tsk.x"}) {
    EXPECT_FALSE(session.Load(path)) << path;
  }
  EXPECT_EQ(session.report.LineCount(), 0u);
}

}  // namespace
}  // namespace quillon
