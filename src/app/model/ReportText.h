// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "report/Report.h"

namespace quillon {

// How the window reads a report line's bytes as text, as TextToUtf8 reads every text: as UTF-8
// where the whole line is valid UTF-8, otherwise byte by byte as Latin-1. Showing, finding and
// copying all use this text; the report's bytes stay as they are.
bool IsAscii(std::string_view bytes);
QString LineText(std::string_view bytes);
// The line's text appended to `out` as UTF-8.
void AppendLineUtf8(QByteArray& out, std::string_view bytes);

// Every place a text occurs in the report's lines from the line `from` on, in report order.
// Columns count the line's text in UTF-16 units, as QString does.
struct Match {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  auto operator<=>(const Match&) const = default;
};
std::vector<Match> FindAll(const Report& report, const QString& needle, bool matchCase,
                           std::size_t from = 0);

}  // namespace quillon
