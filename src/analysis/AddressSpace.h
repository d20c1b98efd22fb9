// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cpu/CodeImage.h"
#include "cpu/InstructionTable.h"
#include "report/Record.h"

// The watch's address space as a build lays it out, load by load: COMMON stays resident at the
// background address; every STATE block runs at the state manager's address, one at a time, each
// an overlay of the others; the four periodic task blocks all run at F31AH. Made from the
// structure the analyses tell (sections, code blocks, their size fields and listing records), it
// answers the one question every part asks: from this place, which instruction lies at an address?
namespace quillon {

// The address where every periodic task block runs.
inline constexpr std::uint32_t kTaskArea = 0xF31A;

// Where a code block runs.
enum class AreaKind : std::uint8_t {
  Common,  // resident, at the background address
  State,   // the state manager's area: one STATE block loaded at a time
  Task,    // the periodic tasks' area: one SECOND, MINUTE, HOUR or DAY block at a time
};

// One instruction of a block's listing.
struct SpaceInstruction {
  std::uint32_t address;
  std::uint32_t line;   // its record's line in the report
  std::int32_t target;  // the address an operand names, or -1
  TCPUOperation operation;
  TCPUOperand condition;  // its first operand's kind: a condition, for a conditional branch
  std::uint8_t length;    // bytes
  bool targetRelative;    // the target is a branch's displacement from the instruction

  std::uint32_t End() const { return address + length; }
};

// A code block as it sits in memory.
struct SpaceBlock {
  std::string name;  // "COMMON", "STATE 00", "SECOND", ...
  AreaKind area = AreaKind::Common;
  std::int32_t number = -1;      // a STATE's number, else -1
  std::uint32_t first = 0;       // the address of its first code byte
  std::uint32_t size = 0;        // its code bytes (the size word less its own three bytes)
  std::string file;              // the code file's path as the report names it
  std::uint64_t fileOffset = 0;  // where its first code byte lies in the file
  bool sized = false;            // its size field was read
  bool complete = false;         // ended, not cut short by an error
  // The line that heads it in the report: the rule over its dump, or without one its size field.
  std::uint32_t headLine = 0;
  // Its listing in address order; empty when disassembly is not displayed.
  std::vector<SpaceInstruction> instructions;

  // One past its last code byte, not reduced to 16 bits.
  std::uint32_t End() const { return first + size; }
  // One past the last byte of its last listed instruction, which may run past End(); End()
  // itself when nothing is listed.
  std::uint32_t ListedEnd() const;
  // Whether `address` lies in its code bytes or in its listing's last instruction past them.
  bool Holds(std::uint32_t address) const;
  // The instruction at or covering `address`, if its listing covers it.
  const SpaceInstruction* Covering(std::uint32_t address) const;
};

// A range of addresses where a kind of block runs. Its blocks overlay each other from `first` on.
struct SpaceArea {
  AreaKind kind = AreaKind::Common;
  std::uint32_t first = 0;
  std::uint32_t last = 0;           // its last byte: that of its longest block; may lie above FFFFH
  std::vector<std::size_t> blocks;  // indices into the load's blocks
};

// Two areas that share addresses: COMMON reaching into the STATE area, or the STATE area into
// COMMON.
struct SpaceOverlap {
  std::size_t area1 = 0, area2 = 0;  // indices into the load's areas
  std::uint32_t first = 0, last = 0;
};

// One analysed descriptor and its code blocks.
struct SpaceLoad {
  std::string descriptor;          // the descriptor's path as the report names it
  std::vector<SpaceBlock> blocks;  // in the order the analysis read them
  // The areas that hold at least one block with code bytes, COMMON first, then STATE, then task.
  std::vector<SpaceArea> areas;

  const SpaceArea* Area(AreaKind kind) const;
  std::vector<SpaceOverlap> Overlaps() const;
};

// A block of a load: the place a question is asked from.
struct BlockPlace {
  std::size_t load = 0;
  std::size_t block = 0;
  friend bool operator==(const BlockPlace&, const BlockPlace&) = default;
};

// An instruction that lies at an address: its block, its index in the block's listing, and
// whether the address lies inside it rather than at its start.
struct Located {
  BlockPlace place;
  std::size_t instruction = 0;
  bool inside = false;
};

// The answer to "which instruction lies at A?".
struct Resolution {
  enum class Kind : std::uint8_t {
    Own,         // in the asking block itself: `found` holds its instruction, if listed
    Common,      // from a STATE block, in COMMON, which stays loaded: `found` holds COMMON's
    Beyond,      // in the asking block's area past its own end: another overlay, not in memory
    Candidates,  // from COMMON, in the STATE area: whichever state is loaded; `found` holds each
                 // state that has an instruction there, in block order
    Outside,     // in no block the place can see (a label may name it: a system routine)
  };
  Kind kind = Kind::Outside;
  std::vector<Located> found;
};

// The model, filled as a RecordListener: each load starts with its descriptor's section.
class AddressSpace : public RecordListener {
 public:
  void OnSectionStart(const Section& section) override;
  void OnBlockStart(const Block& block) override;
  void OnBlockEnd(const Block& block) override;
  void OnRecord(const Record& record) override;
  void Clear();

  // From now on a code block that is not listed gets its instructions decoded from `image` as the
  // block ends, when its bytes are there: from its first address up to its end, as a listing
  // would decode them (the last one may run past the end; one that would run past FFFFH is the
  // last). For the memory map, which needs no listing lines and must not end where a listing
  // would. `image` and `table` must outlive the model.
  void DecodeUnlisted(const CodeImage& image, const InstructionTable& table) {
    decodeImage_ = &image;
    decodeTable_ = &table;
  }

  const std::vector<SpaceLoad>& Loads() const { return loads_; }
  const SpaceBlock& BlockAt(const BlockPlace& place) const {
    return loads_[place.load].blocks[place.block];
  }
  const SpaceInstruction& InstructionAt(const Located& located) const {
    return BlockAt(located.place).instructions[located.instruction];
  }

  // The instruction listed on report line `line`, if one is.
  std::optional<Located> AtLine(std::size_t line) const;

  // From the block at `from`, which instruction lies at `address`? Loads never mix.
  Resolution Resolve(const BlockPlace& from, std::uint32_t address) const;
  // The same into `answer`, whose room is used again: for callers that ask for every instruction.
  void Resolve(const BlockPlace& from, std::uint32_t address, Resolution& answer) const;
  // The kind of Resolve's answer alone, without looking for instructions where the kind does not
  // depend on them: for the many questions of the memory map.
  Resolution::Kind KindAt(const BlockPlace& from, std::uint32_t address) const;

 private:
  // The last load's areas so far, one a kind: an area joins the load's areas once its blocks hold
  // a code byte, and stays there as more come.
  struct AreaTally {
    bool any = false;  // a sized block of the kind has come
    std::uint32_t first = 0;
    std::uint32_t end = 0;            // past the last byte of its longest block
    std::vector<std::size_t> blocks;  // until the area joins the load's areas
  };
  // The blocks of a load's STATE area that list an instruction, for the questions asked from
  // COMMON: sorted by the address of their first instruction, with a tree of the largest end of
  // the listings below each node. Made when first asked for, made again after the load changed.
  struct StateIndex {
    bool built = false;
    std::vector<std::uint32_t> starts;  // the first instruction's address
    std::vector<std::size_t> blocks;    // the block of each start
    std::vector<std::uint32_t> ends;    // a node's largest end of an instruction
  };

  void UpdateAreas(SpaceLoad& load, std::size_t block);
  void Decode(SpaceBlock& block) const;
  void Changed() {
    if (!stateIndex_.empty()) stateIndex_.back().built = false;
  }
  const StateIndex& States(std::size_t load) const;
  // Into `blocks`, in block order, each state block of `load` whose listing may cover `address`:
  // its first instruction lies at or below it and one of its instructions ends past it.
  void StatesAround(std::size_t load, std::uint32_t address,
                    std::vector<std::size_t>& blocks) const;

  std::vector<SpaceLoad> loads_;
  std::vector<std::vector<std::size_t>> commonBlocks_;  // each load's COMMON blocks, in order
  std::array<AreaTally, 3> tallies_;                    // by AreaKind
  mutable std::vector<StateIndex> stateIndex_;          // each load's, see States
  mutable std::vector<std::size_t> around_;             // StatesAround's room, used again
  std::string file_;                                    // the path of the section being read
  SectionRole role_ = SectionRole::Descriptor;
  SpaceBlock* block_ = nullptr;  // the code block being read
  bool sizeSeen_ = false;        // its size field has come
  std::uint32_t line_ = 0;       // the line of the last record told: of a decoded instruction
  const CodeImage* decodeImage_ = nullptr;  // see DecodeUnlisted
  const InstructionTable* decodeTable_ = nullptr;
};

}  // namespace quillon
