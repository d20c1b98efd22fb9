// SPDX-License-Identifier: MIT
#include "compare/Compare.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "compare/Diff.h"
#include "cpu/Instruction.h"
#include "cpu/Listing.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {

namespace {

constexpr std::string_view kArrow = " \u2192 ";
// A group of at most this many bytes is told whole; a longer one by the runs of bytes that differ,
// this many to a line.
constexpr std::size_t kShortGroup = 16;

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FieldText(std::uint32_t value, int size) {
  return std::to_string(value) + " (0x" + Hex(value, size == 1 ? 2 : 4) + ")";
}

// The bytes as hex digits, with a blank between two bytes when `spaced`.
std::string HexText(std::string_view bytes, bool spaced) {
  std::string text;
  for (const char byte : bytes) {
    if (spaced && !text.empty()) text += ' ';
    text += Hex(static_cast<unsigned char>(byte), 2);
  }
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

// Hex digits spaced as the listing's bytes column shows them.
std::string SpacedBytes(std::string_view digits) {
  std::string text;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) text += ' ';
    text += digits.substr(i, 2);
  }
  return text;
}

std::string InstructionText(const InstructionSide& side) {
  std::string text;
  if (!side.label.empty()) text += side.label + ":";
  text += Hex(side.address, 4) + " " + std::string(side.mnemonic);
  if (!side.operands.empty()) text += " " + side.operands;
  return text;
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
    return {instruction.address, std::string(text.substr(0, line.spans.labelSize)),
            Mnemonics[decoded.operation], std::string(text.substr(line.spans.operandsColumn)),
            std::move(bytes)};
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
      Tell(std::move(d), "file", a != nullptr ? a->name : "none", b != nullptr ? b->name : "none");
    }
  }

 private:
  static const BuildSection* Find(const BuildRecords& build, SectionRole role) {
    for (const BuildSection& section : build.sections)
      if (section.role == role) return &section;
    return nullptr;
  }

  static std::string ValueOr(const std::optional<std::string>& value) {
    return value ? *value : "none";
  }

  Difference Make(Difference::Change change, Difference::Item item, std::string section) const {
    Difference d{};
    d.change = change;
    d.item = item;
    d.role = role_;
    d.section = std::move(section);
    return d;
  }

  // Tells `d` as "SECTION: what: old → new" in UTF-8: the report's bytes as they are where they
  // are UTF-8, else read as Latin-1.
  void Tell(Difference d, const std::string& what, const std::string& old, const std::string& now) {
    d.text =
        TextToUtf8(d.section + ": " + what + ": " + old) + std::string(kArrow) + TextToUtf8(now);
    tell_(d);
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
      Tell(std::move(d), "file", a.name, b.name);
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
      Tell(std::move(d), some.name,
           ValueOr(old != nullptr ? std::optional(old->text) : std::nullopt),
           ValueOr(now != nullptr ? std::optional(now->text) : std::nullopt));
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
      // The bytes of a group, spaced as the dump shows them, or their count when there are many.
      const auto shown = [](const BuildGroup* group) -> std::string {
        if (group == nullptr) return "none";
        if (group->bytes.size() > kShortGroup)
          return std::to_string(group->bytes.size()) + " bytes";
        return HexText(group->bytes, true);
      };
      Difference d = Make(change, Difference::Item::Record, section_);
      d.block = some.block;
      d.name = some.title;
      if (old != nullptr) d.oldValue = HexText(old->bytes, false);
      if (now != nullptr) d.newValue = HexText(now->bytes, false);
      Tell(std::move(d), some.title, shown(old), shown(now));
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
      if (x) d.oldValue = HexText(*x, false);
      if (y) d.newValue = HexText(*y, false);
      std::string where = old.title + (run - at == 1 ? " byte 0x" : " bytes 0x") + Hex(at, 2);
      if (run - at > 1) where += "-0x" + Hex(run - 1, 2);
      Tell(std::move(d), where, x ? HexText(*x, true) : "none", y ? HexText(*y, true) : "none");
      at = run;
    }
  }

  // The listing of a block against its namesake: the diff, as runs.
  struct BlockPair {
    const BuildBlock* a;
    const BuildBlock* b;
    std::vector<Edit> edits;
    std::vector<Edit> keeps;          // the runs of `edits` that keep instructions
    std::optional<BlockPlace> place;  // the old block's in the old build's address space
  };

  void CompareBlocks(const std::deque<BuildBlock>& a, const std::deque<BuildBlock>& b, bool aCut,
                     bool bCut) {
    const auto key = [](const BuildBlock& block) -> const std::string& { return block.name; };
    // First every pair's diff, since a branch may reach into another block (a state handler
    // calls the COMMON block): its target moves as that block's code moved.
    pairs_.clear();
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
    for (const BlockPair& pair : pairs_) CompareBlock(pair);
    for (const auto& [block, inBefore] : alone) {
      Difference d = Make(inBefore ? Difference::Change::Removed : Difference::Change::Inserted,
                          Difference::Item::Block, section_);
      d.block = block->name;
      const std::string shown = "size " + std::to_string(block->size);
      (inBefore ? d.oldNumber : d.newNumber) = block->size;
      Tell(std::move(d), block->name + " code block", inBefore ? shown : "none",
           inBefore ? "none" : shown);
    }
  }

  // The diff of two blocks' listings, with a work budget of its own.
  BlockPair Pair(const BuildBlock& x, const BuildBlock& y) const {
    BlockPair pair{&x, &y, {}, {}, PlaceOf(x.name)};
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
    }
    std::copy_if(pair.edits.begin(), pair.edits.end(), std::back_inserter(pair.keeps),
                 [](const Edit& edit) { return edit.kind == Edit::Kind::Keep; });
    return pair;
  }

  // The old build's block named `name` in its address space (a comparison's build is one load).
  std::optional<BlockPlace> PlaceOf(const std::string& name) const {
    const std::vector<SpaceLoad>& loads = old_.build.space.Loads();
    if (loads.empty()) return std::nullopt;
    const std::vector<SpaceBlock>& blocks = loads.back().blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i)
      if (blocks[i].name == name) return BlockPlace{loads.size() - 1, i};
    return std::nullopt;
  }

  // Where the old code at `target`, as `own` block sees it, is in the new code: for each block
  // whose code lies there (from COMMON into the STATE area, each state with code there), its name
  // and the address its code moved to, as the kept instruction at or before it moved (else the
  // same). None where no code lies: data, another state's code past the block's end, or outside.
  struct Move {
    const std::string* block;
    std::int64_t to;
  };
  std::vector<Move> MovedTarget(std::int32_t target, const BlockPair& own) const {
    std::vector<Move> moves;
    if (!own.place) return moves;
    const AddressSpace& space = old_.build.space;
    for (const Located& at : space.Resolve(*own.place, static_cast<std::uint32_t>(target)).found) {
      const std::string& name = space.BlockAt(at.place).name;
      const auto in = std::find_if(pairs_.begin(), pairs_.end(),
                                   [&](const BlockPair& pair) { return pair.a->name == name; });
      if (in != pairs_.end()) moves.push_back(Move{&in->a->name, Moved(target, *in)});
    }
    return moves;
  }

  // Where the old code at `target` in the pair's old block is in its new block.
  static std::int64_t Moved(std::int32_t target, const BlockPair& in) {
    const auto address = static_cast<std::uint32_t>(target);
    const std::vector<BuildInstruction>& old = in.a->instructions;
    // The last instruction at or before the address, and the last kept one up to it.
    const auto next = std::upper_bound(
        old.begin(), old.end(), address,
        [](std::uint32_t value, const BuildInstruction& i) { return value < i.address; });
    if (next == old.begin()) return target;
    const auto index = static_cast<std::size_t>(next - old.begin()) - 1;
    const auto run =
        std::upper_bound(in.keeps.begin(), in.keeps.end(), index,
                         [](std::size_t value, const Edit& keep) { return value < keep.oldIndex; });
    if (run == in.keeps.begin()) return target;
    const Edit& keep = *(run - 1);
    const std::size_t kept = std::min(index, keep.oldIndex + keep.count - 1);
    const std::uint32_t from = old[kept].address;
    const std::uint32_t to = in.b->instructions[keep.newIndex + (kept - keep.oldIndex)].address;
    return std::int64_t{target} + to - from;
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
    const std::string what = b.name + " code block: " + std::to_string(inserted) + " inserted, " +
                             std::to_string(removed) + " removed, " + std::to_string(changed) +
                             " changed; size";
    Tell(std::move(d), what, std::to_string(a.size), std::to_string(b.size));
  }

  // Whether `x` and `y` are the same instruction, and if not, what the line that tells it adds
  // after the new one: nothing when their bytes differ, else how the address they name does.
  std::optional<std::string> Differs(const BlockPair& pair, const BuildInstruction& x,
                                     const BuildInstruction& y) const {
    if (KeyOf(x) != KeyOf(y)) return std::string();
    if (x.target < 0) return std::nullopt;
    // The address must be where the code it named went; an address outside the code, as of data,
    // stays where it was. Where whichever state is loaded may lie there, each state's code must
    // be where it names, and each state whose code there moved is named.
    const std::vector<Move> moves = MovedTarget(x.target, pair);
    const bool overlays = moves.size() > 1;
    bool fits = moves.empty() ? x.target == y.target : true;
    std::int64_t moved = x.target;
    std::string where;
    for (const Move& move : moves) {
      if (move.to == y.target) continue;
      fits = false;
      if (move.to == x.target) continue;
      where += (where.empty() ? "" : ", ") + Hex(static_cast<std::uint64_t>(move.to), 4) +
               (overlays ? " in " + *move.block : "");
      moved = move.to;
    }
    if (fits) return std::nullopt;
    const std::string from = Hex(static_cast<std::uint64_t>(x.target), 4);
    const std::string to = Hex(static_cast<std::uint64_t>(y.target), 4);
    if (moved == x.target) return " (the target was " + from + ", now " + to + ")";
    if (x.target == y.target) {
      const std::string_view label = old_.build.labels.Lookup(static_cast<std::uint16_t>(x.target));
      return " (it still names " + (label.empty() ? from : std::string(label) + " at " + from) +
             ", whose code is now at " + where + ")";
    }
    return " (the code at " + from + " moved to " + where + ", the target is " + to + ")";
  }

  void TellInstructions(const BlockPair& pair, std::size_t& inserted, std::size_t& removed,
                        std::size_t& changed) {
    const std::vector<BuildInstruction>& a = pair.a->instructions;
    const std::vector<BuildInstruction>& b = pair.b->instructions;
    const auto tell = [&](Difference::Change change, const BuildInstruction* old,
                          const BuildInstruction* now, std::uint32_t oldAddress,
                          std::uint32_t newAddress, const std::string& note = {}) {
      Difference d = Make(change, Difference::Item::Instruction, section_);
      d.block = block_;
      d.oldAddress = oldAddress;
      d.newAddress = newAddress;
      std::string oldText = Hex(oldAddress, 4);
      std::string newText = Hex(newAddress, 4);
      if (old != nullptr) {
        d.oldInstruction = old_.Show(*old);
        oldText = InstructionText(*d.oldInstruction);
      }
      if (now != nullptr) {
        d.newInstruction = new_.Show(*now);
        newText = InstructionText(*d.newInstruction);
      }
      // Instructions listed alike (undefined opcodes all are BAD) are told by their bytes.
      if (old != nullptr && now != nullptr && oldText == newText && note.empty()) {
        oldText += " (" + SpacedBytes(d.oldInstruction->bytes) + ")";
        newText += " (" + SpacedBytes(d.newInstruction->bytes) + ")";
      }
      Tell(std::move(d), block_ + ": " + std::string(ChangeName(change)), oldText, newText + note);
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
          if (const std::optional<std::string> note = Differs(pair, x, y)) {
            ++changed;
            tell(Difference::Change::Changed, &x, &y, x.address, y.address, *note);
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
        if (const std::optional<std::string> note = Differs(pair, x, y)) {
          ++changed;
          tell(Difference::Change::Changed, &x, &y, x.address, y.address, *note);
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
};

}  // namespace

BuildRecords::BuildRecords(const InstructionTable& table, const LabelTable& labels,
                           const FileSystem& files)
    : table(table), labels(labels), files_(files) {}

BuildRecords::BuildRecords(Session& session)
    : BuildRecords(session.table, session.labels, session.Files()) {
  session.options.displayCodeBlock = true;
  session.options.displayDisassembly = true;
  session.SetRecordListener(this);
}

void BuildRecords::OnSectionStart(const Section& section) {
  space.OnSectionStart(section);
  block_ = nullptr;
  group_ = nullptr;
  section_ = nullptr;
  // A settings file that is not there reports only a line that says so.
  if (section.missing) return;
  sections.push_back(
      {section.role, std::string(section.file), BaseName(section.file), false, {}, {}, {}});
  section_ = &sections.back();
}

void BuildRecords::OnSectionEnd(const Section& section) {
  space.OnSectionEnd(section);
  if (section_ == nullptr) return;
  // A database whose structure is not read is compared as the bytes of the whole file.
  if (section.role == SectionRole::Database && section_->groups.empty()) {
    AddGroup("", "Content");
    try {
      const std::unique_ptr<InputFile> file = OpenCompanion(files_, std::string(section.opened));
      std::uint8_t buffer[4096];
      while (const std::size_t count = file->Read(buffer, sizeof buffer))
        group_->bytes.append(reinterpret_cast<const char*>(buffer), count);
      group_->complete = true;
    } catch (const Error&) {
      // Gone since the analysis read its size: what it holds is unknown.
    }
  }
  section_->complete = true;
  section_ = nullptr;
}

void BuildRecords::OnBlockStart(const Block& block) {
  space.OnBlockStart(block);
  group_ = nullptr;
  if (section_ == nullptr) return;
  if (block.kind == BlockKind::Code) {
    section_->blocks.push_back({std::string(block.name), 0, false, {}});
    block_ = &section_->blocks.back();
  } else {
    AddGroup(std::string(block.name), std::string(block.name));
    group_->title.clear();  // named by its rule when it has one
  }
}

void BuildRecords::OnBlockEnd(const Block& block) {
  space.OnBlockEnd(block);
  if (block_ != nullptr) block_->complete = true;
  if (group_ != nullptr && !group_->block.empty()) {
    if (group_->title.empty()) group_->title = block.name;
    group_->complete = true;
  }
  block_ = nullptr;
  group_ = nullptr;
}

void BuildRecords::AddItem(const Record& record, BuildItem::Category category, std::string text,
                           std::optional<std::uint32_t> number) {
  section_->items.push_back({category,
                             record.block != nullptr ? std::string(record.block->name) : "",
                             std::string(record.name), record.ordinal, std::move(text), number});
}

void BuildRecords::AddGroup(std::string block, std::string title) {
  std::size_t occurrence = 0;
  for (const BuildGroup& group : section_->groups)
    if (group.block == block && group.title == title) ++occurrence;
  section_->groups.push_back({std::move(block), std::move(title), occurrence, {}, false});
  group_ = &section_->groups.back();
}

void BuildRecords::OnRecord(const Record& record) {
  space.OnRecord(record);
  if (section_ == nullptr) return;
  switch (record.kind) {
    case RecordKind::Summary:
      AddItem(record, BuildItem::Category::Summary, std::string(record.valueText), std::nullopt);
      break;
    case RecordKind::Setting:
      AddItem(record, BuildItem::Category::Setting, std::string(record.valueText), std::nullopt);
      break;
    case RecordKind::Size:
      AddItem(record, BuildItem::Category::FileSize, std::to_string(record.fileSize),
              static_cast<std::uint32_t>(record.fileSize));
      section_->items.back().name = "File size in bytes";
      break;
    case RecordKind::Field:
      AddItem(record, BuildItem::Category::Field, FieldText(record.value, record.size),
              record.value);
      if (block_ != nullptr && block_->instructions.empty() && block_->size == 0) {
        // A code block's first field is its size.
        block_->size = record.value;
        // Room for the most the block can hold, so that it is never moved as it grows: pages not
        // used are never touched.
        block_->instructions.reserve(record.value);
      }
      break;
    case RecordKind::Rule:
      if (block_ != nullptr) break;
      if (group_ != nullptr && !group_->block.empty()) {
        if (group_->title.empty()) group_->title = record.name;
      } else {
        AddGroup("", std::string(record.name));
        group_->complete = true;
      }
      break;
    case RecordKind::Dump:
      // A code block's bytes are compared as its listing.
      if (block_ != nullptr) break;
      if (group_ == nullptr) {
        AddGroup("", "");
        group_->complete = true;
      }
      group_->bytes.append(reinterpret_cast<const char*>(record.data.data()), record.data.size());
      break;
    case RecordKind::Listing:
      if (block_ != nullptr) {
        const Instruction& instruction = *record.instruction;
        std::uint32_t bytes = 0;
        for (std::size_t i = 0; i < instruction.code.size(); ++i)
          bytes |= std::uint32_t{instruction.code[i]} << (8 * i);
        block_->instructions.push_back({static_cast<std::uint32_t>(instruction.address), bytes,
                                        instruction.target,
                                        static_cast<std::uint8_t>(instruction.size),
                                        static_cast<std::uint8_t>(instruction.targetAt),
                                        static_cast<std::uint8_t>(instruction.targetSize)});
      }
      break;
    case RecordKind::FileName:
    case RecordKind::Address:
    case RecordKind::Title:
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
}

std::string_view ChangeName(Difference::Change change) {
  switch (change) {
    case Difference::Change::Changed:
      return "changed";
    case Difference::Change::Inserted:
      return "inserted";
    case Difference::Change::Removed:
      break;
  }
  return "removed";
}

std::string_view ItemName(Difference::Item item) {
  switch (item) {
    case Difference::Item::Section:
      return "section";
    case Difference::Item::Summary:
      return "summary";
    case Difference::Item::Setting:
      return "setting";
    case Difference::Item::Field:
      return "field";
    case Difference::Item::FileSize:
      return "file size";
    case Difference::Item::Record:
      return "record";
    case Difference::Item::Block:
      return "block";
    case Difference::Item::Instruction:
      break;
  }
  return "instruction";
}

void CompareBuilds(const BuildRecords& before, const BuildRecords& after,
                   const std::function<void(const Difference&)>& tell, std::uint64_t blockWork) {
  Comparer(before, after, tell, blockWork).Run();
}

}  // namespace quillon
