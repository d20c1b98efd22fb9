// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "app/model/ReportChanges.h"
#include "app/window/ReportListModel.h"

namespace quillon {

// The rows of the changes list: one change each, with its file and block, its kind and what was
// and what is.
class ChangesModel : public ReportListModel {
 public:
  ChangesModel(const ReportChanges& changes, QObject* parent);

  // The changes were found anew.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  std::size_t LineAt(int row) const {
    return changes_.Changes()[static_cast<std::size_t>(row)].line;
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const ReportChanges& changes_;
};

}  // namespace quillon
