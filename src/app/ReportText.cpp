// SPDX-License-Identifier: MIT
#include "app/ReportText.h"

#include <array>
#include <cstring>

namespace quillon {

namespace {

// Windows-1252 from 0x80 to 0x9F; the unused bytes keep their Latin-1 meaning.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t{byte};
}

QString FromCp1252(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) *out++ = QChar(Cp1252(static_cast<unsigned char>(c)));
  return text;
}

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

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int more = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, code = lead & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int k = 1; k <= more; ++k) {
      if ((p[k] & 0xC0u) != 0x80) return false;
      code = (code << 6) | (p[k] & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

QString LineText(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), size);
  if (IsUtf8(bytes)) return QString::fromUtf8(bytes.data(), size);
  return FromCp1252(bytes);
}

void AppendLineUtf8(QByteArray& out, std::string_view bytes) {
  if (IsUtf8(bytes)) {
    out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } else {
    out.append(FromCp1252(bytes).toUtf8());
  }
}

std::vector<Match> FindAll(const Report& report, const QString& needle, bool matchCase,
                           std::size_t from) {
  std::vector<Match> matches;
  if (needle.isEmpty()) return matches;
  const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // An ASCII text is looked for in the bytes of ASCII lines, where the line's text is its bytes.
  bool asciiNeedle = true;
  for (const QChar c : needle) asciiNeedle = asciiNeedle && c.unicode() < 0x80;
  const QByteArray folded = (matchCase ? needle : needle.toLower()).toLatin1();
  const std::string_view pattern(folded.constData(), static_cast<std::size_t>(folded.size()));

  const std::size_t count = report.LineCount();
  for (std::size_t line = from; line < count; ++line) {
    const std::string_view bytes = report.Line(line);
    const auto index = static_cast<std::uint32_t>(line);
    if (asciiNeedle && IsAscii(bytes)) {
      FindInAscii(bytes, pattern, matchCase, index, matches);
      continue;
    }
    if (bytes.size() < static_cast<std::size_t>(needle.size())) continue;
    const QString text = LineText(bytes);
    for (qsizetype at = text.indexOf(needle, 0, sensitivity); at >= 0;
         at = text.indexOf(needle, at + needle.size(), sensitivity))
      matches.push_back(Match{index, static_cast<std::uint32_t>(at)});
  }
  return matches;
}

}  // namespace quillon
