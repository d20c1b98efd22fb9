// SPDX-License-Identifier: MIT
#include "analysis/MemoryMap.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "analysis/AddressSpace.h"
#include "cpu/LabelTable.h"

namespace quillon {

namespace {

// The first columns of an area's, block's or free room's line: range and size.
std::string Columns(std::uint32_t first, std::uint32_t size) {
  // A size of 0 has no last byte: first + size - 1 would lie before `first`, so the start stands
  // alone.
  const std::string range =
      size == 0 ? fmt::format("{:04X}", first) : MapRange(first, first + size - 1);
  // Eleven characters hold a range with five digits at both ends, such as 10000-1000F, which keeps
  // the size column aligned.
  return fmt::format("  {:<11} {:>14}  ", range, MapSize(size));
}

// The offset takes the same form as a size: 124 is written as "124 (0x007C)".
std::string Place(const MapBlock& block) {
  return fmt::format("{} at {}", block.file, MapSize(static_cast<std::uint32_t>(block.fileOffset)));
}

}  // namespace

std::string OverlapWords(const MapOverlap& overlap) {
  switch (overlap.kind) {
    case MapOverlap::Kind::Areas:
      return fmt::format("{} reaches into the {}: {}, {} bytes", overlap.name, overlap.other,
                         MapRange(overlap.first, overlap.last),
                         MapSize(overlap.last - overlap.first + 1));
    case MapOverlap::Kind::PastEnd:
      return fmt::format("{} runs past FFFF: {}, {} bytes", overlap.name,
                         MapRange(overlap.first, overlap.last),
                         MapSize(overlap.last - overlap.first + 1));
    case MapOverlap::Kind::LastInstruction:
      return fmt::format("{}: its last instruction, {}, runs past FFFF", overlap.name,
                         MapRange(overlap.first, overlap.last));
    // LoadMapOf makes this kind only for a size above kTaskRoom, so the unsigned difference cannot
    // wrap. A block of 3310 bytes is reported as 8 more than 3302.
    case MapOverlap::Kind::TaskRoom:
      return fmt::format("{} holds {} bytes, {} more than the {} from F31A to FFFF", overlap.name,
                         MapSize(overlap.size), overlap.size - kTaskRoom, MapSize(kTaskRoom));
  }
  return {};
}

namespace {

// Gives a line such as "    LOOP 2050: named by STATE 00, STATE 01"; without a label it starts at
// the address.
std::string NameText(const MapName& name) {
  std::string text = "    ";
  if (!name.label.empty()) text += name.label + " ";
  text += fmt::format("{:04X}: named by ", name.address);
  for (std::size_t i = 0; i < name.blocks.size(); ++i) {
    if (i > 0) text += ", ";
    text += name.blocks[i];
  }
  return text;
}

}  // namespace

// The text is more than a heading: overlaps store it, and the picture compares it to find the
// areas they concern. Two kinds must not share a name.
std::string AreaName(MapAreaKind kind) {
  switch (kind) {
    case MapAreaKind::Common:
      return "COMMON";
    case MapAreaKind::State:
      return "STATE area";
    case MapAreaKind::Task:
      return "task area";
  }
  return {};
}

std::string MapRange(std::uint32_t first, std::uint32_t last) {
  return fmt::format("{:04X}-{:04X}", first, last);
}

std::string MapSize(std::uint32_t size) {
  return fmt::format("{} (0x{:04X})", size, size);
}

std::string BlockSummary(const MapBlock& block) {
  // An empty block shows its start only, as End() - 1 would lie before it. A block at 1400 with 28
  // bytes ends at 141C, so its range is 1400-141B.
  const std::string range =
      block.size == 0 ? fmt::format("{:04X}", block.first) : MapRange(block.first, block.End() - 1);
  return fmt::format("{}: {}, {} bytes, {}", block.name, range, MapSize(block.size),
                     fmt::format("{} at offset {}", block.file,
                                 MapSize(static_cast<std::uint32_t>(block.fileOffset))));
}

// Sweeps the areas by address and reports each gap between what is covered so far and the next
// start. Areas at 0100-01FF and 0300-03FF give 0200-02FF and 0400-FFFF. The room below the first
// area is left out, and without areas the result is empty.
std::vector<MapFree> FreeRoom(const std::vector<MapArea>& areas) {
  // Pointers are sorted instead of the areas, so the caller's order stays as it is.
  std::vector<const MapArea*> sorted;
  for (const MapArea& area : areas) sorted.push_back(&area);
  std::sort(sorted.begin(), sorted.end(),
            [](const MapArea* a, const MapArea* b) { return a->first < b->first; });
  std::vector<MapFree> free;
  std::uint32_t covered = 0;  // one past the last byte of the areas so far
  for (const MapArea* area : sorted) {
    if (covered > 0 && area->first > covered) free.push_back({covered, area->first - 1});
    // The maximum matters when an area lies inside an earlier one: taking its end alone would move
    // `covered` back and report used bytes as free.
    covered = std::max(covered, area->last + 1);
  }
  // An area that ends at or past FFFFH leaves no room after it.
  if (covered > 0 && covered < kAddressSpaceEnd) free.push_back({covered, kAddressSpaceEnd - 1});
  return free;
}

namespace {

MapAreaKind KindOf(AreaKind kind) {
  switch (kind) {
    case AreaKind::Common:
      return MapAreaKind::Common;
    case AreaKind::State:
      return MapAreaKind::State;
    case AreaKind::Task:
      return MapAreaKind::Task;
  }
  return MapAreaKind::Common;
}

// Builds one load's map in an order that matters: areas, their overlaps, free room, then one pass
// over the blocks for what runs past the end and for the addresses named outside.
LoadMap LoadMapOf(const AddressSpace& space, std::size_t index, const LabelTable& labels) {
  const SpaceLoad& load = space.Loads()[index];
  LoadMap map;
  map.number = index + 1;
  map.descriptor = load.descriptor;
  for (const SpaceArea& area : load.areas) {
    // The reference holds only until the next emplace_back may move the areas, so the area is
    // filled within this pass.
    MapArea& added = map.areas.emplace_back();
    added.kind = KindOf(area.kind);
    added.first = area.first;
    added.last = area.last;
    for (const std::size_t b : area.blocks) {
      const SpaceBlock& block = load.blocks[b];
      // `b` is kept because a block's position in its area differs from its position in the load.
      added.blocks.push_back(
          {block.name, block.first, block.size, block.file, block.fileOffset, b});
    }
  }
  // The area that starts first reaches into the other.
  for (const SpaceOverlap& overlap : load.Overlaps()) {
    // area1 and area2 index load.areas, not map.areas, so the sort below does not disturb them.
    const SpaceArea* one = &load.areas[overlap.area1];
    const SpaceArea* other = &load.areas[overlap.area2];
    if (other->first < one->first) std::swap(one, other);
    map.overlaps.push_back({MapOverlap::Kind::Areas, AreaName(KindOf(one->kind)),
                            AreaName(KindOf(other->kind)), overlap.first, overlap.last, 0});
  }
  // MapLines merges areas with free room and relies on this order. The stable sort keeps areas
  // with the same start in the load's order.
  std::stable_sort(map.areas.begin(), map.areas.end(),
                   [](const MapArea& a, const MapArea& b) { return a.first < b.first; });
  map.free = FreeRoom(map.areas);

  std::map<std::uint32_t, std::size_t> names;  // address → index into map.names
  for (std::size_t b = 0; b < load.blocks.size(); ++b) {
    const SpaceBlock& block = load.blocks[b];
    // This skips the whole pass: an unsized block adds neither an overlap nor names.
    if (!block.sized) continue;
    // Tested first, so a task block that is too long is reported once, as TaskRoom, and not also
    // as PastEnd.
    if (block.area == AreaKind::Task && block.size > kTaskRoom) {
      map.overlaps.push_back(
          {MapOverlap::Kind::TaskRoom, block.name, {}, block.first, block.End() - 1, block.size});
    } else if (block.End() > kAddressSpaceEnd) {
      // Only the part past the end is reported: a block at FFF0 with 32 bytes gives 10000-1000F.
      // The maximum covers a block that starts beyond the end.
      map.overlaps.push_back({MapOverlap::Kind::PastEnd,
                              block.name,
                              {},
                              std::max(block.first, kAddressSpaceEnd),
                              block.End() - 1,
                              0});
    } else if (!block.instructions.empty() && block.ListedEnd() > kAddressSpaceEnd) {
      // Reached when the block's own bytes fit but its listing does not: a three-byte instruction
      // at FFFE gives FFFE-10000. The test for instructions guards back().
      map.overlaps.push_back({MapOverlap::Kind::LastInstruction,
                              block.name,
                              {},
                              block.instructions.back().address,
                              block.ListedEnd() - 1,
                              0});
    }
    for (const SpaceInstruction& instruction : block.instructions) {
      // A negative target means that the instruction names no address.
      if (instruction.target < 0) continue;
      const auto target = static_cast<std::uint32_t>(instruction.target);
      // Resolved from the naming block's own place, since what an address means can depend on
      // which block names it.
      if (space.KindAt({index, b}, target) != Resolution::Kind::Outside) continue;
      // The first naming of an address claims the next index of map.names; later ones find it
      // here. An index stays right when push_back moves the names, where a pointer would not.
      auto [at, added] = names.emplace(target, map.names.size());
      if (added) {
        // Lookup takes 16 bits: without the test, 0x10005 would be cut to 0005 and get that
        // address's label.
        const std::string_view label = target < kAddressSpaceEnd
                                           ? labels.Lookup(static_cast<std::uint16_t>(target))
                                           : std::string_view();
        map.names.push_back({target, std::string(label), {}});
      }
      std::vector<std::string>& by = map.names[at->second].blocks;
      // Comparing with the last name is enough to avoid repeats, because one block's instructions
      // are handled in a row.
      if (by.empty() || by.back() != block.name) by.push_back(block.name);
    }
  }
  // Has to wait until the loop is done, since `names` holds positions in the unsorted list.
  std::sort(map.names.begin(), map.names.end(),
            [](const MapName& a, const MapName& b) { return a.address < b.address; });
  return map;
}

}  // namespace

std::vector<LoadMap> MakeMemoryMap(const AddressSpace& space, const LabelTable& labels) {
  std::vector<LoadMap> maps;
  for (std::size_t i = 0; i < space.Loads().size(); ++i)
    maps.push_back(LoadMapOf(space, i, labels));
  return maps;
}

std::vector<MapLine> MapLines(const LoadMap& load) {
  std::vector<MapLine> lines;
  lines.push_back({MapLine::Kind::Load, 0, 0,
                   fmt::format("Memory map of {}, load {}", load.descriptor, load.number)});
  // Areas and free room by address; an area before the free room that starts where it does.
  std::size_t free = 0;
  // Runs one pass beyond the last area, with 0x10000 as the next start, to write the free room
  // after it. `free` carries on from pass to pass, so both lists must be in address order.
  for (std::size_t a = 0; a <= load.areas.size(); ++a) {
    const std::uint32_t next = a < load.areas.size() ? load.areas[a].first : kAddressSpaceEnd;
    for (; free < load.free.size() && load.free[free].first < next; ++free) {
      const MapFree& room = load.free[free];
      lines.push_back(
          {MapLine::Kind::Free, 0, free, Columns(room.first, room.last - room.first + 1) + "free"});
    }
    if (a == load.areas.size()) break;
    const MapArea& area = load.areas[a];
    // The block is folded into the Area line, so it gets no Block line of its own.
    if (area.kind == MapAreaKind::Common && area.blocks.size() == 1) {
      const MapBlock& block = area.blocks.front();
      lines.push_back({MapLine::Kind::Area, a, 0,
                       Columns(area.first, area.Size()) + "COMMON, resident  " + Place(block)});
      continue;
    }
    lines.push_back({MapLine::Kind::Area, a, 0,
                     Columns(area.first, area.Size()) + AreaName(area.kind) + ", " +
                         std::to_string(area.blocks.size()) +
                         (area.blocks.size() == 1 ? " block" : " blocks")});
    for (std::size_t b = 0; b < area.blocks.size(); ++b) {
      const MapBlock& block = area.blocks[b];
      lines.push_back(
          {MapLine::Kind::Block, a, b,
           Columns(block.first, block.size) + fmt::format("  {:<10}", block.name) + Place(block)});
    }
  }
  // The heading says "none" itself, so an empty list is followed directly by the names.
  lines.push_back(
      {MapLine::Kind::Overlaps, 0, 0, load.overlaps.empty() ? "  Overlaps: none" : "  Overlaps:"});
  for (std::size_t i = 0; i < load.overlaps.size(); ++i)
    lines.push_back({MapLine::Kind::Overlap, 0, i, "    " + OverlapWords(load.overlaps[i])});
  lines.push_back(
      {MapLine::Kind::Names, 0, 0,
       load.names.empty() ? "  Named outside every block: none" : "  Named outside every block:"});
  for (std::size_t i = 0; i < load.names.size(); ++i)
    lines.push_back({MapLine::Kind::Name, 0, i, NameText(load.names[i])});
  return lines;
}

}  // namespace quillon
