// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

class QAbstractItemModel;

namespace quillon {

class ReportList;
class ReportView;

// What the changes' and the findings' controls share: the list of their marks over the report,
// made when first asked for, whose chosen row goes to its line, into the history, and the steps
// from the caret's line to the next or previous mark.
class MarkListControl {
 public:
  // Hides the list, for another list to open.
  void HideList();
  // The viewport's area, in the view's coordinates, for the list to lie over.
  void Place(const QRect& area);

 protected:
  explicit MarkListControl(ReportView& view) : view_(view) {}
  ~MarkListControl() = default;
  MarkListControl(const MarkListControl&) = delete;
  MarkListControl& operator=(const MarkListControl&) = delete;

  // Makes the list named `name` of `rows`: Enter goes to the line `lineOf` tells for the row, if
  // any, and Escape closes it.
  void MakeList(const QString& name, QAbstractItemModel* rows, bool filtered,
                std::function<std::optional<std::size_t>(int row)> lineOf);
  // Shows the list with `title`, over the viewport.
  void ShowList(const QString& title);
  // Closes the list when it is shown.
  void CloseShownList();
  void CloseList();
  // The mark to step to from the caret's line, as `marks` tells with Next or, backwards,
  // Previous; without one, `none` as a note.
  template <class Marks>
  std::optional<std::size_t> StepFromCaret(const Marks& marks, bool backwards,
                                           const QString& none) {
    const std::size_t line = CaretLine();
    const std::optional<std::size_t> index = backwards ? marks.Previous(line) : marks.Next(line);
    if (!index) Note(none);
    return index;
  }

  ReportView& view_;
  // Made when first asked for.
  ReportList* list_ = nullptr;

 private:
  std::size_t CaretLine() const;
  void Note(const QString& text);
};

}  // namespace quillon
