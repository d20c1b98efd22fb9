// SPDX-License-Identifier: MIT
#include "app/model/ReportText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "report/Format.h"

namespace quillon {

namespace {

// ASCII case folding as a table, for the search of an ASCII text in an ASCII line.
struct FoldTable {
  std::array<unsigned char, 256> lower{};
  constexpr FoldTable() {
    for (int i = 0; i < 256; ++i)
      lower[static_cast<std::size_t>(i)] =
          static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  }
};
constexpr FoldTable kFold;

void FindInAscii(std::string_view line, std::string_view needle, bool matchCase,
                 std::uint32_t index, std::vector<Match>& matches) {
  if (line.size() < needle.size()) return;
  if (matchCase) {
    for (std::size_t at = line.find(needle); at != std::string_view::npos;
         at = line.find(needle, at + needle.size()))
      matches.push_back(Match{index, static_cast<std::uint32_t>(at)});
    return;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const auto* pattern = reinterpret_cast<const unsigned char*>(needle.data());
  const std::size_t last = line.size() - needle.size();
  const unsigned char first = pattern[0];
  // Eight places at a time are skipped where no byte can be the first character in either case:
  // with bit 5 set in every byte, each byte equal to the first character (with bit 5) shows as a
  // zero byte. That holds some bytes that are not the character; the test after it is exact.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::uint64_t spread = kOnes * (first | 0x20u);
  for (std::size_t at = 0; at <= last;) {
    if (at + 8 <= last + 1) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + at, 8);
      const std::uint64_t x = (word | (kOnes * 0x20u)) ^ spread;
      if (((x - kOnes) & ~x & kHighBits) == 0) {
        at += 8;
        continue;
      }
    }
    if (kFold.lower[bytes[at]] == first) {
      std::size_t k = 1;
      while (k < needle.size() && kFold.lower[bytes[at + k]] == pattern[k]) ++k;
      if (k == needle.size()) {
        matches.push_back(Match{index, static_cast<std::uint32_t>(at)});
        at += needle.size();
        continue;
      }
    }
    ++at;
  }
}

}  // namespace

bool IsAscii(std::string_view bytes) {
  // Eight bytes at a time: a find looks at every line of the report.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    if ((word & kHighBits) != 0) return false;
  }
  for (; at < bytes.size(); ++at)
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
  return true;
}

QString LineText(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), size);
  if (IsUtf8(bytes)) return QString::fromUtf8(bytes.data(), size);
  return QString::fromLatin1(bytes.data(), size);
}

void AppendLineUtf8(QByteArray& out, std::string_view bytes) {
  if (IsUtf8(bytes)) {
    out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } else {
    const std::string text = Latin1ToUtf8(bytes);
    out.append(text.data(), static_cast<qsizetype>(text.size()));
  }
}

std::vector<Match> FindAll(const Report& report, const QString& needle, bool matchCase,
                           std::size_t from) {
  if (needle.isEmpty()) return {};
  const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // An ASCII text is looked for in the bytes of ASCII lines, where the line's text is its bytes.
  bool asciiNeedle = true;
  for (const QChar c : needle) asciiNeedle = asciiNeedle && c.unicode() < 0x80;
  const QByteArray folded = (matchCase ? needle : needle.toLower()).toLatin1();
  const std::string_view pattern(folded.constData(), static_cast<std::size_t>(folded.size()));
  // Without letters, case does not matter in ASCII lines, where the exact search is the faster.
  const bool exact = matchCase || std::none_of(pattern.begin(), pattern.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                     });

  // The matches in the lines [begin, end).
  const auto findIn = [&](std::size_t begin, std::size_t end, std::vector<Match>& matches) {
    for (std::size_t line = begin; line < end; ++line) {
      const std::string_view bytes = report.Line(line);
      const auto index = static_cast<std::uint32_t>(line);
      if (asciiNeedle && IsAscii(bytes)) {
        FindInAscii(bytes, pattern, exact, index, matches);
        continue;
      }
      if (bytes.size() < static_cast<std::size_t>(needle.size())) continue;
      const QString text = LineText(bytes);
      for (qsizetype at = text.indexOf(needle, 0, sensitivity); at >= 0;
           at = text.indexOf(needle, at + needle.size(), sensitivity))
        matches.push_back(Match{index, static_cast<std::uint32_t>(at)});
    }
  };

  // A long report is searched in parts at once, one part a thread, so that a find per keystroke
  // keeps up at a million lines; the parts' matches join in report order.
  constexpr std::size_t kLinesPerPart = 64 * 1024;
  const std::size_t count = report.LineCount();
  const std::size_t lines = count > from ? count - from : 0;
  const std::size_t parts = std::clamp<std::size_t>(
      lines / kLinesPerPart, 1, std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
  std::vector<std::vector<Match>> found(parts);
  {
    std::vector<std::jthread> threads;
    for (std::size_t part = 1; part < parts; ++part)
      threads.emplace_back([&, part] {
        findIn(from + lines * part / parts, from + lines * (part + 1) / parts, found[part]);
      });
    findIn(from, from + lines / parts, found[0]);
  }
  std::vector<Match> matches = std::move(found[0]);
  for (std::size_t part = 1; part < parts; ++part)
    matches.insert(matches.end(), found[part].begin(), found[part].end());
  return matches;
}

}  // namespace quillon
