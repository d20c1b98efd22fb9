// SPDX-License-Identifier: MIT
#pragma once

// Lets GoogleTest show Qt values, and the view's places, in its failure messages.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

#include "app/model/ReportSelection.h"

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* out) {
  *out << p.x() << ',' << p.y();
}
inline void PrintTo(const QSize& s, std::ostream* out) {
  *out << s.width() << 'x' << s.height();
}

namespace quillon {
inline void PrintTo(const ReportPosition& place, std::ostream* out) {
  *out << place.line << ':' << place.column;
}
}  // namespace quillon
