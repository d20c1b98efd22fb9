// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <span>

namespace quillon {

// The rows of a list over the report, in columns under the titles given, which are translated in
// the context of ReportList.
class ReportListModel : public QAbstractTableModel {
 public:
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  // `titles` must outlive the model.
  ReportListModel(std::span<const char* const> titles, QObject* parent)
      : QAbstractTableModel(parent), titles_(titles) {}

 private:
  std::span<const char* const> titles_;
};

}  // namespace quillon
