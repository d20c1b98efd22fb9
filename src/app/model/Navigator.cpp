// SPDX-License-Identifier: MIT
#include "app/model/Navigator.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace quillon {

namespace {

// How many places Back and Forward can return to.
constexpr std::size_t kHistoryLength = 32;

void Push(std::deque<ReportPosition>& places, ReportPosition place) {
  places.push_back(place);
  // The oldest place is dropped, so the latest ones stay within reach.
  if (places.size() > kHistoryLength) places.pop_front();
}

std::optional<ReportPosition> Pop(std::deque<ReportPosition>& places) {
  if (places.empty()) return std::nullopt;
  const ReportPosition place = places.back();
  places.pop_back();
  return place;
}

// `last` must not be less than `first`, as the difference is unsigned.
QString Word(const QString& text, std::size_t first, std::size_t last) {
  return text.mid(static_cast<qsizetype>(first), static_cast<qsizetype>(last - first));
}

}  // namespace

std::optional<std::size_t> Navigator::LineOfGoTo(const QString& text, std::size_t lineCount) const {
  const std::optional<GoToRequest> request = ParseGoTo(text);
  if (!request) return std::nullopt;
  const ListingIndex* listing = Listing();
  // A name in the label table is a label even where it reads as a hexadecimal number too.
  const std::optional<std::uint16_t> labelled =
      labels_ != nullptr && request->kind != GoToRequest::Kind::Line
          ? AddressOfLabel(*labels_, text.trimmed())
          : std::nullopt;
  // LineOfLabelledAddress prefers the line that starts at the address, then one that names it, so
  // a label outside the listed code can still lead somewhere.
  if (labelled && listing != nullptr) return listing->LineOfLabelledAddress(*labelled);
  if (request->kind == GoToRequest::Kind::Address && listing != nullptr)
    return listing->LineOfAddress(request->address);
  // The request counts from 1 and the report from 0. ParseGoTo refuses 0, so the subtraction
  // cannot wrap. This way needs neither a map nor labels.
  if (request->kind == GoToRequest::Kind::Line && request->line <= lineCount)
    return request->line - 1;
  return std::nullopt;
}

QString Navigator::NameOf(std::uint16_t address) const {
  const std::string_view label = labels_ != nullptr ? labels_->Lookup(address) : "";
  if (!label.empty()) return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
  // Padding to four digits makes 0x2B "002BH", the form that TargetNamed compares words with.
  return QStringLiteral("%1H").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint16_t> Navigator::TargetNamed(std::size_t line, const QString& text,
                                                    std::size_t first, std::size_t last) const {
  const ListingIndex* listing = Listing();
  if (listing == nullptr || first == last) return std::nullopt;
  const std::optional<std::uint16_t> target = listing->TargetOfLine(line);
  if (!target) return std::nullopt;
  // The word must be the target as the line names it: its label, or four hex digits and "H".
  const QString word = Word(text, first, last);
  const QString hex = QStringLiteral("%1H").arg(*target, 4, 16, QLatin1Char('0')).toUpper();
  // The hexadecimal form counts even when the target has a label. In a line "LOOP: DJNZ R2, LOOP"
  // whose target is LOOP, the first word is turned down for its column 0 and colon, and the last
  // is accepted.
  const bool named = word == hex || word == NameOf(*target);
  // The label that starts a line names the line itself, not a target.
  const bool startsLine = first == 0 && text.size() > static_cast<qsizetype>(last) &&
                          text[static_cast<qsizetype>(last)] == u':';
  if (!named || startsLine) return std::nullopt;
  return target;
}

std::optional<Navigator::Follow> Navigator::FollowOf(std::size_t line, const QString& text,
                                                     std::size_t first, std::size_t last) const {
  const std::optional<std::uint16_t> target = TargetNamed(line, text, first, last);
  if (!target) return std::nullopt;
  Follow follow;
  // `map_` is not null here: TargetNamed finds a target only through the map's listing.
  const AddressSpace& space = map_->Space();
  const std::optional<Located> from = space.AtLine(line);
  // An empty Follow differs from none: the word does name a target, but there is no place to
  // resolve it from, so Leads() is false.
  if (!from) return follow;
  const Resolution answer = space.Resolve(from->place, *target);
  // Several states may hold the target, so the choice is left to the caller and `line` stays
  // unset.
  if (answer.kind == Resolution::Kind::Candidates) {
    for (const Located& at : answer.found)
      follow.candidates.push_back(space.InstructionAt(at).line);
    return follow;
  }
  if (!answer.found.empty()) {
    follow.line = space.InstructionAt(answer.found.front()).line;
    return follow;
  }
  // A jump that goes where no code is loaded tells why; an operand that names data does not.
  if (!space.InstructionAt(*from).targetRelative) return follow;
  // A target beyond the block gets a reason even when it has a label. Any other unresolved jump
  // gets one only without a label, since a named address outside the code is no surprise.
  const bool named = labels_ != nullptr && !labels_->Lookup(*target).empty();
  if (answer.kind == Resolution::Kind::Beyond || !named) {
    const FlowFinding finding =
        answer.kind == Resolution::Kind::Beyond ? FlowFinding::BeyondBlock : FlowFinding::Outside;
    follow.reason = QString::fromStdString(FindingReason(space, *from, finding));
  }
  return follow;
}

std::optional<std::uint16_t> Navigator::AddressAt(std::size_t line, const QString& text,
                                                  std::size_t first, std::size_t last) const {
  // The order matters: on a listing line, a word that is not the target stands for the line
  // itself, so the label look-up below serves only lines that are not listed.
  if (const std::optional<std::uint16_t> target = TargetNamed(line, text, first, last))
    return target;
  const ListingIndex* listing = Listing();
  if (listing != nullptr)
    if (const std::optional<std::uint16_t> own = listing->AddressOfLine(line)) return own;
  if (labels_ == nullptr || first == last) return std::nullopt;
  return AddressOfLabel(*labels_, Word(text, first, last));
}

std::vector<std::uint32_t> Navigator::ReferencesAt(std::size_t line, const QString& text,
                                                   std::size_t first, std::size_t last) const {
  std::vector<std::uint32_t> lines;
  const std::optional<std::uint16_t> address = AddressAt(line, text, first, last);
  if (map_ == nullptr || !address) return lines;
  const AddressSpace& space = map_->Space();
  const SpaceReferences& references = map_->References();
  const auto add = [&](const std::vector<std::uint32_t>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
  };
  const std::optional<Located> from = space.AtLine(line);
  const bool target = TargetNamed(line, text, first, last).has_value();
  // The line itself is asked for, and its exact place is known, so nothing has to be resolved.
  if (from && !target) return references.To(*from);
  const std::optional<std::size_t> load =
      from ? std::optional(from->place.load) : map_->Outline().LoadOrdinal(line);
  // Outside the listed instructions the load comes from the outline, so its number is checked
  // before it indexes the loads.
  if (!load || *load >= space.Loads().size()) return lines;
  bool instruction = false;
  if (from) {
    // The target as the line's own block sees it.
    for (const Located& at : space.Resolve(from->place, *address).found) {
      // A place inside an instruction does not count as one that starts at the target. If no other
      // is found, `instruction` stays false and the references to the bare address are added
      // below.
      if (at.inside) continue;
      instruction = true;
      add(references.To(at));
    }
  } else {
    // A label's address in the line's load: every block's instruction that starts there.
    const std::vector<SpaceBlock>& blocks = space.Loads()[*load].blocks;
    for (std::size_t block = 0; block < blocks.size(); ++block) {
      const SpaceInstruction* at = blocks[block].Covering(*address);
      // Covering may return an instruction that begins before the address, and only one that
      // starts exactly there is what the label names.
      if (at == nullptr || at->address != *address) continue;
      instruction = true;
      add(references.To(Located{BlockPlace{*load, block},
                                static_cast<std::size_t>(at - blocks[block].instructions.data()),
                                false}));
    }
  }
  // From an instruction line, the bare address is used only when no instruction starts there. From
  // a label's line it is added as well, because no single block narrows the meaning.
  if (!instruction || !from) add(references.ToAddress(*load, *address));
  // Several blocks can contribute the same line, and std::unique drops only neighbours, so the
  // sort has to come first.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

std::optional<std::size_t> Navigator::NextSection(std::size_t line) const {
  if (map_ == nullptr) return std::nullopt;
  return map_->Outline().NextSectionStart(line);
}

std::optional<std::size_t> Navigator::PreviousSection(std::size_t line) const {
  if (map_ == nullptr) return std::nullopt;
  return map_->Outline().PreviousSectionStart(line);
}

void Navigator::Leave(Position from) {
  Push(back_, from);
  forward_.clear();
}

// `current` is kept only if there is a place to return to, so a Back with no history changes
// nothing. After Leave(A) and a move to B, Back(B) gives A and keeps B, and Forward(A) then gives
// B and puts A back.
std::optional<ReportPosition> Navigator::Back(Position current) {
  const std::optional<Position> place = Pop(back_);
  if (place) Push(forward_, current);
  return place;
}

std::optional<ReportPosition> Navigator::Forward(Position current) {
  const std::optional<Position> place = Pop(forward_);
  if (place) Push(back_, current);
  return place;
}

}  // namespace quillon
