// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemModel>
#include <QFrame>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/model/ReportMap.h"
#include "app/window/ReportListModel.h"
#include "report/Report.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;

namespace quillon {

// The rows of the references list: one listing line each, with its address, its label, its
// instruction's text and the block it is in, made only as the list shows them.
class ReferencesModel : public ReportListModel {
 public:
  ReferencesModel(const Report& report, const ReportMap& map, QObject* parent);

  void SetLines(std::vector<std::uint32_t> lines);
  std::size_t LineAt(int row) const { return lines_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const Report& report_;
  const ReportMap& map_;
  std::vector<std::uint32_t> lines_;
};

// The rows of the outline: the items that the filter leaves, each indented by its depth (load,
// section, block or record, label), with its kind and its line. A filtered item keeps the items
// that hold it above it (its load, its section, a label's block), in a quieter colour, so that
// the same name in two loads or sections can be told apart.
class OutlineModel : public ReportListModel {
 public:
  OutlineModel(const ReportOutline& outline, QObject* parent);

  // Keeps the items whose name holds `text`, as ReportOutline::Filter, and those that hold them.
  void SetFilter(const QString& text);
  std::size_t LineAt(int row) const;
  // The first row of an item that the filter found, else 0.
  int FirstFound() const;
  // The row of the deepest item that holds `line` (its block or record, else its section, else
  // its load), else 0.
  int RowHolding(std::size_t line) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const ReportOutline& outline_;
  std::vector<std::uint32_t> items_;
  std::vector<bool> holders_;  // for each row: whether it is there only as a holder
};

// A list over the report view, under a title and, for the outline, a filter field: Up and Down
// choose a row (from the field too), Enter or a double click goes to its line, Escape closes it
// (told by Closed, whose receiver puts the keyboard back), and so does the keyboard going to
// another control of the window, as a click there gives it. It lies over the view's top left, so
// the window's layout stays as it is.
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
  // The current row after the model was reset: the first, or `row`, in sight.
  void ResetCurrent(int row = 0);
  int CurrentRow() const;
  // The filter's text, empty without a filter.
  QString FilterText() const;
  // Hidden with the keyboard in it, the list hands the keyboard to the view it lies over, never to
  // the next control of the window.
  void setVisible(bool visible) override;
  // A choice of `choices` between the title and the filter, named `name` for a screen reader;
  // the first is chosen whenever the list opens (told by ChoiceMade).
  void AddChoices(const QString& name, const QStringList& choices);
  int Choice() const;
  // The widths of the columns but the last, in character cells, instead of the references' or
  // the outline's; the list then takes the whole width it is placed in.
  void SetColumnCells(std::vector<int> cells) { columnCells_ = std::move(cells); }

 signals:
  void Chosen(int row);
  void Filtered(const QString& text);
  void ChoiceMade(int choice);
  void Closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose();

  QLabel* title_;
  QComboBox* choices_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QTreeView* rows_;
  std::vector<int> columnCells_;
};

}  // namespace quillon
