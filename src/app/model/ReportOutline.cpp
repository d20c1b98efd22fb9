// SPDX-License-Identifier: MIT
#include "app/model/ReportOutline.h"

#include <algorithm>

#include "analysis/Descriptor.h"

namespace quillon {

namespace {

// What the filter compares: ASCII letters in lower case, and a number's leading zeros dropped, so
// that "state 3" finds "STATE 03".
void AppendFolded(std::string& out, std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < text.size();) {
    if (!digit(text[i])) {
      const char c = text[i++];
      // Bytes outside ASCII pass through unchanged, so UTF-8 text stays whole.
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      continue;
    }
    // The run's last digit is kept even when it is a zero: "002" becomes "2" and "00" becomes "0".
    std::size_t end = i;
    while (end < text.size() && digit(text[end])) ++end;
    while (i + 1 < end && text[i] == '0') ++i;
    out.append(text.substr(i, end - i));
    i = end;
  }
}

}  // namespace

void ReportOutline::SectionStarted(const Section& section) {
  // Must come before anything of the new section is added: a block still open ends at the present
  // line count.
  EndBlock(std::nullopt);
  // The section enters the outline with its first line that is not blank. One still pending here
  // had no such line; it is replaced and never listed.
  pending_ = PendingSection{section.role, std::string(FileNameOf(section.file)),
                            section.role == SectionRole::Descriptor};
}

void ReportOutline::BlockStarted(const Block& block, std::size_t line) {
  EndBlock(line);
  const bool record = block.kind == BlockKind::DatabaseRecord;
  Add(record ? Kind::Record : Kind::Block, line, block.name);
  // blocks_ and blockEnds_ grow together, so a block's position in one is its position in the
  // other. Holding and BlockLines find a block's end that way.
  blocks_.push_back(static_cast<std::uint32_t>(items_.size() - 1));
  blockEnds_.push_back(kOpen);
  recordTitle_ = record;
}

void ReportOutline::BlockEnded(std::size_t end) {
  EndBlock(end);
}

// Does nothing when the last block already has its end, so the next block or section cannot move
// an end that BlockEnded has told.
void ReportOutline::EndBlock(std::optional<std::size_t> end) {
  if (blockEnds_.empty() || blockEnds_.back() != kOpen) return;
  // A block that an error cut short ends where the next one or the next section begins.
  blockEnds_.back() = static_cast<std::uint32_t>(end.value_or(lineCount_()));
}

void ReportOutline::OnRecord(const Record& record, std::size_t line) {
  // A section begins at its first line that is not blank: its name line, or the line that says
  // its file is missing. A load begins at its descriptor's title.
  if (pending_ && record.kind != RecordKind::Blank) {
    // A descriptor's section takes two lines: its title adds the load and leaves the section
    // pending, and the next line that is not blank adds the section. When the first such line is
    // no title, the section is added without a load.
    if (pending_->load && record.kind == RecordKind::Title) {
      Add(Kind::Load, line, pending_->name);
      loads_.push_back(static_cast<std::uint32_t>(items_.size() - 1));
      pending_->load = false;
    } else {
      Add(Kind::Section, line, pending_->name, pending_->role);
      sections_.push_back(static_cast<std::uint32_t>(items_.size() - 1));
      pending_.reset();
    }
  }
  // A database record is named as its rule line titles it ("Record Data 002", "Record #0").
  if (recordTitle_ && record.kind == RecordKind::Rule) RenameLast(record.name);
  // Cleared by the first line of whatever kind, so a rule line further down in the record does not
  // rename it.
  recordTitle_ = false;
  if (record.kind == RecordKind::Listing && record.spans.labelSize > 0) {
    Add(Kind::Label, line, record.Label());
    labels_.push_back(static_cast<std::uint32_t>(items_.size() - 1));
  }
}

// Items keep offsets into names_, not views, because names_ may move as it grows. A view got from
// Name is for the same reason good only until the outline next changes. Lines must come in report
// order, since the searches below are binary.
void ReportOutline::Add(Kind kind, std::size_t line, std::string_view name, SectionRole role) {
  items_.push_back(Item{static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), kind, role});
  names_ += name;
  // Each item has one entry in foldedEnds_: after "Main" and "STATE 03", folded_ is "mainstate 3"
  // and the ends are 4 and 11.
  AppendFolded(folded_, name);
  foldedEnds_.push_back(static_cast<std::uint32_t>(folded_.size()));
}

// Works for the last item alone, whose name is at the end of both names_ and folded_, so that both
// can be cut back and written on. There must be an item.
void ReportOutline::RenameLast(std::string_view name) {
  Item& item = items_.back();
  names_.resize(item.nameStart);
  names_ += name;
  item.nameSize = static_cast<std::uint32_t>(name.size());
  // With this item's end gone, the last one left is where its folded name starts: ends 4 and 11
  // become 4, and folded_ is cut to 4 bytes.
  foldedEnds_.pop_back();
  folded_.resize(foldedEnds_.empty() ? 0 : foldedEnds_.back());
  AppendFolded(folded_, name);
  foldedEnds_.push_back(static_cast<std::uint32_t>(folded_.size()));
}

void ReportOutline::Clear() {
  items_.clear();
  names_.clear();
  folded_.clear();
  foldedEnds_.clear();
  loads_.clear();
  sections_.clear();
  blocks_.clear();
  labels_.clear();
  blockEnds_.clear();
  pending_.reset();
  recordTitle_ = false;
}

std::vector<std::uint32_t> ReportOutline::Filter(std::string_view text) const {
  // Each typed word is looked for on its own.
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    // Without another blank, npos is cut to the text's size, so the last word ends there and `at`
    // then goes past the end, which stops the loop.
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    // Two blanks in a row, or one at the start, give an empty stretch, which is no word.
    if (end > at) AppendFolded(words.emplace_back(), text.substr(at, end - at));
    at = end + 1;
  }
  const std::string_view folded = folded_;
  std::vector<std::uint32_t> found;
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // A folded name starts where the one before it ends, so this walk must go through the items in
    // order and move `start` on even when an item does not match.
    const std::uint32_t end = foldedEnds_[i];
    const std::string_view name = folded.substr(start, end - start);
    // A word may match anywhere in a name, so "3" also finds "state 13".
    if (std::all_of(words.begin(), words.end(), [name](const std::string& word) {
          return name.find(word) != std::string_view::npos;
        }))
      found.push_back(static_cast<std::uint32_t>(i));
    start = end;
  }
  return found;
}

const std::uint32_t* ReportOutline::LastAtOrBefore(const std::vector<std::uint32_t>& kinds,
                                                   std::size_t line) const {
  const auto at =
      std::upper_bound(kinds.begin(), kinds.end(), line,
                       [this](std::size_t l, std::uint32_t i) { return l < items_[i].line; });
  return at == kinds.begin() ? nullptr : &at[-1];
}

std::optional<std::size_t> ReportOutline::NextSectionStart(std::size_t line) const {
  const auto at =
      std::upper_bound(sections_.begin(), sections_.end(), line,
                       [this](std::size_t l, std::uint32_t i) { return l < items_[i].line; });
  if (at == sections_.end()) return std::nullopt;
  return items_[*at].line;
}

std::optional<std::size_t> ReportOutline::PreviousSectionStart(std::size_t line) const {
  const auto at =
      std::lower_bound(sections_.begin(), sections_.end(), line,
                       [this](std::uint32_t i, std::size_t l) { return items_[i].line < l; });
  if (at == sections_.begin()) return std::nullopt;
  return items_[at[-1]].line;
}

const ReportOutline::Item* ReportOutline::Holding(Kind kind, std::size_t line) const {
  const std::vector<std::uint32_t>& kinds = kind == Kind::Load      ? loads_
                                            : kind == Kind::Section ? sections_
                                                                    : blocks_;
  const std::uint32_t* at = LastAtOrBefore(kinds, line);
  if (at == nullptr) return nullptr;
  // Loads and sections last until the next one starts, but lines may lie between two blocks, and
  // those belong to no block.
  if (kind == Kind::Block && line >= BlockEnd(static_cast<std::size_t>(at - blocks_.data())))
    return nullptr;
  return &items_[*at];
}

// An open block reaches to the report's present end, so its end moves as lines are appended.
std::size_t ReportOutline::BlockEnd(std::size_t block) const {
  return blockEnds_[block] == kOpen ? lineCount_() : blockEnds_[block];
}

// When several blocks in the range have the same name, the first is taken. One that begins before
// `first` is passed over even if it reaches into the range.
std::optional<std::pair<std::size_t, std::size_t>> ReportOutline::BlockLines(
    std::size_t first, std::size_t end, std::string_view name) const {
  const auto at =
      std::lower_bound(blocks_.begin(), blocks_.end(), first,
                       [this](std::uint32_t i, std::size_t l) { return items_[i].line < l; });
  for (auto block = at; block != blocks_.end() && items_[*block].line < end; ++block)
    if (Name(items_[*block]) == name)
      return std::pair{static_cast<std::size_t>(items_[*block].line),
                       BlockEnd(static_cast<std::size_t>(block - blocks_.begin()))};
  return std::nullopt;
}

std::optional<std::size_t> ReportOutline::LoadOrdinal(std::size_t line) const {
  const std::uint32_t* at = LastAtOrBefore(loads_, line);
  if (at == nullptr) return std::nullopt;
  return static_cast<std::size_t>(at - loads_.data());
}

std::optional<std::size_t> ReportOutline::SectionOrdinal(std::size_t line) const {
  const std::uint32_t* section = LastAtOrBefore(sections_, line);
  if (section == nullptr) return std::nullopt;
  const std::uint32_t* load = LastAtOrBefore(loads_, line);
  // Before the first load, sections are counted from the report's start.
  const std::size_t from = load == nullptr ? 0 : items_[*load].line;
  // The first section of the load.
  const auto first =
      std::lower_bound(sections_.data(), section, from,
                       [this](std::uint32_t i, std::size_t l) { return items_[i].line < l; });
  // The search goes no further than `section`, so on a load's title line, where `section` is still
  // the previous load's, this is 0 and does not go below it. PlaceOf tells that case apart by the
  // section's load.
  return static_cast<std::size_t>(section - first);
}

const ReportOutline::Item* ReportOutline::SectionAt(std::size_t load, std::size_t section) const {
  if (load >= loads_.size()) return nullptr;
  const std::size_t from = items_[loads_[load]].line;
  // The last load has no next one to stop at, so its end is the largest value.
  const std::size_t end =
      load + 1 < loads_.size() ? items_[loads_[load + 1]].line : static_cast<std::size_t>(-1);
  const auto first =
      std::lower_bound(sections_.begin(), sections_.end(), from,
                       [this](std::uint32_t i, std::size_t l) { return items_[i].line < l; });
  // Checked before indexing, as fewer sections may be left than asked for.
  if (static_cast<std::size_t>(sections_.end() - first) <= section) return nullptr;
  const Item& item = items_[first[static_cast<std::ptrdiff_t>(section)]];
  // Counting on may run into the next load: with loads at 0 and 30 and sections at 2, 10 and 32,
  // section 2 of load 0 would be the one at 32, so there is none.
  return item.line < end ? &item : nullptr;
}

std::size_t ReportOutline::SectionEnd(const Item& item, std::size_t lineCount) const {
  std::size_t end = NextSectionStart(item.line).value_or(lineCount);
  const auto load =
      std::upper_bound(loads_.begin(), loads_.end(), item.line,
                       [this](std::size_t l, std::uint32_t i) { return l < items_[i].line; });
  // The next load's title comes before its first section: for a section at 10, a load at 30 and a
  // section at 32, the end is 30.
  if (load != loads_.end()) end = std::min<std::size_t>(end, items_[*load].line);
  return end;
}

std::string_view ReportOutline::LabelOfLine(std::size_t line) const {
  const std::uint32_t* at = LastAtOrBefore(labels_, line);
  // The nearest label above counts only when it starts on this very line.
  if (at == nullptr || items_[*at].line != line) return {};
  return Name(items_[*at]);
}

}  // namespace quillon
