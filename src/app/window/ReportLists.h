// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QFrame>
#include <QRect>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/model/ReportMap.h"
#include "report/Report.h"

class QLabel;
class QLineEdit;
class QTreeView;

namespace quillon {

// The rows of the references list: one listing line each, with its address, its label, its
// instruction's text and the block it is in, made only as the list shows them.
class ReferencesModel : public QAbstractTableModel {
 public:
  ReferencesModel(const Report& report, const ReportMap& map, QObject* parent)
      : QAbstractTableModel(parent), report_(report), map_(map) {}

  void SetLines(std::vector<std::uint32_t> lines);
  std::size_t LineAt(int row) const { return lines_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const Report& report_;
  const ReportMap& map_;
  std::vector<std::uint32_t> lines_;
};

// The rows of the outline: the items that the filter leaves, each indented by its depth (load,
// section, block or record, label), with its kind and its line.
class OutlineModel : public QAbstractTableModel {
 public:
  OutlineModel(const ReportOutline& outline, QObject* parent)
      : QAbstractTableModel(parent), outline_(outline) {}

  // Keeps the items whose name holds `text`, as ReportOutline::Filter.
  void SetFilter(const QString& text);
  std::size_t LineAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const ReportOutline& outline_;
  std::vector<std::uint32_t> items_;
};

// A list over the report view, under a title and, for the outline, a filter field: Up and Down
// choose a row (from the field too), Enter or a double click goes to its line, Escape closes it.
// It lies over the view's top left, so the window's layout stays as it is.
class ReportList : public QFrame {
  Q_OBJECT

 public:
  // `filtered`: the list has a field whose text filters it (told by Filtered).
  ReportList(QWidget* parent, const QString& name, QAbstractItemModel* model, bool filtered);

  // Shows the list with `title`, its first row current and the keyboard in the emptied field, or
  // in the list when it has none.
  void Open(const QString& title);
  void SetTitle(const QString& title);
  // The list lies at the top left of `area`, in its parent's coordinates.
  void Place(const QRect& area);
  // The row of the current row after the model was reset, the first.
  void ResetCurrent();
  int CurrentRow() const;
  // The filter's text, empty without a filter.
  QString FilterText() const;

 signals:
  void Chosen(int row);
  void Filtered(const QString& text);
  void Closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose();

  QLabel* title_;
  QLineEdit* filter_ = nullptr;
  QTreeView* rows_;
};

}  // namespace quillon
