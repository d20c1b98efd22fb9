// SPDX-License-Identifier: MIT
#include "analysis/AddressSpace.h"

#include <algorithm>

#include "cpu/Instruction.h"

namespace quillon {

namespace {

// The range is half-open, while an area's last is inclusive, so callers with an area pass last +
// 1.
bool Within(std::uint32_t address, std::uint32_t first, std::uint32_t end) {
  return address >= first && address < end;
}

}  // namespace

// The last instruction may reach past the block's own end: a two-byte instruction at its final
// byte ends one byte beyond End().
std::uint32_t SpaceBlock::ListedEnd() const {
  return instructions.empty() ? End() : instructions.back().End();
}

// Takes the larger of the two ends, so a listing that stops early doesn't shrink the block and an
// instruction that overruns it still belongs to it.
bool SpaceBlock::Holds(std::uint32_t address) const {
  return Within(address, first, std::max(End(), ListedEnd()));
}

// The search finds the first instruction that starts above the address, so only the one before it
// can cover it. This needs instructions in ascending address order. An address in a gap or past
// the last instruction gives null.
const SpaceInstruction* SpaceBlock::Covering(std::uint32_t address) const {
  const auto at = std::upper_bound(
      instructions.begin(), instructions.end(), address,
      [](std::uint32_t a, const SpaceInstruction& instruction) { return a < instruction.address; });
  if (at == instructions.begin()) return nullptr;
  const SpaceInstruction& before = at[-1];
  return address < before.End() ? &before : nullptr;
}

// The pointer goes into areas, so it holds only until UpdateAreas inserts another area.
const SpaceArea* SpaceLoad::Area(AreaKind kind) const {
  for (const SpaceArea& area : areas)
    if (area.kind == kind) return &area;
  return nullptr;
}

std::vector<SpaceOverlap> SpaceLoad::Overlaps() const {
  std::vector<SpaceOverlap> overlaps;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    for (std::size_t j = i + 1; j < areas.size(); ++j) {
      // Both bounds are inclusive: 100H-1FFH and 180H-2FFH share 180H-1FFH, while 100H-1FFH and
      // 200H-2FFH give first 200H above last 1FFH and so no overlap.
      const std::uint32_t first = std::max(areas[i].first, areas[j].first);
      const std::uint32_t last = std::min(areas[i].last, areas[j].last);
      if (first <= last) overlaps.push_back(SpaceOverlap{i, j, first, last});
    }
  }
  return overlaps;
}

void AddressSpace::OnSectionStart(const Section& section) {
  // A descriptor opens a new load, as does any section that arrives when there is none. loads_,
  // commonBlocks_ and stateIndex_ grow together because one load number indexes all three;
  // tallies_ serves the newest load only and starts afresh.
  if (section.role == SectionRole::Descriptor || loads_.empty()) {
    loads_.emplace_back();
    loads_.back().descriptor = std::string(section.file);
    commonBlocks_.emplace_back();
    stateIndex_.emplace_back();
    tallies_ = {};
  }
  role_ = section.role;
  file_.assign(section.file);
  block_ = nullptr;
}

void AddressSpace::OnBlockStart(const Block& block) {
  block_ = nullptr;
  if (block.kind != BlockKind::Code || loads_.empty()) return;
  // Adding a block may move the earlier ones in memory, so block_ is set only after this and
  // points at the newest block alone.
  SpaceBlock& added = loads_.back().blocks.emplace_back();
  added.name = std::string(block.name);
  added.number = block.number;
  // The section's role comes first: a task's block is Task whatever its number. Otherwise numbers
  // from 0 up are states and negative ones are common code.
  added.area = role_ == SectionRole::TaskCodeFile ? AreaKind::Task
               : block.number >= 0                ? AreaKind::State
                                                  : AreaKind::Common;
  // A negative load address would turn into a huge unsigned one, so it counts as 0.
  added.first = static_cast<std::uint32_t>(std::max<std::int32_t>(block.load, 0));
  added.file = file_;
  if (added.area == AreaKind::Common)
    commonBlocks_.back().push_back(loads_.back().blocks.size() - 1);
  block_ = &added;
  sizeSeen_ = false;
  Changed();
}

void AddressSpace::OnBlockEnd(const Block&) {
  if (block_ == nullptr) return;
  block_->complete = true;
  // Blocks whose listing arrived as records keep it; only a block without instructions is decoded
  // here, and only when an image was supplied.
  if (decodeImage_ != nullptr && block_->instructions.empty()) Decode(*block_);
  block_ = nullptr;
  Changed();
}

// Fills the block from the image instead of from listing records. Every instruction gets line_,
// the line of the latest record, since none has a line of its own.
void AddressSpace::Decode(SpaceBlock& block) const {
  const CodeImage& image = *decodeImage_;
  constexpr auto kEnd = static_cast<std::uint32_t>(CodeImage::kSize);
  // A block may claim to run past the image; decoding starts no instruction at or above its end.
  const std::uint32_t end = std::min(block.End(), kEnd);
  // Instructions average some two bytes: one allocation for most blocks.
  if (end > block.first) block.instructions.reserve((end - block.first) / 2 + 16);
  for (std::uint32_t address = block.first; address < end;) {
    const auto at = static_cast<std::int32_t>(address);
    const std::uint8_t first = image.ByteAt(at);
    // An instruction that would need a byte past FFFFH: its length is all that is known of it.
    if ((first == 0xCE || first == 0xCF) && address + 1 == kEnd) {
      // This case comes before the table lookup, which for these first bytes depends on the byte
      // after them. The recorded size of 2 makes the instruction end at 10001H.
      block.instructions.push_back(SpaceInstruction{address, line_, -1, coBAD, cotNone, 2, false});
      break;
    }
    const TCPUMicroCode& entry = (*decodeTable_)[image.OpcodeIndex(at)];
    const auto size = static_cast<std::uint32_t>(entry.Size);
    // A three-byte instruction at FFFEH would end at 10001H, above 10000H. It is recorded from its
    // table entry with target -1, as its operand bytes can't all be read, and decoding stops.
    if (address + size > kEnd) {
      block.instructions.push_back(SpaceInstruction{address, line_, -1, entry.Operation,
                                                    entry.Operand1, static_cast<std::uint8_t>(size),
                                                    false});
      break;
    }
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    const Instruction decoded = quillon::Decode(image, *decodeTable_, at);
    block.instructions.push_back(SpaceInstruction{
        address, line_, decoded.target, decoded.operation, decoded.operands[0].kind,
        static_cast<std::uint8_t>(std::max(1, decoded.size)), decoded.relative});
    address += size;
  }
}

void AddressSpace::OnRecord(const Record& record) {
  // Kept up to date outside blocks too, because Decode needs the latest line even when no listing
  // was reported.
  line_ = static_cast<std::uint32_t>(record.line);
  if (block_ == nullptr) return;
  Changed();
  // Only the first field of a block is its size; sizeSeen_ keeps later fields from overwriting it.
  if (record.kind == RecordKind::Field && !sizeSeen_) {
    // A code block record opens with its size word and a reserved byte; its code follows.
    sizeSeen_ = true;
    block_->sized = true;
    // The size word counts the three leading bytes: 103H leaves 100H bytes of code. A value below
    // 3 gives 0 instead of wrapping round.
    block_->size = record.value >= 3 ? record.value - 3 : 0;
    block_->fileOffset = record.offset + 3;
    block_->headLine = static_cast<std::uint32_t>(record.line);
    // Instructions average some two bytes: one allocation for most listings.
    block_->instructions.reserve(std::min<std::uint32_t>(block_->size, CodeImage::kSize) / 2 + 16);
    // A block joins its area only here, once its size is known. One that ends without a size field
    // stays in blocks but in no area. The index relies on block_ being the last block.
    UpdateAreas(loads_.back(), loads_.back().blocks.size() - 1);
  } else if (record.kind == RecordKind::Rule) {
    block_->headLine = static_cast<std::uint32_t>(record.line);
  } else if (record.kind == RecordKind::Listing) {
    // A listing record must carry its instruction, which is read without a check.
    const Instruction& instruction = *record.instruction;
    block_->instructions.push_back(SpaceInstruction{
        static_cast<std::uint32_t>(instruction.address), static_cast<std::uint32_t>(record.line),
        instruction.target, instruction.operation, instruction.operands[0].kind,
        static_cast<std::uint8_t>(std::max(1, instruction.size)), instruction.relative});
  }
}

// block_ must go with the loads, as it points into them. With loads_ empty, blocks are ignored
// until the next section opens a load.
void AddressSpace::Clear() {
  loads_.clear();
  commonBlocks_.clear();
  stateIndex_.clear();
  tallies_ = {};
  block_ = nullptr;
}

// Widens the tally of the block's kind, then copies it to the area. Works for the newest load
// only, since tallies_ belongs to that one.
void AddressSpace::UpdateAreas(SpaceLoad& load, std::size_t index) {
  const SpaceBlock& block = load.blocks[index];
  AreaTally& tally = tallies_[static_cast<std::size_t>(block.area)];
  if (!tally.any || block.first < tally.first) tally.first = block.first;
  tally.any = true;
  tally.end = std::max(tally.end, block.End());
  // Areas are kept in order of kind, so this finds either the block's area or the place to insert
  // it.
  const auto at = std::find_if(load.areas.begin(), load.areas.end(),
                               [&](const SpaceArea& area) { return area.kind >= block.area; });
  if (at != load.areas.end() && at->kind == block.area) {
    at->first = tally.first;
    at->last = tally.end - 1;
    at->blocks.push_back(index);
    return;
  }
  tally.blocks.push_back(index);
  // An area needs at least one byte, as its last address is inclusive. Until then the tally holds
  // the block numbers: an empty block at 200H makes no area, but a later one at 100H-14FH makes
  // 100H-1FFH with both blocks.
  if (tally.end <= tally.first) return;
  load.areas.insert(at, SpaceArea{block.area, tally.first, tally.end - 1, std::move(tally.blocks)});
  tally.blocks.clear();
}

// Builds the load's index on first use and keeps it while built is set. An empty result is kept
// too, which is why built is set before the early return.
const AddressSpace::StateIndex& AddressSpace::States(std::size_t load) const {
  StateIndex& index = stateIndex_[load];
  if (index.built) return index;
  index.built = true;
  index.starts.clear();
  index.blocks.clear();
  index.ends.clear();
  const SpaceLoad& loaded = loads_[load];
  const SpaceArea* states = loaded.Area(AreaKind::State);
  if (states == nullptr) return index;
  std::vector<std::pair<std::uint32_t, std::size_t>> sorted;
  for (const std::size_t block : states->blocks) {
    const std::vector<SpaceInstruction>& listing = loaded.blocks[block].instructions;
    // Blocks without instructions have nothing to find and are left out.
    if (!listing.empty()) sorted.emplace_back(listing.front().address, block);
  }
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [start, block] : sorted) {
    index.starts.push_back(start);
    index.blocks.push_back(block);
  }
  // A complete binary tree over the sorted blocks: node n's children are 2n and 2n + 1, the
  // leaves start at `leaves`.
  std::size_t leaves = 1;
  while (leaves < sorted.size()) leaves *= 2;
  // Unused leaves stay 0, which is above no address, so searches drop them. Three blocks give four
  // leaves and eight entries: blocks at 4 to 6, leaf 7 unused, entry 0 unused.
  index.ends.assign(2 * leaves, 0);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    std::uint32_t end = 0;
    for (const SpaceInstruction& instruction : loaded.blocks[index.blocks[i]].instructions)
      end = std::max(end, instruction.End());
    index.ends[leaves + i] = end;
  }
  // Runs from the highest inner node down to the root, so both children are ready before their
  // parent takes the larger end.
  for (std::size_t node = leaves - 1; node > 0; --node)
    index.ends[node] = std::max(index.ends[2 * node], index.ends[2 * node + 1]);
  return index;
}

// Gives the states whose listing starts at or below the address and ends above it. A gap in a
// listing may still hold the address, so callers confirm with Covering.
void AddressSpace::StatesAround(std::size_t load, std::uint32_t address,
                                std::vector<std::size_t>& blocks) const {
  blocks.clear();
  const StateIndex& index = States(load);
  const std::size_t leaves = index.ends.size() / 2;
  // The blocks whose first instruction lies at or below the address.
  const auto count = static_cast<std::size_t>(
      std::upper_bound(index.starts.begin(), index.starts.end(), address) - index.starts.begin());
  const auto visit = [&](const auto& self, std::size_t node, std::size_t first,
                         std::size_t width) -> void {
    // Drops a subtree when all its blocks start above the address or none reaches beyond it. With
    // starts 100, 120, 200 and ends 180, 160, 280, address 170 gives count 2; only the first block
    // is left.
    if (first >= count || index.ends[node] <= address) return;
    if (width == 1) {
      blocks.push_back(index.blocks[first]);
      return;
    }
    self(self, 2 * node, first, width / 2);
    self(self, 2 * node + 1, first + width / 2, width / 2);
  };
  // Without a state area the tree has no nodes at all, and count is then 0.
  if (count > 0) visit(visit, 1, 0, leaves);
  // Back from address order to the order of the blocks in the load.
  std::sort(blocks.begin(), blocks.end());
}

std::optional<Located> AddressSpace::AtLine(std::size_t line) const {
  for (std::size_t load = 0; load < loads_.size(); ++load) {
    const std::vector<SpaceBlock>& blocks = loads_[load].blocks;
    for (std::size_t block = 0; block < blocks.size(); ++block) {
      const std::vector<SpaceInstruction>& listing = blocks[block].instructions;
      if (listing.empty() || line < listing.front().line || line > listing.back().line) continue;
      const auto at = std::lower_bound(
          listing.begin(), listing.end(), line,
          [](const SpaceInstruction& instruction, std::size_t l) { return instruction.line < l; });
      // A line within a block's range that lists no instruction ends the search; later blocks
      // aren't tried.
      if (at == listing.end() || at->line != line) return std::nullopt;
      return Located{BlockPlace{load, block}, static_cast<std::size_t>(at - listing.begin()),
                     false};
    }
  }
  return std::nullopt;
}

Resolution AddressSpace::Resolve(const BlockPlace& from, std::uint32_t address) const {
  Resolution answer;
  Resolve(from, address, answer);
  return answer;
}

// Refills the caller's answer so that repeated calls can reuse its storage. An empty found with a
// kind other than Outside means the address lies in known code where no instruction covers it.
void AddressSpace::Resolve(const BlockPlace& from, std::uint32_t address,
                           Resolution& answer) const {
  answer.kind = Resolution::Kind::Outside;
  answer.found.clear();
  const SpaceLoad& load = loads_[from.load];
  const SpaceBlock& own = load.blocks[from.block];
  const auto locate = [&](std::size_t block) -> std::optional<Located> {
    const SpaceBlock& in = load.blocks[block];
    const SpaceInstruction* at = in.Covering(address);
    if (at == nullptr) return std::nullopt;
    // The last value is true when the address falls inside an instruction rather than on its first
    // byte.
    return Located{BlockPlace{from.load, block},
                   static_cast<std::size_t>(at - in.instructions.data()), at->address != address};
  };

  if (own.Holds(address)) {
    answer.kind = Resolution::Kind::Own;
    if (const std::optional<Located> at = locate(from.block)) answer.found.push_back(*at);
    return;
  }
  const SpaceArea* area = load.Area(own.area);
  switch (own.area) {
    case AreaKind::State:
      // The first common block that holds the address decides, even if none of its instructions
      // covers it.
      for (const std::size_t i : commonBlocks_[from.load]) {
        if (!load.blocks[i].Holds(address)) continue;
        answer.kind = Resolution::Kind::Common;
        if (const std::optional<Located> at = locate(i)) answer.found.push_back(*at);
        return;
      }
      [[fallthrough]];
    case AreaKind::Task:
      // Inside the block's own area but outside the block itself. Task code gets here without a
      // look at common blocks.
      if (area != nullptr && Within(address, area->first, area->last + 1))
        answer.kind = Resolution::Kind::Beyond;
      return;
    case AreaKind::Common:
      if (const SpaceArea* states = load.Area(AreaKind::State)) {
        // States may share addresses, so every one with an instruction there is a candidate.
        // around_ is a member reused by KindAt as well, so its contents last only until the next
        // search.
        StatesAround(from.load, address, around_);
        for (const std::size_t block : around_)
          if (const std::optional<Located> at = locate(block)) answer.found.push_back(*at);
        if (!answer.found.empty() || Within(address, states->first, states->last + 1))
          answer.kind = Resolution::Kind::Candidates;
      }
      return;
  }
}

// Gives the same kind as Resolve without collecting the instructions; a change to the order of
// tests in one must be made in both.
Resolution::Kind AddressSpace::KindAt(const BlockPlace& from, std::uint32_t address) const {
  const SpaceLoad& load = loads_[from.load];
  const SpaceBlock& own = load.blocks[from.block];
  if (own.Holds(address)) return Resolution::Kind::Own;
  const SpaceArea* area = load.Area(own.area);
  if (own.area == AreaKind::Common) {
    const SpaceArea* states = load.Area(AreaKind::State);
    if (states == nullptr) return Resolution::Kind::Outside;
    // The cheap range test comes first, so the tree is searched only for addresses outside the
    // area.
    if (Within(address, states->first, states->last + 1)) return Resolution::Kind::Candidates;
    // A state's last instruction may run past the area's end.
    StatesAround(from.load, address, around_);
    for (const std::size_t block : around_)
      if (load.blocks[block].Covering(address) != nullptr) return Resolution::Kind::Candidates;
    return Resolution::Kind::Outside;
  }
  if (own.area == AreaKind::State) {
    for (const std::size_t block : commonBlocks_[from.load])
      if (load.blocks[block].Holds(address)) return Resolution::Kind::Common;
  }
  if (area != nullptr && Within(address, area->first, area->last + 1))
    return Resolution::Kind::Beyond;
  return Resolution::Kind::Outside;
}

}  // namespace quillon
