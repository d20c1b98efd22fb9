// SPDX-License-Identifier: MIT
// quillon-report --map: the memory map as text, JSON Lines and SVG, checked against the examples'
// reviewed maps, against a map worked out anew from the report's own field and listing records,
// and, as a picture, rendered by rsvg-convert with its labels readable and apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "Child.h"
#include "FileBytes.h"
#include "Records.h"
#include "ReportRun.h"
#include "TempDir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Result = testing::ChildResult;
using Arguments = std::vector<std::string>;
using Json = nlohmann::json;

const fs::path kExamples = fs::path(QUILLON_SOURCE_DIR) / "examples";

std::vector<Json> Records(const std::string& jsonLines) {
  std::vector<Json> records;
  std::istringstream lines(jsonLines);
  for (std::string line; std::getline(lines, line);) records.push_back(Json::parse(line));
  return records;
}

class MapTest : public ::testing::Test {
 protected:
  // Runs quillon-report with `arguments` in the test's directory; JSON Lines on standard output
  // are kept for the check against the schema.
  Result Report(const Arguments& arguments) { return testing::RunReport(dir / "", arguments); }

  // Builds whose blocks do not fit: the task T.tsk, whose SECOND block ends with the first two
  // bytes of a four-byte instruction at FFFEH and whose MINUTE block holds 3,400 bytes; the
  // wristapp W.app, whose STATE 00 at FFF0H runs 16 bytes past FFFFH and names 0300H, which a
  // label names, and F000H, which none does.
  void WriteBuildsThatDoNotFit() {
    dir.Write("T.tsk", "[Periodic Task]\nCODE=T.COD\n");
    dir.Write("T.COD", testing::TaskCode({std::string(3300, '\xFF') + "\xCE\xD0",
                                          std::string(3400, '\xFF'), "\xF8", "\xF8"}));
    dir.Write("W.app", "[WristApp]\nPAR=W.PAR\nCODE=W.COD\n");
    dir.Write("W.PAR", testing::ParameterBlock(0xFFF0, 0x0200));
    dir.Write("W.COD",
              testing::WristAppCode("\xF8", {"\xCE\xD0" + testing::Word(0x0300) + "\xFB" +
                                             testing::Word(0xF000) + std::string(25, '\xFF')}));
    dir.Write("labels.cfg", "Scratch=0300\n");
  }

  TempDir dir;
};

// The examples whose maps have something to show, as reviewed, run as the README runs them: in
// (a copy of) the examples' folder, with its labels.
TEST_F(MapTest, ExamplesMapAsReviewed) {
  for (const char* name : {"wristapp-laps", "task-chime"})
    fs::copy(kExamples / name, dir.Path(name));
  fs::copy_file(kExamples / "labels.cfg", dir.Path("labels.cfg"));
  for (const auto& [descriptor, golden] :
       {std::pair{"wristapp-laps/LAPS.app", "map-wristapp-laps.txt"},
        std::pair{"task-chime/CHIME.tsk", "map-task-chime.txt"}}) {
    const Result run = Report({"--map", descriptor});
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path expected = fs::path(QUILLON_SOURCE_DIR) / "tests" / "golden" / golden;
    EXPECT_TRUE(run.out == TempDir::Read(expected.string()))
        << run.out << "differs from " << expected;
  }
}

TEST_F(MapTest, UsageErrors) {
  dir.Write("a.app", "");
  const struct {
    Arguments arguments;
    const char* message;
  } cases[] = {
      {{"--format", "svg", "a.app"}, "quillon-report: --format svg goes with --map\n"},
      {{"--map", "--compare", "a.app", "a.app"}, "quillon-report: --map and --compare go apart\n"},
      {{"--map", "--format", "png", "a.app"}, "quillon-report: --format: "},
      {{"--map", "--check", "a.app"}, "quillon-report: --map and --check go apart\n"},
      {{"--map", "--format", "jsonl", "--flow", "a.app"},
       "quillon-report: --map and --flow go apart\n"},
  };
  for (const auto& c : cases) {
    const Result run = Report(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    EXPECT_NE(run.err.find("usage: quillon-report"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A block past FFFFH ends its report with the image's error; on the map it is an overlap, the
// blocks after it are there, and the run ends well.
TEST_F(MapTest, WhatRunsPastFFFFIsAnOverlapNotAnError) {
  WriteBuildsThatDoNotFit();
  EXPECT_EQ(Report({"T.tsk"}).status, 1);
  EXPECT_EQ(Report({"W.app"}).status, 1);
  const Result run = Report({"--map", "T.tsk", "W.app"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Memory map of T.tsk, load 1\n"
            "  F31A-10061   3400 (0x0D48)  task area, 4 blocks\n"
            "  F31A-FFFF    3302 (0x0CE6)    SECOND    T.COD at 19 (0x0013)\n"
            "  F31A-10061   3400 (0x0D48)    MINUTE    T.COD at 3324 (0x0CFC)\n"
            "  F31A-F31A       1 (0x0001)    HOUR      T.COD at 6727 (0x1A47)\n"
            "  F31A-F31A       1 (0x0001)    DAY       T.COD at 6731 (0x1A4B)\n"
            "  Overlaps:\n"
            "    SECOND: its last instruction, FFFE-10001, runs past FFFF\n"
            "    MINUTE holds 3400 (0x0D48) bytes, 98 more than the 3302 (0x0CE6) from F31A to "
            "FFFF\n"
            "  Named outside every block: none\n"
            "\n"
            "Memory map of W.app, load 2\n"
            "  0200-0200       1 (0x0001)  COMMON, resident  W.COD at 14 (0x000E)\n"
            "  0201-FFEF   65007 (0xFDEF)  free\n"
            "  FFF0-1000F     32 (0x0020)  STATE area, 1 block\n"
            "  FFF0-1000F     32 (0x0020)    STATE 00  W.COD at 18 (0x0012)\n"
            "  Overlaps:\n"
            "    STATE 00 runs past FFFF: 10000-1000F, 16 (0x0010) bytes\n"
            "  Named outside every block:\n"
            "    Scratch 0300: named by STATE 00\n"
            "    F000: named by STATE 00\n");
}

// --output saves the text map with CR LF line ends, the JSON Lines and the picture as they are
// written to standard output; a FILE that is not there exits 1 and the others are mapped.
TEST_F(MapTest, OutputFileAndExitStatus) {
  WriteBuildsThatDoNotFit();
  for (const char* format : {"text", "jsonl", "svg"}) {
    const Result out = Report({"--map", "--format", format, "T.tsk", "missing.app", "W.app"});
    EXPECT_EQ(out.status, 1) << format;
    EXPECT_NE(out.err.find("missing.app: "), std::string::npos) << out.err;
    const Result saved = Report(
        {"--map", "--format", format, "--output", "map.out", "T.tsk", "missing.app", "W.app"});
    EXPECT_EQ(saved.status, 1) << format;
    EXPECT_EQ(saved.out, "");
    std::string expected = out.out;
    if (std::string(format) == "text")
      expected = std::regex_replace(expected, std::regex("\n"), "\r\n");
    EXPECT_TRUE(TempDir::Read(dir / "map.out") == expected) << format;
    if (std::string(format) == "text") {
      EXPECT_NE(out.out.find("load 2\n"), std::string::npos);
    }
  }
  const std::vector<Json> records =
      Records(Report({"--map", "--format", "jsonl", "T.tsk", "missing.app", "W.app"}).out);
  const auto error = std::find_if(records.begin(), records.end(),
                                  [](const Json& r) { return r["kind"] == "error"; });
  ASSERT_NE(error, records.end());
  EXPECT_EQ((*error)["file"], "missing.app");
  EXPECT_EQ(records.back()["file"], "W.app");
}

// The map worked out anew from what the report's records tell, with none of the map's code: the
// load addresses from the parameter block's fields, each block's size and place in its file from
// its size field, and the addresses its listing names. Each area runs from its load address to
// the last byte of its longest block; a wristapp's blocks see COMMON and the STATE area, a
// task's the task area.
TEST_F(MapTest, MapAgreesWithTheReportsOwnRecords) {
  WriteBuildsThatDoNotFit();
  for (const char* name : {"wristapp", "task", "wristapp-laps", "task-chime"})
    fs::copy(kExamples / name, dir.Path(name));
  fs::copy_file(kExamples / "labels.cfg", dir.Path("labels.cfg"),
                fs::copy_options::overwrite_existing);
  // A name and three numbers: of an area, free room or overlap its first and last address and its
  // size; of a block its first address, size and file offset.
  using Range = std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint64_t>;
  for (const Arguments& files :
       {Arguments{"wristapp/WATCH.app", "task/TICK.tsk"}, Arguments{"wristapp-laps/LAPS.app"},
        Arguments{"task-chime/CHIME.tsk"}, Arguments{"T.tsk", "W.app"}}) {
    // The fields, from a report without listings (which would end at FFFFH), and the listings.
    Arguments report{"--format", "jsonl", "--no-disassembly"};
    report.insert(report.end(), files.begin(), files.end());
    const std::vector<Json> fields = Records(Report(report).out);
    Arguments listed{"--format", "jsonl"};
    listed.insert(listed.end(), files.begin(), files.end());
    const std::vector<Json> listing = Records(Report(listed).out);

    std::map<std::string, std::vector<Range>> blocks, areas, free, overlaps;
    std::map<std::string, std::map<std::uint64_t, std::set<std::string>>> named;
    for (const std::string& file : files) {
      std::uint64_t stateManager = 0, background = 0;
      std::vector<Range>& own = blocks[file];
      for (const Json& r : fields) {
        if (r["file"] != file || r["kind"] != "field") continue;
        const std::string fieldName = r["name"];
        if (fieldName == "StateManagerAddress") stateManager = r["value"];
        if (fieldName == "BackgroundAddress") background = r["value"];
        if (r.contains("block") && fieldName.ends_with("code block size")) {
          const std::string block = r["block"];
          const std::uint64_t size = r["value"].get<std::uint64_t>() - 3;
          const std::uint64_t first = block == "COMMON"             ? background
                                      : block.starts_with("STATE ") ? stateManager
                                                                    : 0xF31A;
          own.emplace_back(block, first, size, r["offset"].get<std::uint64_t>() + 3);
        }
      }
      // Areas: COMMON, the STATE area, the task area, each from its blocks.
      std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> byArea;
      for (const auto& [block, first, size, offset] : own) {
        const std::string area = block == "COMMON"             ? "COMMON"
                                 : block.starts_with("STATE ") ? "STATE area"
                                                               : "task area";
        if (size == 0) continue;
        auto [at, added] = byArea.emplace(area, std::pair{first, first + size - 1});
        if (!added) at->second.second = std::max(at->second.second, first + size - 1);
        if (area == "task area" && size > 3302)
          overlaps[file].emplace_back("task room " + block, first, first + size - 1, size);
        else if (first + size > 0x10000)
          overlaps[file].emplace_back("past end " + block, std::max<std::uint64_t>(first, 0x10000),
                                      first + size - 1,
                                      first + size - std::max<std::uint64_t>(first, 0x10000));
      }
      std::vector<std::pair<std::uint64_t, std::uint64_t>> sorted;
      for (const auto& [area, range] : byArea) {
        areas[file].emplace_back(area, range.first, range.second, range.second - range.first + 1);
        sorted.push_back(range);
      }
      if (byArea.count("COMMON") && byArea.count("STATE area")) {
        const auto common = byArea["COMMON"], states = byArea["STATE area"];
        const std::uint64_t first = std::max(common.first, states.first);
        const std::uint64_t last = std::min(common.second, states.second);
        if (first <= last)
          overlaps[file].emplace_back(
              std::string("areas ") + (common.first <= states.first ? "COMMON" : "STATE area"),
              first, last, last - first + 1);
      }
      std::sort(sorted.begin(), sorted.end());
      std::uint64_t covered = 0;
      for (const auto& [first, last] : sorted) {
        if (covered > 0 && first > covered)
          free[file].emplace_back("free", covered, first - 1, first - covered);
        covered = std::max(covered, last + 1);
      }
      if (covered > 0 && covered < 0x10000)
        free[file].emplace_back("free", covered, 0xFFFF, 0x10000 - covered);

      // What the listings name where no area of the load lies.
      for (const Json& r : listing) {
        if (r["file"] != file || r["kind"] != "listing" || !r.contains("target")) continue;
        const std::uint64_t target = r["target"];
        const bool inArea = std::any_of(byArea.begin(), byArea.end(), [&](const auto& area) {
          return target >= area.second.first && target <= area.second.second;
        });
        if (!inArea) named[file][target].insert(r["block"].get<std::string>());
      }
    }

    // The map's own records.
    Arguments map{"--map", "--format", "jsonl"};
    map.insert(map.end(), files.begin(), files.end());
    const Result run = Report(map);
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::vector<Range>> mapBlocks, mapAreas, mapFree, mapOverlaps;
    std::map<std::string, std::map<std::uint64_t, std::set<std::string>>> mapNamed;
    for (const Json& r : Records(run.out)) {
      const std::string file = r["file"];
      const std::string kind = r["kind"];
      if (kind == "area") mapAreas[file].emplace_back(r["area"], r["first"], r["last"], r["size"]);
      if (kind == "block" || (kind == "area" && r.contains("block")))
        mapBlocks[file].emplace_back(r["block"], r["first"], r["size"], r["offset"]);
      if (kind == "free") mapFree[file].emplace_back("free", r["first"], r["last"], r["size"]);
      if (kind == "overlap")
        mapOverlaps[file].emplace_back(
            r["overlap"].get<std::string>() + " " + r["name"].get<std::string>(), r["first"],
            r["last"], r["size"]);
      if (kind == "named")
        for (const Json& block : r["blocks"]) mapNamed[file][r["address"]].insert(block);
    }
    for (auto* ranges : {&blocks, &areas, &overlaps, &mapBlocks, &mapAreas, &mapOverlaps})
      for (auto& [file, list] : *ranges) std::sort(list.begin(), list.end());
    const std::string which = ::testing::PrintToString(files);
    EXPECT_EQ(mapBlocks, blocks) << which;
    EXPECT_EQ(mapAreas, areas) << which;
    EXPECT_EQ(mapFree, free) << which;
    EXPECT_EQ(mapNamed, named) << which;
    // The last instruction that runs past FFFFH is the map's own finding: the listing ends there.
    std::map<std::string, std::vector<Range>> without = mapOverlaps;
    for (auto& [file, list] : without)
      std::erase_if(list, [](const Range& r) { return std::get<0>(r).starts_with("last "); });
    std::erase_if(without, [](const auto& entry) { return entry.second.empty(); });
    EXPECT_EQ(without, overlaps) << which;
  }
}

// A text of the picture and the room it takes: conservatively, for any monospaced font of its
// size (advance at most 0.62 em, ascent 0.8 em, descent 0.25 em).
struct SvgText {
  double x, top, width, bottom, size;
  std::string text;
};

std::vector<SvgText> SvgTexts(const std::string& svg) {
  std::vector<SvgText> texts;
  const std::regex element(
      R"re(<text x="([-0-9.e]+)" y="([-0-9.e]+)" font-size="([0-9.]+)"([^>]*)>([^<]*)</text>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    std::string text = m[5];
    for (const auto& [entity, c] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}})
      text = std::regex_replace(text, std::regex(entity), c);
    std::size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const double x = std::stod(m[1]), y = std::stod(m[2]), size = std::stod(m[3]);
    const double width = 0.62 * size * static_cast<double>(characters);
    const bool end = m[4].str().find("text-anchor=\"end\"") != std::string::npos;
    texts.push_back({end ? x - width : x, y - 0.8 * size, width, y + 0.25 * size, size, text});
  }
  return texts;
}

// Every text of the picture is at least 10 pixels high at 96 dpi (the document's lengths are
// pixels, nothing scales them), lies inside it, and no two overlap; the picture is one document
// of the size it says, which rsvg-convert renders, its collisions in red.
TEST_F(MapTest, PictureHasReadableLabelsApartAndRenders) {
  WriteBuildsThatDoNotFit();
  for (const char* name : {"wristapp-laps", "task-chime"})
    fs::copy(kExamples / name, dir.Path(name));
  // 21 states of different sizes, and a COMMON block that reaches into them.
  std::vector<std::string> states;
  for (unsigned i = 0; i < 21; ++i) states.push_back(std::string(5 + 7 * i, '\xFF'));
  dir.Write("M.app", "[WristApp]\nPAR=M.PAR\nCODE=M.COD\n");
  dir.Write("M.PAR", testing::ParameterBlock(0x3000, 0x2F00));
  dir.Write("M.COD", testing::WristAppCode(std::string(0x180, '\xFF'), states));

  const Result run = Report({"--map", "--format", "svg", "--output", "map.svg", "M.app",
                             "wristapp-laps/LAPS.app", "task-chime/CHIME.tsk", "T.tsk", "W.app"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = TempDir::Read(dir / "map.svg");
  std::smatch size;
  ASSERT_TRUE(std::regex_search(
      svg, size, std::regex(R"re(<svg [^>]*width="([0-9.]+)" height="([0-9.]+)")re")));
  const double width = std::stod(size[1]), height = std::stod(size[2]);
  EXPECT_EQ(svg.find("transform"), std::string::npos);
  const std::vector<SvgText> texts = SvgTexts(svg);
  ASSERT_GT(texts.size(), 5u * 3 + 21 * 3);
  for (const char* label : {"M.app, load 1", "STATE area 3000-3090, 145 (0x0091) bytes", "STATE 20",
                            "COMMON reaches into the STATE area: 3000-307F, 128 "
                            "(0x0080) bytes",
                            "MINUTE holds 3400 (0x0D48) bytes, 98 more than the "
                            "3302 (0x0CE6) from F31A to FFFF"}) {
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const SvgText& t) {
      return t.text == label;
    })) << label;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const SvgText& a = texts[i];
    EXPECT_GE(a.size, 10) << a.text;
    EXPECT_TRUE(a.x >= 0 && a.top >= 0 && a.x + a.width <= width && a.bottom <= height) << a.text;
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const SvgText& b = texts[j];
      const bool apart =
          a.x + a.width <= b.x || b.x + b.width <= a.x || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << "\"" << a.text << "\" and \"" << b.text << "\" overlap";
    }
  }
  EXPECT_NE(svg.find("fill=\"#d7301f\""), std::string::npos) << "no collision drawn";

#ifdef QUILLON_RSVG_CONVERT
  const Result render = testing::RunProgram(
      dir / "", {QUILLON_RSVG_CONVERT, "--output", dir / "map.png", dir / "map.svg"});
  ASSERT_EQ(render.status, 0) << render.err;
  const std::string png = TempDir::Read(dir / "map.png");
  ASSERT_GT(png.size(), 24u);
  ASSERT_EQ(png.substr(1, 3), "PNG");
  const auto word = [&png](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(word(16), static_cast<unsigned>(std::ceil(width)));
  EXPECT_EQ(word(20), static_cast<unsigned>(std::ceil(height)));
#else
  GTEST_SKIP() << "rsvg-convert is not there: the picture is not rendered";
#endif
}

#ifndef _WIN32
// A name's control characters, which XML does not allow, are escaped in the picture's text.
TEST_F(MapTest, PictureEscapesControlCharactersOfNames) {
  const std::string folder = "odd\x1b[1m&\x01";
  fs::copy(kExamples / "wristapp", dir.Path(folder));
  const Result run = Report({"--map", "--format", "svg", folder + "/WATCH.app"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(">odd\\x1B[1m&amp;\\x01/WATCH.app, load 1</text>"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find_first_of(std::string("\x01\x1b", 2)), std::string::npos);
}
#endif

}  // namespace
}  // namespace quillon
