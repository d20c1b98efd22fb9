// SPDX-License-Identifier: MIT
#include "app/model/Navigator.h"

#include <cstdint>
#include <string_view>

namespace quillon {

namespace {

// How many places Back and Forward can return to.
constexpr std::size_t kHistoryLength = 32;

void Push(std::deque<ReportPosition>& places, ReportPosition place) {
  places.push_back(place);
  if (places.size() > kHistoryLength) places.pop_front();
}

std::optional<ReportPosition> Pop(std::deque<ReportPosition>& places) {
  if (places.empty()) return std::nullopt;
  const ReportPosition place = places.back();
  places.pop_back();
  return place;
}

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
  if (labelled && listing != nullptr) return listing->LineOfLabelledAddress(*labelled);
  if (request->kind == GoToRequest::Kind::Address && listing != nullptr)
    return listing->LineOfAddress(request->address);
  if (request->kind == GoToRequest::Kind::Line && request->line <= lineCount)
    return request->line - 1;
  return std::nullopt;
}

QString Navigator::NameOf(std::uint16_t address) const {
  const std::string_view label = labels_ != nullptr ? labels_->Lookup(address) : "";
  if (!label.empty()) return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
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
  const bool named = word == hex || word == NameOf(*target);
  // The label that starts a line names the line itself, not a target.
  const bool startsLine = first == 0 && text.size() > static_cast<qsizetype>(last) &&
                          text[static_cast<qsizetype>(last)] == u':';
  if (!named || startsLine) return std::nullopt;
  return target;
}

std::optional<std::size_t> Navigator::LineOfTarget(std::size_t line, const QString& text,
                                                   std::size_t first, std::size_t last) const {
  const std::optional<std::uint16_t> target = TargetNamed(line, text, first, last);
  if (!target) return std::nullopt;
  return Listing()->LineOfAddressNear(line, *target);
}

std::optional<std::uint16_t> Navigator::AddressAt(std::size_t line, const QString& text,
                                                  std::size_t first, std::size_t last) const {
  if (const std::optional<std::uint16_t> target = TargetNamed(line, text, first, last))
    return target;
  const ListingIndex* listing = Listing();
  if (listing != nullptr)
    if (const std::optional<std::uint16_t> own = listing->AddressOfLine(line)) return own;
  if (labels_ == nullptr || first == last) return std::nullopt;
  return AddressOfLabel(*labels_, Word(text, first, last));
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
