// SPDX-License-Identifier: MIT
#include "app/model/ReportChanges.h"

#include <algorithm>
#include <tuple>

#include "report/Format.h"

namespace quillon {

namespace {

// An instruction as its listing line shows it: address, mnemonic and operands.
std::string InstructionText(const std::optional<InstructionSide>& side) {
  // A side that does not exist, as for an added or removed instruction, shows as empty text.
  if (!side) return {};
  std::string text = Hex(side->address, 4) + " " + std::string(side->mnemonic);
  if (!side->operands.empty()) text += " " + side->operands;
  return text;
}

// Hex digits spaced as a dump shows them.
std::string SpacedDigits(const std::string& digits) {
  std::string spaced;
  // Digits are taken in pairs: "CE67" becomes "CE 67". An odd last digit would stand alone.
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) spaced += ' ';
    spaced += digits.substr(i, 2);
  }
  return spaced;
}

// Where the difference `d` lies in the load whose lines are `lines`, and whether it is gone from
// there.
std::pair<std::uint32_t, bool> LineOf(const Difference& d, const LoadLines& lines,
                                      const ListingIndex& listing) {
  // The place is narrowed step by step: the section's line, then the block's, then the item's own.
  // Whatever is not found leaves the last line that was, so a difference still gets a line in the
  // new load.
  const bool removed = d.change == Difference::Change::Removed;
  const auto section = lines.sections.find(d.role);
  // The first line of the load when its section is gone.
  std::uint32_t line = section != lines.sections.end() ? section->second
                       : lines.sections.empty()        ? 0
                                                       : lines.sections.begin()->second;
  const auto block = lines.blockLines.find(std::pair(d.role, d.block));
  if (block != lines.blockLines.end()) line = block->second;
  switch (d.item) {
    case Difference::Item::Section:
    case Difference::Item::Block:
      break;
    case Difference::Item::Summary:
    case Difference::Item::Setting:
    case Difference::Item::Field:
    case Difference::Item::FileSize: {
      // An item without an ordinal is looked up as number 0. One that the new load no longer has
      // falls back to the block's or section's line.
      const auto item =
          lines.items.find(std::tuple(d.role, d.block, d.name, d.ordinal.value_or(0)));
      if (item != lines.items.end()) return {item->second, removed};
      break;
    }
    case Difference::Item::Record: {
      // A group within a block is keyed by the block with an empty name, and one outside a block
      // by its own name, so the key must be built the same way here.
      const auto group =
          lines.groups.find(std::tuple(d.role, d.block, d.block.empty() ? d.name : std::string()));
      if (group == lines.groups.end() || group->second.dumps.empty()) break;
      const std::uint32_t byte = static_cast<std::uint32_t>(d.byte.value_or(0));
      // The first dump that ends after the byte is taken, which relies on ascending dumps: with 16
      // bytes at 0 and 16 at 16, byte 20 fails 20 < 16 and passes 20 < 32. A byte past them all
      // gets the last dump line.
      for (const LoadLines::GroupDump& dump : group->second.dumps)
        if (byte < dump.byte + dump.count) return {dump.line, removed};
      return {group->second.dumps.back().line, removed};
    }
    case Difference::Item::Instruction: {
      const LoadLines::CodeBlock* code = lines.Block(d.role, d.block);
      if (code == nullptr) break;
      // The address in the new build is used even for a removed instruction, because the line
      // sought is one of the new report.
      const std::uint32_t address = d.newAddress;
      // The check comes before the narrowing: 0x10000 would turn into 0 and could find an
      // unrelated line.
      if (address <= 0xFFFF) {
        if (const std::optional<std::size_t> listed = listing.LineOfAddressWithin(
                code->firstLine, code->endLine, static_cast<std::uint16_t>(address)))
          return {static_cast<std::uint32_t>(*listed), removed};
      }
      // Bytes that no listing line shows may still be in a dump, so that is tried next.
      if (const LoadLines::Dump* dump = code->DumpHolding(address)) return {dump->line, removed};
      // Removed from a block's end: marked under the block's last line.
      if (removed && code->endLine > code->firstLine) return {code->endLine, true};
      return {code->rule.value_or(code->firstLine), removed};
    }
  }
  return {line, removed};
}

}  // namespace

void ReportChanges::Compare(const std::vector<ReportLoad>& before,
                            const std::vector<ReportLoad>& after, const ListingIndex& listing) {
  changes_.clear();
  // Loads are paired by position, and those that only one side has are not compared. Both builds
  // of a pair are dereferenced, so they must be present.
  const std::size_t loads = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < loads; ++i) {
    const LoadLines& lines = after[i].lines;
    CompareBuilds(*before[i].build, *after[i].build, [&](const Difference& d) {
      // A block's counts line sums up the changes of its instructions.
      if (d.item == Difference::Item::Block && d.change == Difference::Change::Changed) return;
      Change change;
      // The lines come from the load after the change, as the marks and steps work on the report
      // now shown.
      std::tie(change.line, change.removed) = LineOf(d, lines, listing);
      change.block = d.section + (d.block.empty() ? "" : " " + d.block);
      switch (d.item) {
        case Difference::Item::Summary:
        case Difference::Item::Setting:
        case Difference::Item::Field:
        case Difference::Item::FileSize:
          change.kind = d.name;
          change.oldText = d.oldValue.value_or("");
          change.newText = d.newValue.value_or("");
          break;
        case Difference::Item::Instruction:
          change.kind = ChangeName(d.change);
          change.oldText = InstructionText(d.oldInstruction);
          change.newText = InstructionText(d.newInstruction);
          break;
        case Difference::Item::Record:
          change.kind = ChangeName(d.change);
          // Outside a block the record's name is all that tells it from others in its section.
          if (d.block.empty()) change.block += " " + d.name;
          change.oldText = SpacedDigits(d.oldValue.value_or(""));
          change.newText = SpacedDigits(d.newValue.value_or(""));
          break;
        case Difference::Item::Block:
          change.kind = ChangeName(d.change);
          // Only added or removed blocks get here, as changed ones returned above. A size that is
          // missing on one side leaves that text empty.
          change.oldText = d.oldNumber ? "size " + std::to_string(*d.oldNumber) : "";
          change.newText = d.newNumber ? "size " + std::to_string(*d.newNumber) : "";
          break;
        case Difference::Item::Section:
          change.kind = ChangeName(d.change);
          change.oldText = d.oldValue.value_or("");
          change.newText = d.newValue.value_or("");
          break;
      }
      changes_.push_back(std::move(change));
    });
  }
  // Next, Previous and AddMarks search by line and need this order. The sort is stable, so changes
  // on one line stay in the order in which the comparison reported them.
  std::stable_sort(changes_.begin(), changes_.end(),
                   [](const Change& a, const Change& b) { return a.line < b.line; });
}

std::optional<std::size_t> ReportChanges::Next(std::size_t line) const {
  if (changes_.empty()) return std::nullopt;
  const auto after = std::upper_bound(changes_.begin(), changes_.end(), line,
                                      [](std::size_t l, const Change& c) { return l < c.line; });
  return after != changes_.end() ? static_cast<std::size_t>(after - changes_.begin()) : 0;
}

std::optional<std::size_t> ReportChanges::Previous(std::size_t line) const {
  if (changes_.empty()) return std::nullopt;
  const auto at = std::lower_bound(changes_.begin(), changes_.end(), line,
                                   [](const Change& c, std::size_t l) { return c.line < l; });
  // Nothing lies before `line`, so the step wraps to the last change.
  if (at == changes_.begin()) return changes_.size() - 1;
  // The first change of the line before, so that each line is one step.
  const std::uint32_t previous = (at - 1)->line;
  const auto first = std::lower_bound(changes_.begin(), at, previous,
                                      [](const Change& c, std::uint32_t l) { return c.line < l; });
  return static_cast<std::size_t>(first - changes_.begin());
}

void ReportChanges::AddMarks(std::size_t line, LineMarks& marks) const {
  auto at = std::lower_bound(changes_.begin(), changes_.end(), line,
                             [](const Change& c, std::size_t l) { return c.line < l; });
  // A line can have both kinds of change, and the bar for a changed line wins over the mark for a
  // removal: the first change that is not a removal ends the loop, while a removal only sets the
  // mark until then.
  for (; at != changes_.end() && at->line == line; ++at) {
    if (!at->removed) {
      marks.change = LineMarks::Change::Changed;
      return;
    }
    marks.change = LineMarks::Change::RemovedBefore;
  }
}

}  // namespace quillon
