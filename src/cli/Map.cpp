// SPDX-License-Identifier: MIT
#include "cli/Map.h"

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/AddressSpace.h"
#include "analysis/MapPicture.h"
#include "analysis/MemoryMap.h"
#include "cli/AnalyseFile.h"
#include "cli/ExitStatus.h"
#include "cli/JsonLines.h"
#include "cli/MapSvg.h"
#include "cli/Messages.h"
#include "cli/Run.h"
#include "io/Error.h"
#include "io/Output.h"
#include "report/Format.h"

namespace quillon::cli {

namespace {

using Json = nlohmann::ordered_json;

// The word that stands for an overlap's kind in the "overlap" member of its JSON record. The
// switch names its enumerators without a default, so the empty string after it is reached only by
// a value that none of the cases lists.
const char* OverlapKind(MapOverlap::Kind kind) {
  switch (kind) {
    case MapOverlap::Kind::Areas:
      return "areas";
    case MapOverlap::Kind::PastEnd:
      return "past end";
    case MapOverlap::Kind::LastInstruction:
      return "last instruction";
    case MapOverlap::Kind::TaskRoom:
      return "task room";
  }
  return "";
}

// The records of one load's map: one for each line of the text map but the two headings.
void AddRecords(const LoadMap& load, const std::string& file, std::string& out) {
  // The records come in the order of the text map's lines. A line holds only indexes: `area` picks
  // from the load's areas, and `item` picks from the list that its kind reads, which for a block
  // is the blocks of that area. The JSON type keeps members in the order they are assigned, so the
  // order of the assignments here is the order in the output.
  for (const MapLine& line : MapLines(load)) {
    Json o;
    o["file"] = TextToUtf8(file);
    o["load"] = load.number;
    switch (line.kind) {
      case MapLine::Kind::Load:
        o["kind"] = "load";
        o["descriptor"] = TextToUtf8(load.descriptor);
        break;
      case MapLine::Kind::Area: {
        const MapArea& area = load.areas[line.area];
        o["kind"] = "area";
        o["area"] = AreaName(area.kind);
        o["first"] = area.first;
        o["last"] = area.last;
        o["size"] = area.Size();
        // An area of this kind with exactly one block carries the block's name, code file and
        // offset in its own record; with none or several these members are absent.
        if (area.kind == MapAreaKind::Common && area.blocks.size() == 1) {
          o["block"] = area.blocks.front().name;
          o["codeFile"] = TextToUtf8(area.blocks.front().file);
          o["offset"] = area.blocks.front().fileOffset;
        }
        break;
      }
      case MapLine::Kind::Block: {
        const MapArea& area = load.areas[line.area];
        const MapBlock& block = area.blocks[line.item];
        o["kind"] = "block";
        o["area"] = AreaName(area.kind);
        o["block"] = block.name;
        o["first"] = block.first;
        // `last` is inclusive, one before the block's end. An empty block has no last byte, so the
        // member is null rather than an address before `first`.
        o["last"] = block.size == 0 ? Json() : Json(block.End() - 1);
        o["size"] = block.size;
        o["codeFile"] = TextToUtf8(block.file);
        o["offset"] = block.fileOffset;
        break;
      }
      case MapLine::Kind::Free: {
        const MapFree& room = load.free[line.item];
        o["kind"] = "free";
        o["first"] = room.first;
        o["last"] = room.last;
        // Both ends belong to the range, hence the one added: 100H to 1FFH gives 256 bytes.
        o["size"] = room.last - room.first + 1;
        break;
      }
      case MapLine::Kind::Overlap: {
        const MapOverlap& overlap = load.overlaps[line.item];
        o["kind"] = "overlap";
        o["overlap"] = OverlapKind(overlap.kind);
        o["name"] = overlap.name;
        o["other"] = overlap.other.empty() ? Json() : Json(overlap.other);
        o["first"] = overlap.first;
        o["last"] = overlap.last;
        // For this kind the size is the overlap's own figure and is not worked out from `first`
        // and `last`; the other kinds count the inclusive range.
        o["size"] = overlap.kind == MapOverlap::Kind::TaskRoom ? overlap.size
                                                               : overlap.last - overlap.first + 1;
        break;
      }
      case MapLine::Kind::Name: {
        const MapName& name = load.names[line.item];
        o["kind"] = "named";
        o["address"] = name.address;
        o["label"] = name.label.empty() ? Json() : Json(TextToUtf8(name.label));
        // Made as an array from the start, so that a name without blocks gives [] and not null.
        Json blocks = Json::array();
        for (const std::string& block : name.blocks) blocks.push_back(block);
        o["blocks"] = blocks;
        break;
      }
      // The two headings go straight to the next line of the map, past the dump below, so the
      // object begun for them is dropped.
      case MapLine::Kind::Overlaps:
      case MapLine::Kind::Names:
        continue;
    }
    o["text"] = TextToUtf8(line.text);
    // The indent of -1 keeps the object on one line, as JSON Lines needs. With `replace`, bytes
    // that are not valid UTF-8 become U+FFFD, where the default handler would throw.
    out += o.dump(-1, ' ', false, Json::error_handler_t::replace);
    out += '\n';
  }
}

}  // namespace

int RunMap(const Arguments& arguments, std::unique_ptr<Session> session,
           const SaveOptions& saving) {
  // Every block is decoded by the model up to its own end, whatever the display options: a
  // listing that would run past FFFFH does not end the analysis, and the block is an overlap on
  // the map. Each session's image holds a block's bytes as it ends.
  AddressSpace space;
  // Needed for each session before its first analysis: it makes `space` the listener that gathers
  // the loads, and drops the report's text.
  const auto prepare = [&space](Session& target) {
    target.options.displayCodeBlock = false;
    target.options.displayDisassembly = false;
    target.SetRecordListener(&space);
    target.report.StreamTo(&NoOutput());
  };
  prepare(*session);
  // A reference into the first session, which stays owned by `session` to the end of the function.
  // The later sessions copy their labels from it, and the map is made with it.
  const LabelTable& labels = session->labels;
  // Holds the later sessions until the map is made. `current` stays valid as the vector grows,
  // since only the pointers move.
  std::vector<std::unique_ptr<Session>> sessions;  // with --separate
  struct Analysed {
    std::string file;
    std::size_t loads = 0;  // the loads of the model once it was analysed
    Outcome outcome;
  };
  // `loads` is a running total, not a count for each FILE: FILEs that add 1, 0 and 2 loads are
  // entered as 1, 1 and 3.
  std::vector<Analysed> analysed;
  int status = kExitDone;
  Session* current = session.get();
  for (std::size_t i = 0; i < arguments.files.size(); ++i) {
    const std::string& descriptor = arguments.files[i];
    if (arguments.separate && i > 0) {
      sessions.push_back(NewSession(arguments));
      current = sessions.back().get();
      current->labels = labels;
      prepare(*current);
    }
    space.DecodeUnlisted(current->image, current->table);
    const Outcome outcome = AnalyseFile(*current, descriptor);
    // A failed analysis does not stop the run: the next FILE follows, and the loads in the model
    // by then are still mapped.
    if (!outcome.done) {
      std::cerr << OneLine(descriptor + ": " + outcome.line) << "\n";
      status = kExitFailure;
    }
    analysed.push_back({descriptor, space.Loads().size(), outcome});
  }

  const std::vector<LoadMap> maps = MakeMemoryMap(space, labels);
  const bool file = !arguments.ToStandardOutput();
  const char* newline = file ? "\r\n" : "\n";
  std::string out;
  if (arguments.svg) {
    out = MapSvg(LayOutMap(maps));
  } else {
    // Runs on across the FILEs. With totals of 1, 1 and 3, the first FILE takes load 0, the second
    // none, the third loads 1 and 2.
    std::size_t load = 0;
    for (const Analysed& each : analysed) {
      for (; load < each.loads; ++load) {
        if (arguments.jsonLines) {
          AddRecords(maps[load], each.file, out);
          continue;
        }
        if (load > 0) out += newline;
        for (const MapLine& line : MapLines(maps[load])) out += line.text + newline;
      }
      // Comes after the FILE's own loads, and also when it has none.
      if (arguments.jsonLines && !each.outcome.done)
        out += ErrorJson(each.file, each.outcome)
                   .dump(-1, ' ', false, Json::error_handler_t::replace) +
               "\n";
    }
  }

  // A failed flush overrides the status; otherwise a FILE that failed still shows in it, though
  // the map was written.
  if (!file) {
    StandardOutput().Write(out);
    return FlushStandardOutput() ? status : kExitFailure;
  }
  try {
    SaveFile(
        arguments.outputPath, [&out](OutputStream& stream) { stream.Write(out); }, saving);
  } catch (const SaveError& e) {
    Say(SaveFailure(e));
    return kExitFailure;
  }
  return status;
}

}  // namespace quillon::cli
