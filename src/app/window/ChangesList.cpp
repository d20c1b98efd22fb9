// SPDX-License-Identifier: MIT
#include "app/window/ChangesList.h"

#include <QApplication>

#include "app/model/ReportText.h"

namespace quillon {

// Presents the changes as a flat table of three columns, reading them through a reference at each
// call instead of keeping a copy. The referenced changes must therefore outlive the model, and
// Reset must follow each new comparison so that views drop the rows they knew.
constexpr const char* kChangesTitles[] = {QT_TRANSLATE_NOOP("ReportList", "Block"),
                                          QT_TRANSLATE_NOOP("ReportList", "Change"),
                                          QT_TRANSLATE_NOOP("ReportList", "Old \u2192 new")};

int ChangesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(changes_.Changes().size());
}

ChangesModel::ChangesModel(const ReportChanges& changes, QObject* parent)
    : ReportListModel(kChangesTitles, parent), changes_(changes) {}

QVariant ChangesModel::data(const QModelIndex& index, int role) const {
  // A row past the end, as from an index kept while the list shrank, gives an empty value.
  if (role != Qt::DisplayRole || !index.isValid() ||
      static_cast<std::size_t>(index.row()) >= changes_.Changes().size())
    return {};
  const ReportChanges::Change& change = changes_.Changes()[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case 0:
      return LineText(change.block);
    case 1:
      return LineText(change.kind);
    default: {
      // An empty side is spelled out: no old text and a new text of 5 read "none → 5".
      const QString none = QApplication::translate("ReportList", "none");
      const QString old = change.oldText.empty() ? none : LineText(change.oldText);
      const QString now = change.newText.empty() ? none : LineText(change.newText);
      return old + QStringLiteral(" \u2192 ") + now;
    }
  }
}

}  // namespace quillon
