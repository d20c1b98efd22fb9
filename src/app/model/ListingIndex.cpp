// SPDX-License-Identifier: MIT
#include "app/model/ListingIndex.h"

#include <algorithm>
#include <string>

namespace quillon {

namespace {

// The column where the mnemonic begins; a line longer than a column can tell (a label of
// thousands of characters) gives its start.
std::uint16_t InstructionColumn(const Record& record) {
  const std::size_t column = record.spans.mnemonicColumn;
  return column > 0xFFFF ? 0 : static_cast<std::uint16_t>(column);
}

}  // namespace

// Records must arrive in ascending line order, because EntryOfLine and LineOfAddressWithin find
// lines by binary search. A listing record must carry an instruction, which is read without a
// check.
void ListingIndex::OnRecord(const Record& record) {
  if (record.kind != RecordKind::Listing) return;
  const auto line = static_cast<std::uint32_t>(record.line);
  const bool continues = !entries_.empty() && !runs_.empty() &&
                         runs_.back().end == entries_.size() && entries_.back().line + 1 == line;
  // The run opens empty and takes in the new entry when its end is moved below, so a stored run
  // has a last entry for LineInRun to read.
  if (!continues) runs_.push_back(Run{entries_.size(), entries_.size()});
  const Instruction& instruction = *record.instruction;
  // A negative target means that no operand names an address. The flag is needed because the 0
  // stored instead is an address too.
  const bool targeted = instruction.target >= 0;
  const auto target = static_cast<std::uint16_t>(targeted ? instruction.target : 0);
  entries_.push_back(Entry{line, static_cast<std::uint16_t>(instruction.address), target,
                           InstructionColumn(record), static_cast<std::uint8_t>(instruction.size),
                           targeted});
  runs_.back().end = entries_.size();
}

void ListingIndex::Clear() {
  entries_.clear();
  runs_.clear();
}

std::optional<std::size_t> ListingIndex::LineOfAddress(std::uint16_t address) const {
  // The latest listing whose instructions cover the address: its line there, or the one before.
  if (const std::optional<std::size_t> line = LineCovering(address)) return line;
  // Else the listing line of the greatest address below it, the latest on a tie.
  const Entry* best = nullptr;
  for (const Entry& entry : entries_)
    if (entry.address < address && (best == nullptr || entry.address >= best->address))
      best = &entry;
  if (best == nullptr) return std::nullopt;
  return best->line;
}

std::optional<std::size_t> ListingIndex::LineCovering(std::uint16_t address) const {
  for (auto run = runs_.rbegin(); run != runs_.rend(); ++run)
    if (const std::optional<std::size_t> line = LineInRun(*run, address)) return line;
  return std::nullopt;
}

std::optional<std::size_t> ListingIndex::LineInRun(const Run& run, std::uint16_t address) const {
  const Entry* first = entries_.data() + run.first;
  const Entry* end = entries_.data() + run.end;
  const Entry& last = end[-1];
  // The last instruction's own bytes count: at 0x0010 with 3 bytes it covers up to 0x0012. The sum
  // is an int, so it does not wrap past 0xFFFF.
  if (address < first->address || address >= last.address + last.length) return std::nullopt;
  // Addresses must ascend within a run for this search. It stops at the first entry above the
  // address, so the one before is the answer: among 0x0010, 0x0012 and 0x0015, 0x0013 stops at
  // 0x0015 and gives the line of 0x0012. The range check above ensures that there is an entry
  // before.
  const Entry* at = std::upper_bound(first, end, address,
                                     [](std::uint16_t a, const Entry& e) { return a < e.address; });
  return at[-1].line;
}

std::optional<std::size_t> ListingIndex::LineOfLabelledAddress(std::uint16_t address) const {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
    if (entry->address == address) return entry->line;
  // An entry without a target stores 0, so without the flag a search for address 0 would match it.
  for (const Entry& entry : entries_)
    if (entry.targeted && entry.target == address) return entry.line;
  return LineOfAddress(address);
}

std::optional<std::size_t> ListingIndex::LineOfAddressWithin(std::size_t first, std::size_t end,
                                                             std::uint16_t address) const {
  // The first listing that ends at `first` or after it.
  auto run = std::lower_bound(
      runs_.begin(), runs_.end(), first,
      [this](const Run& r, std::size_t l) { return entries_[r.end - 1].line < l; });
  for (; run != runs_.end() && entries_[run->first].line < end; ++run) {
    const std::optional<std::size_t> line = LineInRun(*run, address);
    if (line && *line >= first && *line < end) return line;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> ListingIndex::TargetOfLine(std::size_t line) const {
  const Entry* entry = EntryOfLine(line);
  if (entry == nullptr || !entry->targeted) return std::nullopt;
  return entry->target;
}

std::optional<std::uint16_t> ListingIndex::AddressOfLine(std::size_t line) const {
  const Entry* entry = EntryOfLine(line);
  if (entry == nullptr) return std::nullopt;
  return entry->address;
}

std::optional<std::size_t> ListingIndex::LengthOfLine(std::size_t line) const {
  const Entry* entry = EntryOfLine(line);
  if (entry == nullptr) return std::nullopt;
  return entry->length;
}

std::optional<std::size_t> ListingIndex::InstructionColumnOfLine(std::size_t line) const {
  const Entry* entry = EntryOfLine(line);
  if (entry == nullptr) return std::nullopt;
  return entry->instruction;
}

// The pointer goes into `entries_`, so it holds only until the next OnRecord or Clear.
const ListingIndex::Entry* ListingIndex::EntryOfLine(std::size_t line) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), line,
                                   [](const Entry& e, std::size_t l) { return e.line < l; });
  return at != entries_.end() && at->line == line ? &*at : nullptr;
}

std::optional<GoToRequest> ParseGoTo(const QString& input) {
  const QString text = input.trimmed();
  if (text.isEmpty()) return std::nullopt;
  GoToRequest request;
  bool ok = false;
  if (text.startsWith(u':')) {
    // Text after a colon is a decimal line number or refused, never tried as a label.
    const qulonglong line = text.mid(1).trimmed().toULongLong(&ok);
    if (!ok || line == 0) return std::nullopt;
    request.kind = GoToRequest::Kind::Line;
    request.line = static_cast<std::size_t>(line);
    return request;
  }
  QString digits = text;
  const bool prefixed = digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
  // Only one marking is taken off: "0x1AH" keeps its H, fails as hexadecimal and becomes a label.
  const bool suffixed = !prefixed && digits.endsWith(u'H', Qt::CaseInsensitive);
  if (prefixed) digits = digits.mid(2);
  if (suffixed) digits.chop(1);
  const uint value = digits.toUInt(&ok, 16);
  if (ok && !digits.isEmpty()) {
    // "12345" reads as 0x12345 and is refused here instead of passing for a label.
    if (value > 0xFFFF) return std::nullopt;
    request.kind = GoToRequest::Kind::Address;
    request.address = static_cast<std::uint16_t>(value);
    return request;
  }
  request.kind = GoToRequest::Kind::Label;
  request.label = text;
  return request;
}

std::optional<std::uint16_t> AddressOfLabel(const LabelTable& labels, const QString& name) {
  const std::string wanted = name.toStdString();
  std::optional<std::uint16_t> loose;
  // The counter is wider than an address so that it can pass 0xFFFF and end the loop.
  for (std::uint32_t address = 0; address <= 0xFFFF; ++address) {
    const std::string_view label = labels.Lookup(static_cast<std::uint16_t>(address));
    if (label.empty()) continue;
    if (label == wanted) return static_cast<std::uint16_t>(address);
    // The scan goes on after a loose match, since an exact one may follow: with "Start" at 0x0100
    // and "START" at 0x0200, "START" gives 0x0200 and "start" gives 0x0100.
    if (!loose && QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))
                          .compare(name, Qt::CaseInsensitive) == 0)
      loose = static_cast<std::uint16_t>(address);
  }
  return loose;
}

}  // namespace quillon
