// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "app/model/ReportFindings.h"
#include "app/window/ReportListModel.h"

namespace quillon {

// The rows of the findings list: the findings of the severity chosen (all, errors, warnings or
// notes) whose text holds the filter's, each with its severity, rule, place (the file by its
// name) and message; the tooltip tells the file's path and the whole message.
class FindingsModel : public ReportListModel {
 public:
  FindingsModel(const ReportFindings& findings, QObject* parent);

  // The findings were found anew, or the filter changed: `severity` 0 for all, else 1 + the
  // Severity; `text` compared without case.
  void SetFilter(int severity, const QString& text);
  // The finding of a row.
  const Finding& At(int row) const;
  // How many findings there are, filtered or not.
  std::size_t Total() const { return findings_.Findings().size(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  bool Filtered() const { return severity_ != 0 || !text_.isEmpty(); }
  QString Text(const Finding& finding, int column) const;

  const ReportFindings& findings_;
  int severity_ = 0;
  QString text_;
  std::vector<std::size_t> rows_;  // when filtered: the findings shown
};

}  // namespace quillon
