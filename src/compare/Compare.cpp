// SPDX-License-Identifier: MIT
#include "compare/Compare.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "compare/Diff.h"
#include "cpu/Instruction.h"
#include "cpu/Listing.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {

namespace {

// A group of at most this many bytes is told whole; a longer one by the runs of bytes that differ,
// this many to a line.
constexpr std::size_t kShortGroup = 16;

// The bytes as hex digits.
std::string HexText(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) text += Hex(static_cast<unsigned char>(byte), 2);
  return text;
}

// The instruction as the diff compares it: its length and its bytes, without those that give the
// address an operand names (that address is compared on its own, as code may have moved). Its
// operation and other operands follow from the bytes.
std::uint64_t KeyOf(const BuildInstruction& instruction) {
  std::uint32_t mask = 0;
  for (unsigned i = 0; i < instruction.targetSize; ++i)
    mask |= 0xFFu << (8 * (instruction.targetAt + i));
  return std::uint64_t{instruction.size} << 32 | (instruction.bytes & ~mask);
}

// One build as the comparison reads it: its records, in whose instruction table and labels its
// instructions are told.
struct Side {
  explicit Side(const BuildRecords& records) : build(records) {}

  // The listing line of `instruction` in the build's labels.
  InstructionSide Show(const BuildInstruction& instruction) const {
    std::array<std::uint8_t, 4> code{};
    std::string bytes;
    for (unsigned i = 0; i < instruction.size; ++i) {
      code[i] = static_cast<std::uint8_t>(instruction.bytes >> (8 * i));
      bytes += Hex(code[i], 2);
    }
    const Instruction decoded = Decode(build.table, static_cast<std::int32_t>(instruction.address),
                                       std::span(code.data(), instruction.size));
    ListingLine line;
    ListingFormat(decoded, build.labels, line);
    const std::string_view text = line.Text();
    const std::string_view targetLabel =
        decoded.target < 0 ? std::string_view()
                           : build.labels.Lookup(static_cast<std::uint16_t>(decoded.target));
    return {instruction.address,
            std::string(text.substr(0, line.spans.labelSize)),
            Mnemonics[decoded.operation],
            std::string(text.substr(line.spans.operandsColumn)),
            std::move(bytes),
            decoded.target,
            std::string(targetLabel)};
  }

  const BuildRecords& build;
};

class Comparer {
 public:
  Comparer(const BuildRecords& before, const BuildRecords& after,
           const std::function<void(const Difference&)>& tell, std::uint64_t blockWork)
      : old_(before), new_(after), tell_(tell), blockWork_(blockWork) {}

  void Run() {
    const BuildRecords& before = old_.build;
    const BuildRecords& after = new_.build;
    // Both kinds of descriptor report their files in the order of the roles.
    for (int role = 0; role <= static_cast<int>(SectionRole::TaskCodeFile); ++role) {
      const BuildSection* a = Find(before, static_cast<SectionRole>(role));
      const BuildSection* b = Find(after, static_cast<SectionRole>(role));
      if (a != nullptr && b != nullptr) {
        CompareSection(*a, *b);
        continue;
      }
      // What a failed analysis did not reach is unknown.
      if ((a != nullptr && after.failed) || (b != nullptr && before.failed)) continue;
      if (a == nullptr && b == nullptr) continue;
      const BuildSection& present = a != nullptr ? *a : *b;
      role_ = present.role;
      Difference d = Make(a != nullptr ? Difference::Change::Removed : Difference::Change::Inserted,
                          Difference::Item::Section, present.name);
      (a != nullptr ? d.oldValue : d.newValue) = present.path;
      tell_(d);
    }
  }

 private:
  static const BuildSection* Find(const BuildRecords& build, SectionRole role) {
    for (const BuildSection& section : build.sections)
      if (section.role == role) return &section;
    return nullptr;
  }

  Difference Make(Difference::Change change, Difference::Item item, std::string section) const {
    Difference d{};
    d.change = change;
    d.item = item;
    d.role = role_;
    d.section = std::move(section);
    return d;
  }

  void CompareSection(const BuildSection& a, const BuildSection& b) {
    const bool aCut = !a.complete;
    const bool bCut = !b.complete;
    role_ = b.role;
    section_ = b.name;
    if (a.name != b.name) {
      Difference d = Make(Difference::Change::Changed, Difference::Item::Section, section_);
      d.oldValue = a.path;
      d.newValue = b.path;
      tell_(d);
    }
    CompareItems(a.items, b.items, aCut, bCut);
    CompareGroups(a.groups, b.groups, aCut, bCut);
    CompareBlocks(a.blocks, b.blocks, aCut, bCut);
  }

  // Pairs the elements of `a` and `b` that have the same key and calls `tell(change, old, now)`
  // for each pair that `differ`s and for each element without a partner (with a null partner). A
  // side that was cut short (`aCut`, `bCut`) has no partner to miss, and an element it cut short
  // is not compared.
  template <class T, class Key, class Differ, class Told>
  static void Match(const std::deque<T>& a, const std::deque<T>& b, bool aCut, bool bCut, Key key,
                    Differ differ, Told tell) {
    // Elements in the same order on both sides pair without a look-up.
    std::size_t same = 0;
    for (; same < a.size() && same < b.size() && key(a[same]) == key(b[same]); ++same) {
      if (Complete(a[same]) && Complete(b[same]) && differ(a[same], b[same]))
        tell(Difference::Change::Changed, &a[same], &b[same]);
    }
    std::map<std::decay_t<decltype(key(a.front()))>, std::size_t> inB;
    for (std::size_t j = same; j < b.size(); ++j) inB.emplace(key(b[j]), j);
    std::vector<bool> matched(b.size(), false);
    for (std::size_t i = same; i < a.size(); ++i) {
      const auto found = inB.find(key(a[i]));
      if (found == inB.end()) {
        if (!bCut) tell(Difference::Change::Removed, &a[i], nullptr);
        continue;
      }
      const std::size_t j = found->second;
      matched[j] = true;
      if (Complete(a[i]) && Complete(b[j]) && differ(a[i], b[j]))
        tell(Difference::Change::Changed, &a[i], &b[j]);
    }
    for (std::size_t j = same; j < b.size(); ++j)
      if (!matched[j] && !aCut) tell(Difference::Change::Inserted, nullptr, &b[j]);
  }

  static bool Complete(const BuildItem&) { return true; }
  template <class T>
  static bool Complete(const T& part) {
    return part.complete;
  }

  static Difference::Item ItemOf(BuildItem::Category category) {
    switch (category) {
      case BuildItem::Category::Summary:
        return Difference::Item::Summary;
      case BuildItem::Category::Setting:
        return Difference::Item::Setting;
      case BuildItem::Category::Field:
        return Difference::Item::Field;
      case BuildItem::Category::FileSize:
        break;
    }
    return Difference::Item::FileSize;
  }

  void CompareItems(const std::deque<BuildItem>& a, const std::deque<BuildItem>& b, bool aCut,
                    bool bCut) {
    const auto key = [](const BuildItem& item) {
      return std::tie(item.category, item.block, item.name, item.ordinal);
    };
    const auto tell = [this](Difference::Change change, const BuildItem* old,
                             const BuildItem* now) {
      const BuildItem& some = old != nullptr ? *old : *now;
      Difference d = Make(change, ItemOf(some.category), section_);
      d.block = some.block;
      d.name = some.name;
      if (some.category != BuildItem::Category::FileSize) d.ordinal = some.ordinal;
      if (old != nullptr) {
        d.oldValue = old->text;
        d.oldNumber = old->number;
      }
      if (now != nullptr) {
        d.newValue = now->text;
        d.newNumber = now->number;
      }
      tell_(d);
    };
    Match(
        a, b, aCut, bCut, key,
        [](const BuildItem& x, const BuildItem& y) { return x.text != y.text; }, tell);
  }

  void CompareGroups(const std::deque<BuildGroup>& a, const std::deque<BuildGroup>& b, bool aCut,
                     bool bCut) {
    const auto key = [](const BuildGroup& group) {
      return std::tie(group.block, group.title, group.occurrence);
    };
    const auto tell = [this](Difference::Change change, const BuildGroup* old,
                             const BuildGroup* now) {
      if (old != nullptr && now != nullptr &&
          std::max(old->bytes.size(), now->bytes.size()) > kShortGroup) {
        TellRuns(*old, *now);
        return;
      }
      const BuildGroup& some = old != nullptr ? *old : *now;
      Difference d = Make(change, Difference::Item::Record, section_);
      d.block = some.block;
      d.name = some.title;
      if (old != nullptr) d.oldValue = HexText(old->bytes);
      if (now != nullptr) d.newValue = HexText(now->bytes);
      tell_(d);
    };
    Match(
        a, b, aCut, bCut, key,
        [](const BuildGroup& x, const BuildGroup& y) { return x.bytes != y.bytes; }, tell);
  }

  // The bytes of two long groups that differ, as runs of at most kShortGroup bytes: "TITLE bytes
  // 0x11-0x12: 01 02 → 03 04", where one group ends the other's bytes against none.
  void TellRuns(const BuildGroup& old, const BuildGroup& now) {
    const std::string_view a = old.bytes;
    const std::string_view b = now.bytes;
    const std::size_t common = std::min(a.size(), b.size());
    const std::size_t end = std::max(a.size(), b.size());
    for (std::size_t at = 0; at < end;) {
      if (at < common && a[at] == b[at]) {
        ++at;
        continue;
      }
      // A run ends at an equal byte, where the shorter group ends, or after kShortGroup bytes.
      std::size_t run = at;
      const std::size_t limit = std::min(at < common ? common : end, at + kShortGroup);
      while (run < limit && (run >= common || a[run] != b[run])) ++run;
      const auto part = [&](std::string_view bytes) -> std::optional<std::string_view> {
        if (at >= bytes.size()) return std::nullopt;
        return bytes.substr(at, run - at);
      };
      const std::optional<std::string_view> x = part(a), y = part(b);
      Difference d = Make(x && y ? Difference::Change::Changed
                          : x    ? Difference::Change::Removed
                                 : Difference::Change::Inserted,
                          Difference::Item::Record, section_);
      d.block = old.block;
      d.name = old.title;
      d.byte = at;
      if (x) d.oldValue = HexText(*x);
      if (y) d.newValue = HexText(*y);
      tell_(d);
      at = run;
    }
  }

  // The listing of a block against its namesake: the diff, as runs.
  struct BlockPair {
    const BuildBlock* a;
    const BuildBlock* b;
    std::vector<Edit> edits;
    std::vector<Edit> keeps;             // the runs of `edits` that keep instructions
    std::optional<BlockPlace> place;     // the old block's in the old build's address space
    std::optional<BlockPlace> newPlace;  // the new block's in the new build's
    // When every instruction is kept, each as far from its old place as the first: how far.
    std::optional<std::int64_t> shift;
  };

  void CompareBlocks(const std::deque<BuildBlock>& a, const std::deque<BuildBlock>& b, bool aCut,
                     bool bCut) {
    const auto key = [](const BuildBlock& block) -> const std::string& { return block.name; };
    // First every pair's diff, since a branch may reach into another block (a state handler
    // calls the COMMON block): its target moves as that block's code moved.
    pairs_.clear();
    IndexPlaces();
    std::vector<std::pair<const BuildBlock*, bool>> alone;  // the block, whether in the old build
    Match(
        a, b, aCut, bCut, key, [](const BuildBlock&, const BuildBlock&) { return true; },
        [&](Difference::Change, const BuildBlock* x, const BuildBlock* y) {
          if (x != nullptr && y != nullptr) {
            pairs_.push_back(Pair(*x, *y));
          } else {
            alone.emplace_back(x != nullptr ? x : y, x != nullptr);
          }
        });
    pairByName_[0].clear();
    pairByName_[1].clear();
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
      pairByName_[0].emplace(pairs_[i].a->name, i);
      pairByName_[1].emplace(pairs_[i].b->name, i);
    }
    for (const BlockPair& pair : pairs_) CompareBlock(pair);
    for (const auto& [block, inBefore] : alone) {
      Difference d = Make(inBefore ? Difference::Change::Removed : Difference::Change::Inserted,
                          Difference::Item::Block, section_);
      d.block = block->name;
      (inBefore ? d.oldNumber : d.newNumber) = block->size;
      tell_(d);
    }
  }

  // The diff of two blocks' listings, with a work budget of its own.
  BlockPair Pair(const BuildBlock& x, const BuildBlock& y) const {
    BlockPair pair{&x, &y, {}, {}, PlaceOf(x.name, false), PlaceOf(y.name, true), {}};
    const auto same = [](const BuildInstruction& i, const BuildInstruction& j) {
      return KeyOf(i) == KeyOf(j);
    };
    if (std::equal(x.instructions.begin(), x.instructions.end(), y.instructions.begin(),
                   y.instructions.end(), same)) {
      // Most blocks are as they were: one run kept, no search.
      if (!x.instructions.empty())
        pair.edits.push_back({Edit::Kind::Keep, 0, 0, x.instructions.size()});
    } else {
      std::vector<std::uint64_t> keysA(x.instructions.size()), keysB(y.instructions.size());
      std::transform(x.instructions.begin(), x.instructions.end(), keysA.begin(), KeyOf);
      std::transform(y.instructions.begin(), y.instructions.end(), keysB.begin(), KeyOf);
      std::uint64_t work = blockWork_;
      pair.edits = DiffSequences(keysA, keysB, work);
      // A related block with changes all through it: anchored on its unique instructions, where
      // that keeps more.
      if (work == 0) {
        std::vector<Edit> anchored = DiffAnchored(keysA, keysB, blockWork_);
        if (KeptCount(anchored) > KeptCount(pair.edits)) pair.edits = std::move(anchored);
      }
      Keeps(pair);
      Slide(pair, keysA, keysB);
    }
    Keeps(pair);
    if (pair.edits.size() == 1 && pair.edits[0].kind == Edit::Kind::Keep &&
        x.instructions.size() == y.instructions.size()) {
      const std::int64_t shift =
          std::int64_t{y.instructions.front().address} - x.instructions.front().address;
      if (std::equal(x.instructions.begin(), x.instructions.end(), y.instructions.begin(),
                     [shift](const BuildInstruction& i, const BuildInstruction& j) {
                       return std::int64_t{j.address} - i.address == shift;
                     }))
        pair.shift = shift;
    }
    return pair;
  }

  static std::size_t KeptCount(const std::vector<Edit>& edits) {
    std::size_t kept = 0;
    for (const Edit& edit : edits)
      if (edit.kind == Edit::Kind::Keep) kept += edit.count;
    return kept;
  }

  // The runs of the pair's edits that keep instructions.
  static void Keeps(BlockPair& pair) {
    pair.keeps.clear();
    std::copy_if(pair.edits.begin(), pair.edits.end(), std::back_inserter(pair.keeps),
                 [](const Edit& edit) { return edit.kind == Edit::Kind::Keep; });
  }

  // The edits with the run `r` slid by `by` instructions (left when negative) between the kept
  // runs beside it, which grow and shrink as it goes, runs that become empty left out.
  static std::vector<Edit> Shifted(const std::vector<Edit>& edits, std::size_t r,
                                   std::ptrdiff_t by) {
    std::vector<Edit> shifted = edits;
    const auto move = [by](std::size_t& index) {
      index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + by);
    };
    if (r > 0)
      shifted[r - 1].count =
          static_cast<std::size_t>(static_cast<std::ptrdiff_t>(shifted[r - 1].count) + by);
    move(shifted[r].oldIndex);
    move(shifted[r].newIndex);
    if (r + 1 < shifted.size()) {
      move(shifted[r + 1].oldIndex);
      move(shifted[r + 1].newIndex);
      shifted[r + 1].count =
          static_cast<std::size_t>(static_cast<std::ptrdiff_t>(shifted[r + 1].count) - by);
    }
    std::vector<Edit> runs;
    for (const Edit& edit : shifted) {
      if (edit.count == 0) continue;
      if (!runs.empty() && runs.back().kind == edit.kind) {
        runs.back().count += edit.count;
      } else {
        runs.push_back(edit);
      }
    }
    return runs;
  }

  // The old instruction `index`'s partner among the new ones where it is kept.
  static std::optional<std::size_t> Partner(const std::vector<Edit>& keeps, std::size_t index) {
    const auto run =
        std::upper_bound(keeps.begin(), keeps.end(), index,
                         [](std::size_t value, const Edit& keep) { return value < keep.oldIndex; });
    if (run == keeps.begin() || index >= (run - 1)->oldIndex + (run - 1)->count)
      return std::nullopt;
    return (run - 1)->newIndex + (index - (run - 1)->oldIndex);
  }

  // A run inserted or removed between equal instructions (a NOP inserted beside a NOP, INC A
  // beside INC A) can lie at any of them: the scripts are equally short. Only the references into
  // them tell the places apart; each run goes where most of the block's own references into the
  // instructions it can pass agree, else stays where the diff put it.
  void Slide(BlockPair& pair, const std::vector<std::uint64_t>& keysA,
             const std::vector<std::uint64_t>& keysB) const {
    const std::vector<BuildInstruction>& a = pair.a->instructions;
    const std::vector<BuildInstruction>& b = pair.b->instructions;
    // The old instructions that name an address, by that address.
    std::vector<std::pair<std::uint32_t, std::size_t>> references;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].target >= 0) references.emplace_back(static_cast<std::uint32_t>(a[i].target), i);
    if (references.empty()) return;
    std::sort(references.begin(), references.end());
    // How many of `from`..`to` agree where `edits` pair the instructions.
    const auto agreeing = [&](const std::vector<Edit>& edits, auto from, auto to) {
      BlockPair candidate{pair.a, pair.b, edits, {}, pair.place, pair.newPlace, {}};
      Keeps(candidate);
      std::size_t count = 0;
      for (auto reference = from; reference != to; ++reference) {
        const std::optional<std::size_t> partner = Partner(candidate.keeps, reference->second);
        if (partner && b[*partner].target == Moved(a[reference->second].target, candidate, false))
          ++count;
      }
      return count;
    };
    for (std::size_t r = 0; r < pair.edits.size(); ++r) {
      const Edit run = pair.edits[r];
      if (run.kind == Edit::Kind::Keep) continue;
      const bool inserted = run.kind == Edit::Kind::Insert;
      const std::vector<std::uint64_t>& keys = inserted ? keysB : keysA;
      const std::size_t at = inserted ? run.newIndex : run.oldIndex;
      const std::size_t leftRoom =
          r > 0 && pair.edits[r - 1].kind == Edit::Kind::Keep ? pair.edits[r - 1].count : 0;
      const std::size_t rightRoom =
          r + 1 < pair.edits.size() && pair.edits[r + 1].kind == Edit::Kind::Keep
              ? pair.edits[r + 1].count
              : 0;
      std::size_t left = 0, right = 0;
      while (left < leftRoom && keys[at - 1 - left] == keys[at + run.count - 1 - left]) ++left;
      while (right < rightRoom && keys[at + right] == keys[at + run.count + right]) ++right;
      // The kept run on the side it leaves grows by what it passes: there must be one.
      if (rightRoom == 0) left = 0;
      if (leftRoom == 0) right = 0;
      if (left == 0 && right == 0) continue;
      // The old instructions it can pass, and the references into their code.
      const std::size_t first = run.oldIndex - left;
      const std::size_t end = run.oldIndex + (inserted ? 0 : run.count) + right;
      const auto from = std::lower_bound(references.begin(), references.end(),
                                         std::pair(a[first].address, std::size_t{0}));
      const auto to = std::lower_bound(references.begin(), references.end(),
                                       std::pair(a[end - 1].End(), std::size_t{0}));
      if (from == to) continue;
      std::ptrdiff_t best = 0;
      std::size_t most = agreeing(pair.edits, from, to);
      for (std::ptrdiff_t by = -static_cast<std::ptrdiff_t>(left);
           by <= static_cast<std::ptrdiff_t>(right); ++by) {
        if (by == 0) continue;
        const std::size_t count = agreeing(Shifted(pair.edits, r, by), from, to);
        if (count > most) {
          most = count;
          best = by;
        }
      }
      if (best == 0) continue;
      pair.edits = Shifted(pair.edits, r, best);
      Keeps(pair);
      // The run at `r` again: the run itself, or the one after it where the kept run before it
      // went.
      if (r > 0) --r;
    }
  }

  // Each build's blocks by name in its address space (a comparison's build is one load).
  void IndexPlaces() {
    for (int side = 0; side < 2; ++side) {
      places_[side].clear();
      const std::vector<SpaceLoad>& loads = (side == 0 ? old_ : new_).build.space.Loads();
      if (loads.empty()) continue;
      const std::vector<SpaceBlock>& blocks = loads.back().blocks;
      for (std::size_t i = 0; i < blocks.size(); ++i)
        places_[side].emplace(blocks[i].name, BlockPlace{loads.size() - 1, i});
    }
  }

  // The old build's block named `name` in its address space, or the new build's when `back`.
  std::optional<BlockPlace> PlaceOf(const std::string& name, bool back) const {
    const auto found = places_[back ? 1 : 0].find(name);
    if (found == places_[back ? 1 : 0].end()) return std::nullopt;
    return found->second;
  }

  // Where the old code at `target`, as `own` block sees it, is in the new code: for each block
  // whose code lies there (from COMMON into the STATE area, each state with code there), its name
  // and the address its code moved to, as the kept instruction at or before it moved (else the
  // same). None where no code lies: data, another state's code past the block's end, or outside.
  // When `back`, the other way: where the new code at `target` was in the old.
  struct Move {
    const std::string* block;
    std::int64_t to;
  };
  std::vector<Move> MovedTarget(std::int32_t target, const BlockPair& own, bool back) const {
    std::vector<Move> moves;
    const std::optional<BlockPlace>& place = back ? own.newPlace : own.place;
    if (!place) return moves;
    const AddressSpace& space = (back ? new_ : old_).build.space;
    for (const Located& at : space.Resolve(*place, static_cast<std::uint32_t>(target)).found) {
      const auto found = pairByName_[back ? 1 : 0].find(space.BlockAt(at.place).name);
      if (found == pairByName_[back ? 1 : 0].end()) continue;
      const BlockPair& in = pairs_[found->second];
      moves.push_back(Move{&(back ? in.b : in.a)->name, Moved(target, in, back)});
    }
    return moves;
  }

  // Where the old code at `target` in the pair's old block is in its new block; when `back`, where
  // the new code was in the old block.
  static std::int64_t Moved(std::int32_t target, const BlockPair& in, bool back) {
    const auto address = static_cast<std::uint32_t>(target);
    const std::vector<BuildInstruction>& from = (back ? in.b : in.a)->instructions;
    const std::vector<BuildInstruction>& to = (back ? in.a : in.b)->instructions;
    const auto start = [back](const Edit& keep) { return back ? keep.newIndex : keep.oldIndex; };
    if (in.shift) {
      if (address < from.front().address) return target;
      return std::int64_t{target} + (back ? -*in.shift : *in.shift);
    }
    // The last instruction at or before the address, and the last kept one up to it.
    const auto next = std::upper_bound(
        from.begin(), from.end(), address,
        [](std::uint32_t value, const BuildInstruction& i) { return value < i.address; });
    if (next == from.begin()) return target;
    const auto index = static_cast<std::size_t>(next - from.begin()) - 1;
    const auto run =
        std::upper_bound(in.keeps.begin(), in.keeps.end(), index,
                         [&](std::size_t value, const Edit& keep) { return value < start(keep); });
    if (run == in.keeps.begin()) return target;
    const Edit& keep = *(run - 1);
    const std::size_t kept = std::min(index, start(keep) + keep.count - 1);
    const std::size_t partner = (back ? keep.oldIndex : keep.newIndex) + (kept - start(keep));
    return std::int64_t{target} + to[partner].address - from[kept].address;
  }

  void CompareBlock(const BlockPair& pair) {
    const BuildBlock& a = *pair.a;
    const BuildBlock& b = *pair.b;
    block_ = b.name;
    std::size_t inserted = 0, removed = 0, changed = 0;
    TellInstructions(pair, inserted, removed, changed);
    if (inserted + removed + changed == 0 && a.size == b.size) return;
    Difference d = Make(Difference::Change::Changed, Difference::Item::Block, section_);
    d.block = b.name;
    d.oldNumber = a.size;
    d.newNumber = b.size;
    d.inserted = inserted;
    d.removed = removed;
    d.changed = changed;
    tell_(d);
  }

  // How `x` and `y` differ: not at all (nullopt), in their bytes, or in the address they name,
  // which must be where the code it named went (`moves`); an address outside the code, as of
  // data, stays where it was.
  struct TargetChange {
    Difference::Target target = Difference::Target::Bytes;
    std::vector<Difference::Move> moves;
  };
  std::optional<TargetChange> Differs(const BlockPair& pair, const BuildInstruction& x,
                                      const BuildInstruction& y) const {
    if (KeyOf(x) != KeyOf(y)) return TargetChange{};
    if (x.target < 0) return std::nullopt;
    // Where whichever state is loaded may lie there, each state's code must be where it names,
    // and each state whose code there moved is named.
    const std::vector<Move> moves = MovedTarget(x.target, pair, false);
    const bool overlays = moves.size() > 1;
    bool fits = moves.empty() ? x.target == y.target : true;
    TargetChange change;
    std::int64_t moved = x.target;
    for (const Move& move : moves) {
      if (move.to == y.target) continue;
      fits = false;
      if (move.to == x.target) continue;
      change.moves.push_back({move.to, overlays ? *move.block : std::string()});
      moved = move.to;
    }
    // Judged on the new build's code too, so that the comparison the other way round tells the
    // same: the new code the address names must have come from where the old one names. Where the
    // old code there is one block's and went there, the new code came from there as the kept runs
    // pair them both ways.
    if (fits && moves.size() == 1) return std::nullopt;
    const std::vector<Move> back = MovedTarget(y.target, pair, true);
    const bool backOverlays = back.size() > 1;
    bool fitsBack = back.empty() ? y.target == x.target : true;
    std::vector<Difference::Move> came;
    for (const Move& move : back) {
      if (move.to == x.target) continue;
      fitsBack = false;
      came.push_back({move.to, backOverlays ? *move.block : std::string()});
    }
    if (fits && fitsBack) return std::nullopt;
    if (fits) return TargetChange{Difference::Target::Arrived, std::move(came)};
    change.target = moved == x.target      ? Difference::Target::Retargeted
                    : x.target == y.target ? Difference::Target::Stale
                                           : Difference::Target::Elsewhere;
    return change;
  }

  void TellInstructions(const BlockPair& pair, std::size_t& inserted, std::size_t& removed,
                        std::size_t& changed) {
    const std::vector<BuildInstruction>& a = pair.a->instructions;
    const std::vector<BuildInstruction>& b = pair.b->instructions;
    const auto tell = [&](Difference::Change change, const BuildInstruction* old,
                          const BuildInstruction* now, std::uint32_t oldAddress,
                          std::uint32_t newAddress, const TargetChange& how = {}) {
      Difference d = Make(change, Difference::Item::Instruction, section_);
      d.block = block_;
      d.oldAddress = oldAddress;
      d.newAddress = newAddress;
      if (old != nullptr) d.oldInstruction = old_.Show(*old);
      if (now != nullptr) d.newInstruction = new_.Show(*now);
      d.target = how.target;
      d.moves = how.moves;
      tell_(d);
    };
    const auto place = [](const BuildBlock& block, std::size_t index) {
      return index < block.instructions.size() ? block.instructions[index].address : block.End();
    };

    const std::vector<Edit>& edits = pair.edits;
    for (std::size_t i = 0; i < edits.size();) {
      if (edits[i].kind == Edit::Kind::Keep) {
        const Edit& keep = edits[i];
        for (std::size_t k = 0; k < keep.count; ++k) {
          const BuildInstruction& x = a[keep.oldIndex + k];
          const BuildInstruction& y = b[keep.newIndex + k];
          if (x.target < 0) continue;
          if (const std::optional<TargetChange> how = Differs(pair, x, y)) {
            ++changed;
            tell(Difference::Change::Changed, &x, &y, x.address, y.address, *how);
          }
        }
        ++i;
        continue;
      }
      // A run of removals and insertions: paired in order, those that differ as changes, the
      // rest as they are, told where they would be: after the paired ones.
      // Between two kept runs the old and the new elements each follow one another.
      const std::size_t firstRemoved = edits[i].oldIndex;
      const std::size_t firstInserted = edits[i].newIndex;
      std::size_t removals = 0, insertions = 0;
      for (; i < edits.size() && edits[i].kind != Edit::Kind::Keep; ++i)
        (edits[i].kind == Edit::Kind::Remove ? removals : insertions) += edits[i].count;
      const std::size_t both = std::min(removals, insertions);
      for (std::size_t p = 0; p < both; ++p) {
        const BuildInstruction& x = a[firstRemoved + p];
        const BuildInstruction& y = b[firstInserted + p];
        if (const std::optional<TargetChange> how = Differs(pair, x, y)) {
          ++changed;
          tell(Difference::Change::Changed, &x, &y, x.address, y.address, *how);
        }
      }
      for (std::size_t p = both; p < removals; ++p) {
        const BuildInstruction& x = a[firstRemoved + p];
        ++removed;
        tell(Difference::Change::Removed, &x, nullptr, x.address,
             place(*pair.b, firstInserted + both));
      }
      for (std::size_t p = both; p < insertions; ++p) {
        const BuildInstruction& y = b[firstInserted + p];
        ++inserted;
        tell(Difference::Change::Inserted, nullptr, &y, place(*pair.a, firstRemoved + both),
             y.address);
      }
    }
  }

  Side old_;
  Side new_;
  const std::function<void(const Difference&)>& tell_;
  const std::uint64_t blockWork_;
  SectionRole role_ = SectionRole::Descriptor;
  std::string section_;
  std::string block_;
  std::vector<BlockPair> pairs_;  // of the section's blocks
  // The pairs by their old and their new block's name, and each build's blocks by name in its
  // address space.
  std::unordered_map<std::string_view, std::size_t> pairByName_[2];
  std::unordered_map<std::string_view, BlockPlace> places_[2];
};

}  // namespace

void CompareBuilds(const BuildRecords& before, const BuildRecords& after,
                   const std::function<void(const Difference&)>& tell, std::uint64_t blockWork) {
  Comparer(before, after, tell, blockWork).Run();
}

}  // namespace quillon
