// SPDX-License-Identifier: MIT
// The typed records a report writer gives its listener: each line's kind and members, and the
// lines' texts adding up to the report itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Checks.h"
#include "MemoryFiles.h"
#include "TempDir.h"
#include "analysis/Session.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Runs whole analyses of the example programs with a listener attached and compares what it was
// told with hand-written expectations. One listener copies each record into a form that outlives
// the call, so that records can be looked up by their text afterwards. Another writes down the
// starts and ends of sections and blocks while checking that they pair up. Further tests cut files
// short, leave them out or throw from the listener, to pin down what stays open after an error. A
// listener has to be set before the load, since it is told of lines only as they are made.
const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

// A record that owns its texts.
struct Kept {
  // The defaults stand for "not given": an expected record sets only what its kind carries, and
  // the rest has to match these values.
  RecordKind kind = RecordKind::Text;
  std::string text;
  std::uint64_t offset = 0;
  std::string name;
  std::uint32_t value = 0;
  int size = 0;
  std::string bytes;
  std::uint32_t address = 0;
  std::string mnemonic, operands, label;
  // Negative means that the instruction has no target; 0 would be a real address.
  std::int32_t target = -1;
  std::string targetText;
  bool targetRelative = false;
  std::string path;
  std::uint64_t fileSize = 0;
  std::int64_t number = 0;
  std::string valueText;

  // Compares every member, so a record that carries something foreign to its kind fails as surely
  // as one that lacks something.
  bool operator==(const Kept&) const = default;
};

// GoogleTest finds this by its name and argument type, and prints a readable record when a
// comparison fails.
void PrintTo(const Kept& r, std::ostream* os) {
  *os << KindName(r.kind) << " \"" << r.text << "\" offset=" << r.offset << " name=" << r.name
      << " value=" << r.value << " size=" << r.size << " bytes=" << r.bytes
      << " address=" << r.address << " mnemonic=" << r.mnemonic << " operands=" << r.operands
      << " label=" << r.label << " target=" << r.target << " targetText=" << r.targetText
      << " path=" << r.path << " fileSize=" << r.fileSize << " number=" << r.number
      << " valueText=" << r.valueText;
}

// Checks each record against the session's report at the moment it arrives, then stores an owning
// copy. It only refers to the session, which therefore has to outlive it.
class Collector final : public RecordListener {
 public:
  explicit Collector(const Session& session) : session_(session) {}

  // The line count equals the record's line plus one only if the record is told right after its
  // line was appended, so telling it late or ahead of the line fails here.
  void OnRecord(const Record& r) override {
    // Each record knows its line; the bytes themselves and their digits agree; a target is named
    // by its label where it has one, else by its address.
    EXPECT_EQ(r.line + 1, session_.report.LineCount()) << r.text;
    EXPECT_EQ(session_.report.Line(r.line), r.text);
    // Two digits a byte without blanks: the bytes 02 and 00 have to give "0200".
    std::string digits;
    for (const std::uint8_t byte : r.data) digits += Hex(byte, 2);
    EXPECT_EQ(digits, r.bytes) << r.text;
    Kept kept;
    kept.kind = r.kind;
    kept.text = r.text;
    kept.offset = r.offset;
    kept.name = r.name;
    kept.value = r.value;
    kept.size = r.size;
    kept.bytes = r.bytes;
    // Only a listing line is known to have an instruction to dereference. For the other kinds the
    // address, the operands and the target stay at their defaults.
    if (r.kind == RecordKind::Listing) {
      const Instruction& instruction = *r.instruction;
      EXPECT_EQ(r.text.substr(r.spans.mnemonicColumn, r.Mnemonic().size()), r.Mnemonic()) << r.text;
      EXPECT_TRUE(r.text.ends_with(r.Operands())) << r.text;
      // Compares addresses, not contents: the record has to show the instruction's own bytes and
      // not a copy of them.
      EXPECT_EQ(r.data.data(), instruction.Bytes().data());
      // The sign is tested before the cast to 16 bits, which would turn -1 into the address 0xFFFF
      // and look up a label for it.
      if (instruction.target >= 0) {
        const std::string_view label =
            session_.labels.Lookup(static_cast<std::uint16_t>(instruction.target));
        // Without a label the target is spelled as four hex digits and an H, as 0x1411 gives
        // "1411H".
        EXPECT_EQ(r.TargetText(), label.empty()
                                      ? Hex(static_cast<std::uint32_t>(instruction.target), 4) + "H"
                                      : std::string(label))
            << r.text;
      }
      kept.address = static_cast<std::uint32_t>(instruction.address);
      kept.mnemonic = r.Mnemonic();
      kept.operands = r.Operands();
      kept.label = r.Label();
      kept.target = instruction.target;
      kept.targetText = r.TargetText();
      kept.targetRelative = instruction.relative;
    }
    kept.path = r.path;
    kept.fileSize = r.fileSize;
    kept.number = r.number;
    kept.valueText = r.valueText;
    records.push_back(std::move(kept));
  }
  // In the order told, which is the order of the report's lines.
  std::vector<Kept> records;

 private:
  const Session& session_;
};

// Runs `path` in a fresh session with the example labels and records every line. The lines
// appended before an error that ends the analysis are kept.
struct RecordedRun {
  // The labels, the options and the listener are all in place before the load, which does the
  // whole analysis within this constructor. An error is caught and noted in `failed`, so a test
  // can still look at the records that came before it.
  explicit RecordedRun(const std::string& path, int dbStructure = 2, bool code = true,
                       bool listing = true) {
    session.LoadLabels((kExamples / "labels.cfg").string());
    session.options.dbStructure = dbStructure;
    session.options.displayCodeBlock = code;
    session.options.displayDisassembly = listing;
    // The session keeps the address of a member of this object, so the object has to stay where it
    // was built while the session is in use.
    session.SetRecordListener(&collector);
    failed = !testing::ErrorOf([&] { session.Load(path); }).empty();
  }

  // Gives the first record with exactly this text, or null. Texts can repeat, as blank lines do,
  // and then the later ones are not seen. The pointer leads into the run's own records and is good
  // only as long as the run is.
  const Kept* Find(const std::string& text) const {
    for (const Kept& record : collector.records)
      if (record.text == text) return &record;
    return nullptr;
  }

  // Declared before the collector because members are built in this order and the collector's
  // initializer binds to the session.
  Session session;
  Collector collector{session};
  bool failed = false;
};

// The base of the other builders: whatever they do not set stays at its default and is compared as
// such.
Kept Of(RecordKind kind, std::string text) {
  Kept r;
  r.kind = kind;
  r.text = std::move(text);
  return r;
}

// The bytes stay empty, so a field's record is expected to give its value and size but no digits.
Kept Field(std::string text, std::uint64_t offset, std::string name, std::uint32_t value,
           int size) {
  Kept r = Of(RecordKind::Field, std::move(text));
  r.offset = offset;
  r.name = std::move(name);
  r.value = value;
  r.size = size;
  return r;
}

// Leaves offset, name, value and size at zero: a listing line is placed by its address and not by
// an offset in the file.
Kept Listing(std::string text, std::uint32_t address, std::string bytes, std::string mnemonic,
             std::string operands, std::string label, std::int32_t target,
             std::string targetText = "") {
  Kept r = Of(RecordKind::Listing, std::move(text));
  r.address = address;
  r.bytes = std::move(bytes);
  r.mnemonic = std::move(mnemonic);
  r.operands = std::move(operands);
  r.label = std::move(label);
  r.target = target;
  r.targetText = std::move(targetText);
  // JRS is the one mnemonic among the expected lines whose target is relative, so the flag follows
  // from it and needs no argument.
  r.targetRelative = r.mnemonic == "JRS";
  return r;
}

// For the kinds that pair a name with a text. `number` is the setting's or descriptor line's
// number, and zero where the line has none.
Kept Named(RecordKind kind, std::string text, std::string name, std::string valueText,
           std::int64_t number = 0) {
  Kept r = Of(kind, std::move(text));
  r.name = std::move(name);
  r.valueText = std::move(valueText);
  r.number = number;
  return r;
}

TEST(RecordTest, EveryKindCarriesItsMembers) {
  const std::string app = (kExamples / "wristapp" / "WATCH.app").string();
  const RecordedRun run(app);
  ASSERT_FALSE(run.failed);

  // Two bytes take six columns and 34 blanks fill them up to 40. The sixteen bytes of the next
  // dump take 48, so that line runs past the padding.
  Kept dump = Of(RecordKind::Dump, "0x0007 (00007) : 02 00 " + std::string(34, ' '));
  dump.offset = 7;
  dump.bytes = "0200";
  Kept wide =
      Of(RecordKind::Dump, "0x0012 (00018) : CE D0 11 02 96 01 E6 12 CE D0 10 02 80 32 64 E4 ");
  wide.offset = 18;
  wide.bytes = "CED011029601E612CED01002803264E4";
  Kept address =
      Of(RecordKind::Address, std::string(41, ' ') + "Absolute address =    83 (0x0053)");
  // The offset is the address that the line shows, 83 or 0x53, and not a position put before it.
  address.offset = 83;
  Kept name = Of(RecordKind::FileName, "==[FILENAME: " + app + "]=======");
  name.path = app;
  Kept size = Of(RecordKind::Size, "File size in bytes: 159");
  size.fileSize = 159;

  // Looked up by text, so their order is free. The relative jumps count from their own last byte:
  // E6 12 at 0x1006 ends at 0x1007 and leads to 0x1019, while F1 F7 at 0x1028 goes back nine from
  // 0x1029 to 0x1020. The jump to 0x1411 has no label there and shows the address instead.
  const Kept expected[] = {
      Field("0x0016 (00022) :                      StateManagerAddress =  5120 (0x1400)", 22,
            "StateManagerAddress", 5120, 2),
      Field("0x0001 (00001) :                                 NbResTOD =     1 (0x01)", 1,
            "NbResTOD", 1, 1),
      dump,
      wide,
      Listing("Background:1000 CE D0 11 02 LD   A, [AppFlags]", 0x1000, "CED01102", "LD",
              "A, [AppFlags]", "Background", 0x0211, "AppFlags"),
      Listing("1006 E6 12       JRS  Z, BackgroundDone", 0x1006, "E612", "JRS", "Z, BackgroundDone",
              "", 0x1019, "BackgroundDone"),
      Listing("1028 F1 F7       JRS  TensLoop", 0x1028, "F1F7", "JRS", "TensLoop", "", 0x1020,
              "TensLoop"),
      Listing("1402 E7 0E       JRS  NZ, 1411H", 0x1402, "E70E", "JRS", "NZ, 1411H", "", 0x1411,
              "1411H"),
      Listing("100D 32 64       CP   A, #64H", 0x100D, "3264", "CP", "A, #64H", "", -1),
      Listing("BackgroundDone:1019 F8          RET  ", 0x1019, "F8", "RET", "", "BackgroundDone",
              -1),
      address,
      name,
      size,
      Named(RecordKind::Setting, "02" + std::string(30, ' ') + "Folder name = WATCH", "Folder name",
            "WATCH", 2),
      Named(RecordKind::Setting, "15           Numbers of type of source file = 5",
            "Numbers of type of source file", "5", 15),
      // The descriptor's fifth line, "Line1=COUNTER", gives it.
      Named(RecordKind::Summary, "Banner line 1=COUNTER", "Banner line 1", "COUNTER", 5),
      Named(RecordKind::Title, "** Wristapp analysis **", "Wristapp analysis", ""),
      Named(RecordKind::Rule, "-- COMMON code block -------------------------------------------",
            "COMMON code block", ""),
      Named(RecordKind::Rule, "-- Record Data 002 ---------------------------------------------",
            "Record Data 002", ""),
      Of(RecordKind::Blank, ""),
  };
  for (const Kept& record : expected) {
    const Kept* found = run.Find(record.text);
    // Ends the test here if the line is absent, before the pointer is used.
    ASSERT_NE(found, nullptr) << record.text;
    EXPECT_EQ(*found, record);
  }
}

TEST(RecordTest, AMissingSettingsFileIsATextLine) {
  TempDir dir;
  // All the companions but WATCH.scr, so the settings are the only thing missing and the analysis
  // can run to its end.
  for (const char* name : {"WATCH.app", "WATCH.PAR", "WATCH.COD", "WATCH.DB"})
    fs::copy_file(kExamples / "wristapp" / name, dir.Path(name));
  const RecordedRun run(dir / "WATCH.app");
  ASSERT_FALSE(run.failed);
  const Kept* missing = run.Find("No .scr file");
  ASSERT_NE(missing, nullptr);
  // The line is plain text: the record names no file, neither as its name nor as its path.
  EXPECT_EQ(*missing, Of(RecordKind::Text, "No .scr file"));
}

// Every line gets a line end, the last one too, so the report's own text has to close its last
// line in the same way to be equal.
std::string JoinedTexts(const std::vector<Kept>& records) {
  std::string text;
  for (const Kept& record : records) text += record.text + "\r\n";
  return text;
}

// Whatever the options and however far an analysis gets, the records' texts are the report's
// lines: each companion of both examples is also cut short at a few places so that the analysis
// ends with an error in each of its steps.
TEST(RecordTest, TextsAreTheReportLineByLine) {
  struct Build {
    std::string folder, descriptor;
    std::vector<std::string> companions;
  };
  const Build builds[] = {
      {"wristapp", "WATCH.app", {"WATCH.scr", "WATCH.PAR", "WATCH.COD", "WATCH.DB"}},
      {"task", "TICK.tsk", {"TICK.psc", "TICK.COD"}},
  };
  // Counts the cut runs that ended in an error, so that the loops below can't pass without having
  // met any.
  int failures = 0;
  for (const Build& build : builds) {
    const std::string descriptor = (kExamples / build.folder / build.descriptor).string();
    // Four structures and two settings of the flags make eight runs for each example. Code blocks
    // and listing are switched against each other, so just one of them is on in a run.
    for (int dbStructure = 1; dbStructure <= 4; ++dbStructure) {
      for (const bool code : {false, true}) {
        const RecordedRun run(descriptor, dbStructure, code, !code);
        ASSERT_FALSE(run.failed) << descriptor;
        // Compared inside EXPECT_TRUE, so a mismatch reports only that the texts differ and does
        // not print two whole reports.
        EXPECT_TRUE(JoinedTexts(run.collector.records) == run.session.report.Text("\r\n"));
      }
    }
    for (const std::string& companion : build.companions) {
      const std::string whole = TempDir::Read((kExamples / build.folder / companion).string());
      // Nothing at all, the first third, and all but the last byte. The last of these needs a file
      // that is not empty, since the size is unsigned and would wrap below zero.
      for (const std::size_t cut : {std::size_t{0}, whole.size() / 3, whole.size() - 1}) {
        // A fresh folder for each cut: copy_file fails on a file that already exists, and an
        // earlier cut must not carry over.
        TempDir dir;
        for (const auto& entry : fs::directory_iterator(kExamples / build.folder))
          fs::copy_file(entry.path(), dir.Path("") / entry.path().filename());
        // Overwrites the copy in the temporary folder; the examples themselves are only read.
        dir.Write(companion, whole.substr(0, cut));
        const RecordedRun run(dir / build.descriptor);
        // Adds one for a failed run and nothing for one that got through.
        failures += run.failed;
        EXPECT_TRUE(JoinedTexts(run.collector.records) == run.session.report.Text("\r\n"))
            << companion << " cut at " << cut;
      }
    }
  }
  // There are six companions with three cuts each, so at least 10 of the 18 runs have to fail.
  EXPECT_GE(failures, 10);  // the cuts do reach the error paths
}

// The structure as a listener is told it: a line for each start and end of a section or block,
// each record checked to belong to the section and block open at the time.
class Trace final : public RecordListener {
 public:
  void OnSectionStart(const Section& section) override {
    EXPECT_EQ(section_, nullptr) << "sections do not nest";
    // The address is kept and not a copy, so that the records and the end can be checked to refer
    // to this very object. It has to stay alive until the section ends.
    section_ = &section;
    // Only the last part of the path is written down, so a trace reads the same for the examples
    // and for a temporary folder.
    lines.push_back("section " + std::string(RoleName(section.role)) + " " +
                    fs::path(std::string(section.file)).filename().string() +
                    (section.missing ? " missing" : ""));
  }
  // The order matters: a block has to be closed before its section, and a section before the next
  // one starts.
  void OnSectionEnd(const Section& section) override {
    EXPECT_EQ(&section, section_);
    EXPECT_EQ(block_, nullptr) << "a block ends before its section";
    section_ = nullptr;
    lines.push_back("end");
  }
  void OnBlockStart(const Block& block) override {
    EXPECT_NE(section_, nullptr) << "a block lies in a section";
    EXPECT_EQ(block_, nullptr) << "blocks do not nest";
    block_ = &block;
    // Name, number and load address, in decimal: STATE 00 loads at 5120, which is 0x1400. A block
    // without a number or a load address shows -1.
    lines.push_back("  block " + std::string(block.name) + " " + std::to_string(block.number) +
                    " " + std::to_string(block.load));
  }
  void OnBlockEnd(const Block& block) override {
    EXPECT_EQ(&block, block_);
    block_ = nullptr;
    lines.push_back("  end");
  }
  // A record always needs a section but not a block: outside of blocks both pointers have to be
  // null.
  void OnRecord(const Record& record) override {
    EXPECT_NE(record.section, nullptr) << record.text;
    EXPECT_EQ(record.section, section_) << record.text;
    EXPECT_EQ(record.block, block_) << record.text;
    // Where a few lines are: "block|name".
    if (record.kind == RecordKind::Field || record.kind == RecordKind::Blank)
      places.push_back((record.block != nullptr ? std::string(record.block->name) : "") + "|" +
                       std::string(record.name));
  }

  std::vector<std::string> lines;
  // One entry for each field or blank line, in report order, so that neighbours can be compared. A
  // blank line outside any block gives just "|".
  std::vector<std::string> places;

 private:
  // What is open now, null for nothing. After an error these stay set, so a trace that saw one
  // can't serve another load.
  const Section* section_ = nullptr;
  const Block* block_ = nullptr;
};

TEST(RecordTest, SectionsAndBlocksAreToldAsTheAnalysesReadThem) {
  // A wristapp's sections up to its database, then those of the database.
  const auto wristapp = [](std::vector<std::string> database) {
    std::vector<std::string> trace = {"section descriptor WATCH.app",
                                      "end",
                                      "section build settings WATCH.scr",
                                      "end",
                                      "section parameter block WATCH.PAR",
                                      "end",
                                      "section code file WATCH.COD",
                                      "  block COMMON -1 4096",
                                      "  end",
                                      "  block STATE 00 0 5120",
                                      "  end",
                                      "  block STATE 01 1 5120",
                                      "  end",
                                      "end",
                                      "section database WATCH.DB"};
    trace.insert(trace.end(), database.begin(), database.end());
    trace.push_back("end");
    return trace;
  };
  const struct {
    std::string descriptor;
    int dbStructure;
    std::vector<std::string> trace;
  } cases[] = {
      {"wristapp/WATCH.app", 2,
       wristapp({"  block Header -1 -1", "  end", "  block Record #1 1 -1", "  end",
                 "  block Record #2 2 -1", "  end", "  block Record #3 3 -1", "  end"})},
      // The sequential structure has a header and one record; 3 and 4 are not read.
      {"wristapp/WATCH.app", 1,
       wristapp({"  block Header -1 -1", "  end", "  block Record #0 0 -1", "  end"})},
      {"wristapp/WATCH.app", 3, wristapp({})},
      {"task/TICK.tsk",
       2,
       {"section descriptor TICK.tsk", "end", "section task settings TICK.psc", "end",
        "section task code file TICK.COD", "  block SECOND -1 62234", "  end",
        "  block MINUTE -1 62234", "  end", "  block HOUR -1 62234", "  end",
        "  block DAY -1 62234", "  end", "end"}},
  };
  for (const auto& c : cases) {
    // A new session and trace for each case, so that nothing is carried over from the one before.
    Session session;
    session.options.dbStructure = c.dbStructure;
    Trace trace;
    session.SetRecordListener(&trace);
    session.Load((kExamples / c.descriptor).string());
    EXPECT_EQ(trace.lines, c.trace) << c.descriptor << " " << c.dbStructure;
  }

  // A field is named by its block and name; the lines between blocks lie in no block.
  Session session;
  Trace trace;
  session.SetRecordListener(&trace);
  session.Load((kExamples / "wristapp" / "WATCH.app").string());
  // The index of the first such place, or the size of the list if there is none. A caller has to
  // compare it with the size before using it as an index.
  const auto at = [&trace](const std::string& place) {
    return std::find(trace.places.begin(), trace.places.end(), place) - trace.places.begin();
  };
  const auto reserved = at("STATE 00|Reserved");
  ASSERT_LT(reserved, std::ssize(trace.places));
  // The field told just before Reserved is the block's size, and it already lies in the same
  // block.
  EXPECT_EQ(trace.places[static_cast<std::size_t>(reserved) - 1],
            "STATE 00|STATE 0 code block size");
  // Just before the first field of STATE 01 comes a blank line that belongs to no block, so STATE
  // 00 has ended by then.
  EXPECT_EQ(trace.places[static_cast<std::size_t>(at("STATE 01|STATE 1 code block size")) - 1],
            "|");
  EXPECT_LT(at("Header|Allocation size"), std::ssize(trace.places));
  // Two fields share this name, and the block tells them apart: the first lies in no block, the
  // later one in the database's header.
  EXPECT_LT(at("|Allocation size"), at("Header|Allocation size"));
}

TEST(RecordTest, ASettingsFileThatIsMissingIsASectionOfItsOwn) {
  TempDir dir;
  // Neither the settings nor the database are copied. The first is passed over with a section
  // marked missing; the second stops the load with the error expected below.
  for (const char* name : {"WATCH.app", "WATCH.PAR", "WATCH.COD"})
    fs::copy_file(kExamples / "wristapp" / name, dir.Path(name));
  Session session;
  Trace trace;
  session.SetRecordListener(&trace);
  EXPECT_EQ(testing::ErrorOf([&] { session.Load(dir / "WATCH.app"); }), "File not found");
  ASSERT_GE(trace.lines.size(), 4u);
  EXPECT_EQ(trace.lines[2], "section build settings WATCH.scr missing");
  EXPECT_EQ(trace.lines[3], "end");
  // A database file that is not there ends the analysis in its section.
  EXPECT_EQ(trace.lines.back(), "section database WATCH.DB");
}

// What an error cuts short is not ended, and stays the place the analysis ended in until the next
// load starts afresh.
TEST(RecordTest, AnErrorLeavesItsSectionAndBlockOpen) {
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(kExamples / "wristapp"))
    fs::copy_file(entry.path(), dir.Path("") / entry.path().filename());
  const std::string code = TempDir::Read((kExamples / "wristapp" / "WATCH.COD").string());
  // COMMON still fits into the first 100 bytes and is read to its end, so the error falls into the
  // block after it.
  dir.Write("WATCH.COD", code.substr(0, 100));  // inside STATE 00
  Session session;
  Trace trace;
  session.SetRecordListener(&trace);
  EXPECT_FALSE(testing::ErrorOf([&] { session.Load(dir / "WATCH.app"); }).empty());
  // The trace stops at the start of STATE 00: neither that block nor its section is told as ended.
  const std::vector<std::string> last(trace.lines.end() - 4, trace.lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{"section code file WATCH.COD", "  block COMMON -1 4096",
                                            "  end", "  block STATE 00 0 5120"}))
      << "the last of " << trace.lines.size();
  // The session still has both open after the error has passed out, which shows where the analysis
  // stopped.
  ASSERT_NE(session.structure.OpenSection(), nullptr);
  EXPECT_EQ(session.structure.OpenSection()->role, SectionRole::CodeFile);
  ASSERT_NE(session.structure.OpenBlock(), nullptr);
  EXPECT_EQ(session.structure.OpenBlock()->name, "STATE 00");

  // A second trace is needed, as the first still holds the section left open and would take the
  // next start for a nested one.
  Trace next;
  session.SetRecordListener(&next);
  session.Load((kExamples / "task" / "TICK.tsk").string());
  ASSERT_FALSE(next.lines.empty());
  // The new load begins with its own descriptor and tells no late end for what the failed one left
  // open.
  EXPECT_EQ(next.lines.front(), "section descriptor TICK.tsk");
  // A load that runs through closes everything it started.
  EXPECT_EQ(session.structure.OpenSection(), nullptr);
}

// A listener that fails as a block ends stops the analysis with its error, as at any record.
TEST(RecordTest, AListenersErrorAtAnEndPassesOut) {
  class Failing final : public RecordListener {
   public:
    // The first block to end is COMMON in the code file, which is why that file's section is the
    // one still open afterwards.
    void OnBlockEnd(const Block&) override { throw Error("no room"); }
    void OnRecord(const Record&) override {}
  } failing;
  Session session;
  session.SetRecordListener(&failing);
  EXPECT_EQ(
      testing::ErrorOf([&] { session.Load((kExamples / "wristapp" / "WATCH.app").string()); }),
      "no room");
  ASSERT_NE(session.structure.OpenSection(), nullptr);
  EXPECT_EQ(session.structure.OpenSection()->role, SectionRole::CodeFile);
}

// A field's ordinal counts the fields of its name before it in its section and block.
TEST(RecordTest, OrdinalsCountEqualNamesInTheirSectionAndBlock) {
  // Notes block, name and ordinal of each record, with "-" for a record outside any block.
  class Ordinals final : public RecordListener {
   public:
    void OnRecord(const Record& record) override {
      seen.push_back(std::string(record.block != nullptr ? record.block->name : "-") + " " +
                     std::string(record.name) + " " + std::to_string(record.ordinal));
    }
    std::vector<std::string> seen;
  } ordinals;
  testing::MemoryFiles files;
  // Sixteen zero bytes are more than enough for the eight one-byte fields read below; their values
  // play no part.
  files.Add("f", std::string(16, '\0'));
  TFByte file(files.Open("f", Opening::AsNamed));
  Report report;
  CodeImage image;
  Structure structure;
  structure.SetListener(&ordinals);
  // The writer gets the structure to which the listener was attached, so its records carry the
  // section and block open there. Sections and blocks are opened by hand here, without a session.
  ReportWriter writer(report, image, &structure);
  structure.StartSection(SectionRole::CodeFile, "f");
  writer.ReadByteField(file, "X");
  writer.ReadByteField(file, "X");
  writer.ReadByteField(file, "Y");
  structure.StartBlock(BlockKind::Code, "A");
  writer.ReadByteField(file, "X");
  writer.ReadByteField(file, "X");
  structure.EndBlock();
  structure.StartBlock(BlockKind::Code, "B");
  writer.ReadByteField(file, "X");
  structure.EndBlock();
  // Back outside the blocks the count goes on from the two fields before them, so this X is number
  // 2; the three X fields inside A and B are not counted.
  writer.ReadByteField(file, "X");
  structure.EndSection();
  // The same file under a new section starts again at 0.
  structure.StartSection(SectionRole::Database, "f");
  writer.ReadByteField(file, "X");
  EXPECT_EQ(ordinals.seen, (std::vector<std::string>{"- X 0", "- X 1", "- Y 0", "A X 0", "A X 1",
                                                     "B X 0", "- X 2", "- X 0"}));
}

}  // namespace
}  // namespace quillon
