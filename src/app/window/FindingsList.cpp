// SPDX-License-Identifier: MIT
#include "app/window/FindingsList.h"

#include <QApplication>

#include "app/model/ReportText.h"

namespace quillon {

// Shows the findings through an optional filter by severity and text. SetFilter works out which
// findings pass and keeps their positions in rows_; At and rowCount go through rows_ only while a
// filter is set, and otherwise use the findings directly. Since rows_ holds positions, SetFilter
// must be called again whenever the findings change, even with the same filter.
constexpr const char* kFindingsTitles[] = {
    QT_TRANSLATE_NOOP("ReportList", "Severity"), QT_TRANSLATE_NOOP("ReportList", "Rule"),
    QT_TRANSLATE_NOOP("ReportList", "Where"), QT_TRANSLATE_NOOP("ReportList", "Finding")};

void FindingsModel::SetFilter(int severity, const QString& text) {
  beginResetModel();
  severity_ = severity;
  text_ = text;
  rows_.clear();
  if (Filtered()) {
    const std::vector<Finding>& all = findings_.Findings();
    for (std::size_t i = 0; i < all.size(); ++i) {
      // The choice is one above the enum's value, as 0 stands for all: a severity_ of 2 keeps the
      // findings whose severity casts to 1.
      if (severity_ != 0 && static_cast<int>(all[i].severity) != severity_ - 1) continue;
      bool holds = text_.isEmpty();
      // The search stops at the first column that matches. It sees the cell texts, so a folder
      // that appears only in the tooltip's path is not found.
      for (int column = 0; column < 4 && !holds; ++column)
        holds = Text(all[i], column).contains(text_, Qt::CaseInsensitive);
      if (holds) rows_.push_back(i);
    }
  }
  endResetModel();
}

const Finding& FindingsModel::At(int row) const {
  const auto index = static_cast<std::size_t>(row);
  // The row is not checked here, so callers must keep it below rowCount. With rows_ holding 2 and
  // 5, row 1 is finding 5.
  return findings_.Findings()[Filtered() ? rows_[index] : index];
}

int FindingsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(Filtered() ? rows_.size() : findings_.Findings().size());
}

FindingsModel::FindingsModel(const ReportFindings& findings, QObject* parent)
    : ReportListModel(kFindingsTitles, parent), findings_(findings) {}

QString FindingsModel::Text(const Finding& finding, int column) const {
  switch (column) {
    case 0:
      return QString::fromLatin1(FindingSeverityName(finding.severity));
    case 1:
      return QString::fromLatin1(finding.rule);
    case 2: {
      // The file by its name: the whole path is the tooltip's.
      const std::size_t slash = finding.file.find_last_of("/\\");
      // Both separators count: "dir/a.app" and "dir\a.app" each give "a.app", and a name without
      // either is kept whole.
      const std::string name =
          slash == std::string::npos ? finding.file : finding.file.substr(slash + 1);
      const std::string place = FindingPlace(finding);
      return LineText(place.empty() ? name : name + ": " + place);
    }
    default:
      return LineText(finding.message);
  }
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() ||
      index.row() >= rowCount())
    return {};
  const Finding& finding = At(index.row());
  // The whole of what an elided cell may cut: the file's path and the message.
  if (role == Qt::ToolTipRole)
    return LineText(finding.file) + QLatin1Char('\n') + LineText(finding.message);
  return Text(finding, index.column());
}

}  // namespace quillon
