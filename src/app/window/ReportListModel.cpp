// SPDX-License-Identifier: MIT
#include "app/window/ReportListModel.h"

#include <QApplication>
#include <algorithm>

namespace quillon {

// Answers the column count and the translated header texts of a flat table from its titles alone;
// a valid parent has no columns, and a section out of range takes the nearest title.
int ReportListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  const int last = static_cast<int>(titles_.size()) - 1;
  return QApplication::translate("ReportList",
                                 titles_[static_cast<std::size_t>(std::clamp(section, 0, last))]);
}

}  // namespace quillon
