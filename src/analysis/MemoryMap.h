// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The memory map of a session's loads: where each code block sits in the watch's address space,
// the room left between the areas and up to FFFFH, what overlaps, and the addresses the code names
// outside every block. Only what the files show: a range no file defines is not on it.
namespace quillon {

class AddressSpace;
class LabelTable;

// The address after the last of the watch's 16-bit address space.
inline constexpr std::uint32_t kAddressSpaceEnd = 0x10000;

// A code block: its code bytes from `first` on, which may run past FFFFH.
struct MapBlock {
  std::string name;              // "COMMON", "STATE 00", "SECOND", ...
  std::uint32_t first = 0;       // the address of its first code byte
  std::uint32_t size = 0;        // its code bytes
  std::string file;              // the code file, as the report names it
  std::uint64_t fileOffset = 0;  // where its first code byte lies in the file
  std::size_t index = 0;         // among its load's blocks in the address space model

  // One past its last byte, not reduced to 16 bits.
  std::uint32_t End() const { return first + size; }
};

// Where a kind of code block runs.
enum class MapAreaKind : std::uint8_t {
  Common,  // COMMON, resident at the background address
  State,   // the STATE area: one STATE block in memory at a time
  Task,    // the task area at F31AH: one SECOND, MINUTE, HOUR or DAY block at a time
};

// An area and its blocks, which overlay each other from `first` on (COMMON has one).
struct MapArea {
  MapAreaKind kind = MapAreaKind::Common;
  std::uint32_t first = 0;
  std::uint32_t last = 0;  // its last byte, that of its longest block; may lie above FFFFH
  std::vector<MapBlock> blocks;

  std::uint32_t Size() const { return last - first + 1; }
};

// Addresses between the areas, or after the last one up to FFFFH, that no block uses.
struct MapFree {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// Something that does not fit.
struct MapOverlap {
  enum class Kind : std::uint8_t {
    Areas,            // an area reaches into another: `name` into `other`, at first..last
    PastEnd,          // block `name`'s bytes first..last lie past FFFFH
    LastInstruction,  // block `name`'s last instruction, at `first`, ends at `last`, past FFFFH
    TaskRoom,         // task block `name` holds more bytes than the task area has room for
  };
  Kind kind = Kind::Areas;
  std::string name;   // the area or block
  std::string other;  // Areas: the area it reaches into
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t size = 0;  // TaskRoom: the block's size
};

// An address outside every block that the code names, and the blocks that name it.
struct MapName {
  std::uint32_t address = 0;
  std::string label;  // its label, or empty
  std::vector<std::string> blocks;
};

// One load: the areas in address order, the free room, overlaps and names.
struct LoadMap {
  std::size_t number = 1;  // counted from 1 over the run
  std::string descriptor;  // the descriptor's path, as the report names it
  std::vector<MapArea> areas;
  std::vector<MapFree> free;
  std::vector<MapOverlap> overlaps;
  std::vector<MapName> names;
};

// The bytes a task block has room for, from F31AH to FFFFH.
inline constexpr std::uint32_t kTaskRoom = 3302;

// The map of every load of `space`, the names outside from `labels`. A block whose bytes or last
// instruction run past FFFFH, or a task block longer than the task area, is an overlap.
std::vector<LoadMap> MakeMemoryMap(const AddressSpace& space, const LabelTable& labels);

// The name of an area: "COMMON", "STATE area", "task area".
std::string AreaName(MapAreaKind kind);

// The free room of `areas`, sorted by address: between the areas and after the last up to FFFFH.
std::vector<MapFree> FreeRoom(const std::vector<MapArea>& areas);

// The lines of the text map, each one item of it. A load's lines, in order: its heading; its
// areas and free room by address, each area followed by its blocks (COMMON's one block is its
// area's line); the overlaps, or "none"; the names.
struct MapLine {
  enum class Kind : std::uint8_t { Load, Area, Block, Free, Overlaps, Overlap, Names, Name };
  Kind kind = Kind::Load;
  std::size_t area = 0;  // Area, Block: the area's index in the load
  std::size_t item = 0;  // Block: the block's index in its area; Free, Overlap, Name: the index
  std::string text;
};
std::vector<MapLine> MapLines(const LoadMap& load);

// An overlap in words: "COMMON reaches into the STATE area: 2030-2038, 9 (0x0009) bytes".
std::string OverlapWords(const MapOverlap& overlap);
// "1400-1429" for the bytes first..last; addresses above FFFFH get a fifth digit.
std::string MapRange(std::uint32_t first, std::uint32_t last);
// "42 (0x002A)": a size in decimal and in hex.
std::string MapSize(std::uint32_t size);
// What the window tells of a block: "STATE 01: 1400-141B, 28 (0x001C) bytes, WATCH.COD at
// offset 124 (0x007C)".
std::string BlockSummary(const MapBlock& block);

}  // namespace quillon
