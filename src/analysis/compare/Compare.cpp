// SPDX-License-Identifier: MIT
#include "analysis/compare/Compare.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "analysis/compare/Diff.h"
#include "report/Format.h"

namespace quillon {

namespace {

// Collects the records of an analysed build into sections of items, groups and blocks, then tells
// how two such collections differ. OnRecord is fed one record at a time and remembers in block_
// and group_ where the next dump or listing belongs. CompareBuilds walks both collections section
// by section: Match pairs elements by name and occurrence, blocks go through DiffSequences, and
// every finding leaves through Comparer::Tell. Both collections must be complete and stay
// unchanged meanwhile, since the comparison keeps pointers and views into them. The instruction
// diffs share one budget, so an early block can use up what a later one needs.
constexpr std::string_view kBlockSizeSuffix = " code block size";
constexpr std::string_view kArrow = " \u2192 ";
// Steps of the instruction diffs of one comparison: some tens of milliseconds. Two unrelated
// blocks of the largest size need far more for a shortest script and get a longer one instead,
// and so do the blocks compared once the steps are spent.
constexpr std::uint64_t kDiffWork = 20'000'000;

// Both separators count, whichever comes last, so "tasks\old/clock.txt" gives "clock.txt". A path
// that ends in a separator gives an empty name.
std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FieldText(std::uint32_t value, int size) {
  return std::to_string(value) + " (0x" + Hex(value, size == 1 ? 2 : 4) + ")";
}

// The colon after a label is followed directly by the address, and a missing label or operand text
// leaves no separator behind.
std::string InstructionText(const InstructionSide& side) {
  std::string text;
  if (!side.label.empty()) text += side.label + ":";
  text += Hex(side.address, 4) + " " + std::string(side.mnemonic);
  if (!side.operands.empty()) text += " " + side.operands;
  return text;
}

// An instruction holds only offsets into its block's text buffer. The label, operands and bytes
// are copied out here, so that a Difference can be kept without the block.
InstructionSide SideOf(const BuildBlock& block, const BuildInstruction& instruction) {
  return {instruction.address, std::string(block.Label(instruction)), instruction.mnemonic,
          std::string(block.Operands(instruction)), std::string(block.Bytes(instruction))};
}

// The bytes of a dump group, spaced as the dump shows them, or their count when there are many.
std::string GroupText(const std::string& hex) {
  // Two hex digits make a byte, so 32 digits (16 bytes) are still written out and 34 digits become
  // "17 bytes".
  if (hex.size() > 2 * 16) return std::to_string(hex.size() / 2) + " bytes";
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (i > 0) text += ' ';
    text += hex.substr(i, 2);
  }
  return text;
}

// Serves one run: section_, block_ and diffWork_ carry state from call to call, and a second run
// would start with what the first left of the budget. The builds and the callback are held by
// reference and must outlive the object.
class Comparer {
 public:
  Comparer(const BuildRecords& before, const BuildRecords& after,
           const std::function<void(const Difference&)>& tell)
      : before_(before), after_(after), tell_(tell) {}

  // Sections are paired by position, not by name. With two old and three new sections the first
  // two pairs are compared and the third is told as inserted; a section added at the front
  // therefore shows as a row of renamed sections.
  void Run() {
    const std::size_t count = std::max(before_.sections.size(), after_.sections.size());
    for (std::size_t i = 0; i < count; ++i) {
      const bool inBefore = i < before_.sections.size();
      const bool inAfter = i < after_.sections.size();
      if (!inBefore || !inAfter) {
        // What a failed analysis did not reach is unknown.
        if ((inBefore && after_.failed) || (inAfter && before_.failed)) continue;
        const BuildSection& present = inBefore ? before_.sections[i] : after_.sections[i];
        Difference d = Make(inBefore ? Difference::Change::Removed : Difference::Change::Inserted,
                            Difference::Item::Section, present.name);
        (inBefore ? d.oldValue : d.newValue) = present.name;
        // Both texts are taken out before `d` is moved into Tell. Reading them in the call itself
        // would depend on the order in which the arguments are evaluated.
        const std::string old = ValueOr(d.oldValue);
        const std::string now = ValueOr(d.newValue);
        Tell(std::move(d), "file", old, now);
        continue;
      }
      // Only the last section of a failed build can be cut short, as the ones before it were
      // followed by another. A failed old build with three sections gives aCut for i = 2 alone.
      CompareSection(before_.sections[i], after_.sections[i],
                     before_.failed && i + 1 == before_.sections.size(),
                     after_.failed && i + 1 == after_.sections.size());
    }
  }

 private:
  // Only an absent value reads "none"; a value that is present but empty stays an empty text.
  static std::string ValueOr(const std::optional<std::string>& value) {
    return value ? *value : "none";
  }

  // The braces initialize the whole Difference, so a caller only fills in the side that exists and
  // the rest is not left indeterminate.
  Difference Make(Difference::Change change, Difference::Item item, std::string section) const {
    Difference d{};
    d.change = change;
    d.item = item;
    d.section = std::move(section);
    return d;
  }

  // Adds `d`, told as "SECTION: what: old → new" in UTF-8: the report's bytes as they are where
  // they are UTF-8, else read as Latin-1.
  void Tell(Difference d, const std::string& what, const std::string& old, const std::string& now) {
    // The arrow is joined on after the conversion. Were it part of the text given to TextToUtf8,
    // one Latin-1 byte in a value would make the arrow's own bytes be read as Latin-1 too. The old
    // and the new half are converted apart, so each is judged by its own bytes.
    d.text =
        TextToUtf8(d.section + ": " + what + ": " + old) + std::string(kArrow) + TextToUtf8(now);
    // The callback gets a reference to a local object and must copy what it wants to keep after it
    // returns.
    tell_(d);
  }

  // section_ is set before anything is told, because the later steps read it. It is the new name,
  // so after a rename the differences inside the section appear under the new name only. They come
  // out by kind, items, then groups, then blocks, and not in report order.
  void CompareSection(const BuildSection& a, const BuildSection& b, bool aCut, bool bCut) {
    section_ = b.name;
    if (a.name != b.name) {
      Difference d = Make(Difference::Change::Changed, Difference::Item::Section, section_);
      d.oldValue = a.name;
      d.newValue = b.name;
      Tell(std::move(d), "file", a.name, b.name);
    }
    CompareItems(a.items, b.items, aCut, bCut);
    CompareGroups(a.groups, b.groups, aCut, bCut);
    CompareBlocks(a.blocks, b.blocks, aCut, bCut);
  }

  // Pairs the elements of `a` and `b` that have the same key and calls `tell(change, old, now)`
  // for each pair that `differ`s and for each element without a partner (with a null partner). A
  // side that was cut short (`aCut`, `bCut`) has no partner to miss, and its last element may be
  // incomplete and is not compared.
  template <class T, class Key, class Differ, class Told>
  static void Match(const std::vector<T>& a, const std::vector<T>& b, bool aCut, bool bCut, Key key,
                    Differ differ, Told tell) {
    // The key type is taken from an expression that is never evaluated, so an empty `a` does no
    // harm here.
    std::map<decltype(key(a.front())), std::size_t> inB;
    // With equal keys emplace keeps the first index, and a later duplicate would be told as
    // inserted. The occurrence number in the keys is what prevents such duplicates within a
    // section.
    for (std::size_t j = 0; j < b.size(); ++j) inB.emplace(key(b[j]), j);
    std::vector<bool> matched(b.size(), false);
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto found = inB.find(key(a[i]));
      if (found == inB.end()) {
        if (!bCut) tell(Difference::Change::Removed, &a[i], nullptr);
        continue;
      }
      const std::size_t j = found->second;
      // Marked even if the pair turns out equal or incomplete, since the last loop takes an
      // unmarked element for one without a partner.
      matched[j] = true;
      const bool incomplete = (aCut && i + 1 == a.size()) || (bCut && j + 1 == b.size());
      if (!incomplete && differ(a[i], b[j])) tell(Difference::Change::Changed, &a[i], &b[j]);
    }
    // Insertions come after all changes and removals, in the order of `b`, and not at the place
    // where they occur.
    for (std::size_t j = 0; j < b.size(); ++j)
      if (!matched[j] && !aCut) tell(Difference::Change::Inserted, nullptr, &b[j]);
  }

  // There is no default case, so a compiler that checks enum switches can point out a category
  // added later. Until it is handled, such a category would be told as a file size.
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

  void CompareItems(const std::vector<BuildItem>& a, const std::vector<BuildItem>& b, bool aCut,
                    bool bCut) {
    // The occurrence pairs the second item of a name with the second of that name. If a name had
    // the values 1, 2, 3 and now has 2, 3, this tells 1 → 2, 2 → 3 and the third as removed.
    const auto key = [](const BuildItem& item) {
      return std::make_tuple(item.category, item.name, item.occurrence);
    };
    const auto tell = [this](Difference::Change change, const BuildItem* old,
                             const BuildItem* now) {
      // Match passes at least one element, so when there is no old one the new one must exist.
      const BuildItem& some = old != nullptr ? *old : *now;
      Difference d = Make(change, ItemOf(some.category), section_);
      d.name = some.name;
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
    // Comparing the texts is enough to notice a changed number, as the text of a field or file
    // size contains the number in decimal.
    Match(
        a, b, aCut, bCut, key,
        [](const BuildItem& x, const BuildItem& y) { return x.text != y.text; }, tell);
  }

  void CompareGroups(const std::vector<BuildGroup>& a, const std::vector<BuildGroup>& b, bool aCut,
                     bool bCut) {
    const auto key = [](const BuildGroup& group) {
      return std::make_pair(group.title, group.occurrence);
    };
    const auto tell = [this](Difference::Change change, const BuildGroup* old,
                             const BuildGroup* now) {
      const BuildGroup& some = old != nullptr ? *old : *now;
      Difference d = Make(change, Difference::Item::Record, section_);
      d.name = some.title;
      // The Difference keeps all hex digits of the group, while the told text has only the short
      // form from GroupText.
      if (old != nullptr) d.oldValue = old->bytes;
      if (now != nullptr) d.newValue = now->bytes;
      Tell(std::move(d), some.title, old != nullptr ? GroupText(old->bytes) : "none",
           now != nullptr ? GroupText(now->bytes) : "none");
    };
    Match(
        a, b, aCut, bCut, key,
        [](const BuildGroup& x, const BuildGroup& y) { return x.bytes != y.bytes; }, tell);
  }

  // The listing of a block against its namesake: the diff and where each kept instruction went.
  struct BlockPair {
    // Both point into the vectors of the two BuildRecords, which must not grow while pairs exist.
    const BuildBlock* a;
    const BuildBlock* b;
    std::vector<Edit> edits;
    // In the order of the old listing. MovedTarget does a binary search on the old addresses, so
    // they have to ascend.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moved;  // old address, new address
    std::uint32_t start = 0, end = 0;                            // the old listing's addresses
  };

  void CompareBlocks(const std::vector<BuildBlock>& a, const std::vector<BuildBlock>& b, bool aCut,
                     bool bCut) {
    const auto key = [](const BuildBlock& block) {
      return std::make_pair(block.name, block.occurrence);
    };
    // First every pair's diff, since a branch may reach into another block (a state handler
    // calls the COMMON block): its target moves as that block's code moved.
    std::vector<BlockPair> pairs;
    std::vector<std::pair<const BuildBlock*, bool>> alone;  // the block, whether in the old build
    // The differ says yes to everything so that equal blocks reach the callback as well: their
    // moved addresses are needed for branches from other blocks. CompareBlock later drops the
    // pairs without a difference. A pair whose block may be incomplete does not get here.
    Match(
        a, b, aCut, bCut, key, [](const BuildBlock&, const BuildBlock&) { return true; },
        [&](Difference::Change, const BuildBlock* x, const BuildBlock* y) {
          if (x != nullptr && y != nullptr) {
            pairs.push_back(Pair(*x, *y));
          } else {
            alone.emplace_back(x != nullptr ? x : y, x != nullptr);
          }
        });
    // Must wait until `pairs` is complete, as each block may look up targets in all the others.
    for (const BlockPair& pair : pairs) CompareBlock(pair, pairs);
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

  // What makes two instructions the same for the diff: mnemonic and operands, with the address
  // an operand names left out, so that a branch whose target moved with the code still matches.
  struct Key {
    std::string_view mnemonic, before, after;  // the operands before and after the target
    bool named;                                // whether there is a target between them
    bool operator==(const Key&) const = default;
  };

  // With operands "A,[0120]" and the target text "0120" at offset 3, `before` is "A,[" and `after`
  // is "]". Without a target all operands are in `before`. The views point into the block's texts
  // and are valid only as long as those are.
  static Key KeyOf(const BuildBlock& block, const BuildInstruction& instruction) {
    const std::string_view operands = block.Operands(instruction);
    Key key{instruction.mnemonic, operands, {}, instruction.target >= 0};
    if (key.named) {
      key.before = operands.substr(0, instruction.targetStart);
      key.after = operands.substr(instruction.targetStart + instruction.targetSize);
    }
    return key;
  }

  // `value` with the bytes of `text` mixed in, eight at a time, and its length with the last few.
  static std::uint64_t Mix(std::uint64_t value, std::string_view text) {
    // Multiplying by an odd number modulo 2^64 can be undone, so this step does not make two
    // different values equal.
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      // Copied because the text may start at any address, where reading a 64-bit integer directly
      // is not allowed. The result depends on the machine's byte order, which does not matter for
      // hashes compared within one run.
      std::memcpy(&word, text.data() + i, 8);
      value = (value ^ word) * kOdd;
      // A product carries differences only towards the higher bits; this brings the upper half
      // back down before the next word.
      value ^= value >> 32;
    }
    // The last few in at most three pieces: four, two and one bytes.
    const std::size_t rest = text.size() - i;
    // The length separates texts whose parts are split differently, such as "ab" and "c" from "a"
    // and "bc". For 11 bytes the loop takes eight, three are left, and `last` becomes the length
    // 11, then two bytes, then one.
    std::uint64_t last = text.size();
    if ((rest & 4) != 0) {
      std::uint32_t piece;
      std::memcpy(&piece, text.data() + i, 4);
      last = last << 32 | piece;
      i += 4;
    }
    if ((rest & 2) != 0) {
      std::uint16_t piece;
      std::memcpy(&piece, text.data() + i, 2);
      last = last << 16 | piece;
      i += 2;
    }
    // Without the cast a byte above 0x7F could be a negative char, and its sign bits would
    // overwrite everything gathered in `last`.
    if ((rest & 1) != 0) last = last << 8 | static_cast<unsigned char>(text[i]);
    value = (value ^ last) * kOdd;
    return value ^ value >> 32;
  }

  // The key as the diff compares it: a 64-bit hash of its parts. Two different keys with the
  // same hash are told apart again when the diff has paired them.
  static std::uint64_t HashOf(const Key& key) {
    // The start value tells a key with a target at the end of its operands from one without a
    // target whose operands are the same text otherwise.
    return Mix(Mix(Mix(key.named ? 1 : 0, key.mnemonic), key.before), key.after);
  }

  // Spends from diffWork_, so the order in which pairs are made decides which blocks still get a
  // shortest script.
  BlockPair Pair(const BuildBlock& x, const BuildBlock& y) {
    BlockPair pair{&x,     &y, {}, {}, x.instructions.empty() ? 0 : x.instructions.front().address,
                   x.End()};
    std::vector<std::uint64_t> keysA, keysB;
    keysA.reserve(x.instructions.size());
    keysB.reserve(y.instructions.size());
    for (const BuildInstruction& instruction : x.instructions)
      keysA.push_back(HashOf(KeyOf(x, instruction)));
    for (const BuildInstruction& instruction : y.instructions)
      keysB.push_back(HashOf(KeyOf(y, instruction)));
    pair.edits = DiffSequences(keysA, keysB, diffWork_);
    // An instruction is kept at most once on either side, so the shorter listing bounds the number
    // of entries.
    pair.moved.reserve(std::min(x.instructions.size(), y.instructions.size()));
    for (const Edit& edit : pair.edits)
      if (edit.kind == Edit::Kind::Keep)
        pair.moved.emplace_back(x.instructions[edit.oldIndex].address,
                                y.instructions[edit.newIndex].address);
    return pair;
  }

  // Where the old code's address `target` is in the new code: moved as the kept instruction at or
  // before it moved, in `own` block or else the block whose listing holds it; else the same.
  static std::int64_t MovedTarget(std::int32_t target, const BlockPair& own,
                                  const std::vector<BlockPair>& pairs) {
    // The caller passes only targets that are not negative; a negative one would turn into a very
    // large address here.
    const auto address = static_cast<std::uint32_t>(target);
    const auto holds = [address](const BlockPair& pair) {
      return address >= pair.start && address < pair.end;
    };
    // The own block is asked first because the address ranges of blocks may overlap, and then the
    // same address lies in several of them.
    const BlockPair* in = holds(own) ? &own : nullptr;
    for (std::size_t i = 0; in == nullptr && i < pairs.size(); ++i)
      if (holds(pairs[i])) in = &pairs[i];
    if (in == nullptr) return target;
    // Finds the first kept instruction that starts after the address, so the entry before it is
    // the last one at or before the address.
    const auto after = std::upper_bound(
        in->moved.begin(), in->moved.end(), address,
        [](std::uint32_t value, const auto& moved) { return value < moved.first; });
    // No instruction at or before the target was kept, so nothing shows how far it moved.
    if (after == in->moved.begin()) return target;
    const auto& [from, to] = *(after - 1);
    // If the instruction at 0x0120 is now at 0x0128, a target of 0x0123 becomes 0x012B. Starting
    // with a 64-bit signed value keeps a move to a lower address from wrapping around, as unsigned
    // addresses would.
    return std::int64_t{target} + to - from;
  }

  // The instruction differences are told first, and the block's own difference follows with their
  // counts. That order is needed since the counts are only known after TellInstructions has run.
  void CompareBlock(const BlockPair& pair, const std::vector<BlockPair>& pairs) {
    const BuildBlock& a = *pair.a;
    const BuildBlock& b = *pair.b;
    // TellInstructions puts this name into each difference, so it has to be set before the call.
    block_ = b.name;
    std::size_t inserted = 0, removed = 0, changed = 0;
    // One listing is enough for the blocks to be compared by instructions; the dumps count only
    // when neither block has a listing.
    const bool listed = !a.instructions.empty() || !b.instructions.empty();
    const bool bytesDiffer = !listed && a.bytes != b.bytes;
    if (listed) TellInstructions(pair, pairs, inserted, removed, changed);
    // Pairs come here whether they differ or not, and this is where equal ones end without a word.
    if (inserted + removed + changed == 0 && !bytesDiffer && a.size == b.size) return;
    Difference d = Make(Difference::Change::Changed, Difference::Item::Block, section_);
    d.block = b.name;
    d.oldNumber = a.size;
    d.newNumber = b.size;
    d.inserted = inserted;
    d.removed = removed;
    d.changed = changed;
    // What was shown of the blocks: their listings, else their dumps, else only their sizes.
    std::string what = b.name + " code block: ";
    if (listed) {
      what += std::to_string(inserted) + " inserted, " + std::to_string(removed) + " removed, " +
              std::to_string(changed) + " changed; ";
    } else if (bytesDiffer) {
      what += "bytes differ; ";
    }
    what += "size";
    Tell(std::move(d), what, std::to_string(a.size), std::to_string(b.size));
  }

  void TellInstructions(const BlockPair& pair, const std::vector<BlockPair>& pairs,
                        std::size_t& inserted, std::size_t& removed, std::size_t& changed) {
    const std::vector<BuildInstruction>& a = pair.a->instructions;
    const std::vector<BuildInstruction>& b = pair.b->instructions;
    // An insertion behind the last instruction has an index equal to the listing's size. It gets
    // the block's end address, as there is no element to read.
    const auto oldPlace = [&](std::size_t index) {
      return index < a.size() ? a[index].address : pair.a->End();
    };
    const auto newPlace = [&](std::size_t index) {
      return index < b.size() ? b[index].address : pair.b->End();
    };
    // Starts with bare addresses on both sides and replaces them where there is an instruction. A
    // removal thus shows the place in the new listing where the instruction would have been.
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
        d.oldInstruction = SideOf(*pair.a, *old);
        oldText = InstructionText(*d.oldInstruction);
      }
      if (now != nullptr) {
        d.newInstruction = SideOf(*pair.b, *now);
        newText = InstructionText(*d.newInstruction);
      }
      Tell(std::move(d), block_ + ": " + std::string(ChangeName(change)), oldText, newText + note);
    };

    const std::vector<Edit>& edits = pair.edits;
    // The header does not advance `i`: a kept instruction moves it by one, and a run of other
    // edits is used up by the inner loop.
    for (std::size_t i = 0; i < edits.size();) {
      if (edits[i].kind == Edit::Kind::Keep) {
        const BuildInstruction& x = a[edits[i].oldIndex];
        const BuildInstruction& y = b[edits[i].newIndex];
        // A branch must reach where its target went; an address operand may also stay, as it
        // may name data outside the code.
        const std::int64_t moved = x.target >= 0 ? MovedTarget(x.target, pair, pairs) : -1;
        if (KeyOf(*pair.a, x) != KeyOf(*pair.b, y)) {
          // Reached when two different keys had the same hash. Past this test the operands agree
          // outside the target, and either both instructions have a target or neither has.
          ++changed;
          tell(Difference::Change::Changed, &x, &y, x.address, y.address);
        } else if (moved != y.target && (x.relative || x.target != y.target)) {
          // Suppose the old target is 0x0120 and its code moved to 0x0128. A relative branch now
          // to 0x0128 is as expected and not told, but one still to 0x0120 is. An address operand
          // may have either value, and only a third one such as 0x0130 is told.
          ++changed;
          const std::string from = Hex(static_cast<std::uint64_t>(x.target), 4);
          const std::string to = Hex(static_cast<std::uint64_t>(y.target), 4);
          tell(Difference::Change::Changed, &x, &y, x.address, y.address,
               moved == x.target
                   ? " (the target was " + from + ", now " + to + ")"
                   : " (the code at " + from + " moved to " +
                         Hex(static_cast<std::uint64_t>(moved), 4) + ", the target is " + to + ")");
        }
        ++i;
        continue;
      }
      // A run of removals and insertions: paired in order as changes, the rest as they are.
      std::vector<const Edit*> removals, insertions;
      for (; i < edits.size() && edits[i].kind != Edit::Kind::Keep; ++i)
        (edits[i].kind == Edit::Kind::Remove ? removals : insertions).push_back(&edits[i]);
      // Three removals and two insertions in a run give two changes and one removal.
      const std::size_t both = std::min(removals.size(), insertions.size());
      for (std::size_t p = 0; p < both; ++p) {
        const BuildInstruction& x = a[removals[p]->oldIndex];
        const BuildInstruction& y = b[insertions[p]->newIndex];
        ++changed;
        tell(Difference::Change::Changed, &x, &y, x.address, y.address);
      }
      for (std::size_t p = both; p < removals.size(); ++p) {
        const BuildInstruction& x = a[removals[p]->oldIndex];
        ++removed;
        tell(Difference::Change::Removed, &x, nullptr, x.address, newPlace(removals[p]->newIndex));
      }
      for (std::size_t p = both; p < insertions.size(); ++p) {
        const BuildInstruction& y = b[insertions[p]->newIndex];
        ++inserted;
        tell(Difference::Change::Inserted, nullptr, &y, oldPlace(insertions[p]->oldIndex),
             y.address);
      }
    }
  }

  const BuildRecords& before_;
  const BuildRecords& after_;
  const std::function<void(const Difference&)>& tell_;
  std::string section_;
  std::string block_;
  std::uint64_t diffWork_ = kDiffWork;  // what is left of it
};

}  // namespace

// Returns the count before raising it, so the first use of a name gives 0 and the second 1. The
// kind in front keeps equal names of items, groups and blocks in separate counts.
std::size_t BuildRecords::Occurrence(char kind, std::string_view name) {
  std::string key(1, kind);
  key += name;
  return occurrences_[key]++;
}

// Records that come before any file name or text record go into a section made here. The reference
// is valid until another section is added.
BuildSection& BuildRecords::Current() {
  if (sections.empty()) sections.emplace_back();
  return sections.back();
}

void BuildRecords::AddItem(BuildItem::Category category, std::string_view name, std::string text,
                           std::optional<std::uint32_t> number, int size) {
  // The category becomes a digit, which cannot clash with the letters 'b' and 'g' used for blocks
  // and groups.
  const std::size_t occurrence =
      Occurrence(static_cast<char>('0' + static_cast<int>(category)), name);
  Current().items.push_back(
      {category, std::string(name), occurrence, std::move(text), number, size});
}

// A field named "MINUTE code block size" opens the block MINUTE, the next rule is taken as its
// heading, and the dumps and listings after it fill the block. Another rule then closes it and
// starts a group.
void BuildRecords::OnRecord(const Record& record) {
  switch (record.kind) {
    case RecordKind::FileName:
    case RecordKind::Text:
      sections.push_back(
          {record.kind == RecordKind::FileName ? BaseName(record.path) : std::string(record.text),
           {},
           {},
           {}});
      // Both pointers lead into the previous section, which may just have been moved by the push,
      // and later dumps must not be added to it.
      block_ = nullptr;
      group_ = nullptr;
      // Occurrences count from zero in each section, so that they agree with those in the other
      // build's section.
      occurrences_.clear();
      break;
    case RecordKind::Summary:
      AddItem(BuildItem::Category::Summary, record.name, std::string(record.valueText),
              std::nullopt, 0);
      break;
    case RecordKind::Setting:
      AddItem(BuildItem::Category::Setting, record.name, std::string(record.valueText),
              std::nullopt, 0);
      break;
    case RecordKind::Size:
      AddItem(BuildItem::Category::FileSize, "File size in bytes", std::to_string(record.fileSize),
              static_cast<std::uint32_t>(record.fileSize), 0);
      break;
    case RecordKind::Field: {
      // A field ends a block only once the block has content; fields between its size and its
      // first dump or listing leave it open.
      if (block_ != nullptr && (!block_->bytes.empty() || !block_->instructions.empty()))
        block_ = nullptr;
      group_ = nullptr;
      AddItem(BuildItem::Category::Field, record.name, FieldText(record.value, record.size),
              record.value, record.size);
      if (record.name.ends_with(kBlockSizeSuffix)) {
        BuildSection& section = Current();
        const std::string name(record.name.substr(0, record.name.size() - kBlockSizeSuffix.size()));
        section.blocks.push_back({name, Occurrence('b', name), record.value, false, {}, {}, {}});
        // Adding a block may move the earlier ones, so the pointer is taken again after each push.
        block_ = &section.blocks.back();
        // Room for the most the block can hold, so that it is never moved as it grows: pages not
        // used are never touched.
        block_->instructions.reserve(record.value);
        // Instructions refer to the texts by offset, not by pointer, so they stay right even if
        // long texts need more room than this.
        block_->texts.reserve(std::size_t{record.value} * 16);
      }
      break;
    }
    case RecordKind::Rule:
      // Only the first rule after the size belongs to the block, and only while the block is
      // empty.
      if (block_ != nullptr && !block_->hasRule && block_->bytes.empty() &&
          block_->instructions.empty()) {
        block_->hasRule = true;
      } else {
        block_ = nullptr;
        BuildSection& section = Current();
        section.groups.push_back({std::string(record.name), Occurrence('g', record.name), {}});
        group_ = &section.groups.back();
      }
      break;
    case RecordKind::Dump:
      if (block_ != nullptr) {
        block_->bytes += record.bytes;
      } else {
        // A dump with no rule before it opens a group without a title, which the following dumps
        // then share.
        if (group_ == nullptr) {
          BuildSection& section = Current();
          section.groups.push_back({{}, Occurrence('g', {}), {}});
          group_ = &section.groups.back();
        }
        group_->bytes += record.bytes;
      }
      break;
    case RecordKind::Listing:
      // A listing line outside a block is dropped, as only blocks hold instructions.
      if (block_ != nullptr) {
        std::string& texts = block_->texts;
        const auto start = static_cast<std::uint32_t>(texts.size());
        // One growth for the three texts, then plain copies.
        texts.resize(start + record.label.size() + record.operands.size() + record.bytes.size());
        // Taken after the resize, which may have moved the buffer.
        char* out = texts.data() + start;
        out = std::copy(record.label.begin(), record.label.end(), out);
        out = std::copy(record.operands.begin(), record.operands.end(), out);
        std::copy(record.bytes.begin(), record.bytes.end(), out);
        // The target text must be a view into the operands, since its offset is the distance
        // between the two pointers.
        const auto targetStart =
            record.target >= 0 ? record.targetText.data() - record.operands.data() : 0;
        // The one start offset and the three lengths find the texts again, so the lengths must
        // follow the order of the copies above: label, operands, bytes.
        block_->instructions.push_back({record.address, record.target, start,
                                        static_cast<std::uint32_t>(record.label.size()),
                                        static_cast<std::uint32_t>(record.operands.size()),
                                        static_cast<std::uint32_t>(record.bytes.size()),
                                        static_cast<std::uint32_t>(targetStart),
                                        static_cast<std::uint32_t>(record.targetText.size()),
                                        record.targetRelative, record.mnemonic});
      }
      break;
    // These carry nothing that is compared and leave an open block or group as it is.
    case RecordKind::Address:
    case RecordKind::Title:
    case RecordKind::Blank:
      break;
  }
}

// The result is also part of the told text of instruction differences, so a new wording here
// changes that text.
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

// The callback runs during this call and is not kept after it returns.
void CompareBuilds(const BuildRecords& before, const BuildRecords& after,
                   const std::function<void(const Difference&)>& tell) {
  Comparer(before, after, tell).Run();
}

}  // namespace quillon
