// SPDX-License-Identifier: MIT
#include "app/Navigator.h"

#include <cstdint>
#include <string_view>

namespace quillon {

namespace {

// How many places Back can return to.
constexpr std::size_t kHistoryLength = 32;

}  // namespace

std::optional<std::size_t> Navigator::LineOfGoTo(const QString& text, std::size_t lineCount) const {
  const std::optional<GoToRequest> request = ParseGoTo(text);
  if (!request) return std::nullopt;
  // A name in the label table is a label even where it reads as a hexadecimal number too.
  const std::optional<std::uint16_t> labelled =
      labels_ != nullptr && request->kind != GoToRequest::Kind::Line
          ? AddressOfLabel(*labels_, text.trimmed())
          : std::nullopt;
  if (labelled && listing_ != nullptr) return listing_->LineOfLabelledAddress(*labelled);
  if (request->kind == GoToRequest::Kind::Address && listing_ != nullptr)
    return listing_->LineOfAddress(request->address);
  if (request->kind == GoToRequest::Kind::Line && request->line <= lineCount)
    return request->line - 1;
  return std::nullopt;
}

std::optional<std::size_t> Navigator::LineOfTarget(std::size_t line, const QString& text,
                                                   std::size_t first, std::size_t last) const {
  if (listing_ == nullptr || first == last) return std::nullopt;
  const std::optional<std::uint16_t> target = listing_->TargetOfLine(line);
  if (!target) return std::nullopt;
  const QString word =
      text.mid(static_cast<qsizetype>(first), static_cast<qsizetype>(last - first));
  // The word must be the target as the line names it: its label, or four hex digits and "H".
  const QString hex = QStringLiteral("%1H").arg(*target, 4, 16, QLatin1Char('0')).toUpper();
  const std::string_view label = labels_ != nullptr ? labels_->Lookup(*target) : "";
  const bool named =
      word == hex ||
      (!label.empty() &&
       word == QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
  // The label that starts a line names the line itself, not a target.
  const bool startsLine = first == 0 && text.size() > static_cast<qsizetype>(last) &&
                          text[static_cast<qsizetype>(last)] == u':';
  if (!named || startsLine) return std::nullopt;
  return listing_->LineOfAddressNear(line, *target);
}

void Navigator::Leave(Position from) {
  history_.push_back(from);
  if (history_.size() > kHistoryLength) history_.pop_front();
}

std::optional<ReportPosition> Navigator::Back() {
  if (history_.empty()) return std::nullopt;
  const Position place = history_.back();
  history_.pop_back();
  return place;
}

}  // namespace quillon
