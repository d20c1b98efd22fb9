// SPDX-License-Identifier: MIT
#include "app/view/ReportAccessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/model/ReportSelection.h"
#include "app/view/ReportView.h"

namespace quillon {

namespace {

// The report as one text: lines separated by "\n", offsets in UTF-16 units. Only the lines asked
// for are decoded, so a screen reader reading the caret's line costs one line.
class ReportAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReportAccessible(ReportView* view)
      : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (index != 0 || !View()->HasSelection()) return;
    const auto [from, to] = Range();
    *startOffset = from;
    *endOffset = to;
  }
  int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int) override { View()->SetCaret(View()->Caret(), false); }
  void setSelection(int, int startOffset, int endOffset) override {
    View()->SetCaret(View()->Selection().PositionOfOffset(Offset(startOffset)), false);
    View()->SetCaret(View()->Selection().PositionOfOffset(Offset(endOffset)), true);
  }

  int cursorPosition() const override { return Int(View()->Selection().OffsetOf(View()->Caret())); }
  void setCursorPosition(int position) override {
    View()->SetCaret(View()->Selection().PositionOfOffset(Offset(position)), false);
  }

  QString text(int startOffset, int endOffset) const override {
    const ReportView* view = View();
    return QString::fromUtf8(
        view->TextBetween(view->Selection().PositionOfOffset(Offset(startOffset)),
                          view->Selection().PositionOfOffset(Offset(endOffset))));
  }

  // The text is read a unit at a time: a character, a word, or a line (sentences and paragraphs
  // are lines too). Only the lines around the offset are decoded.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    if (boundary == QAccessible::NoBoundary) {
      *startOffset = 0;
      *endOffset = characterCount();
      return text(0, *endOffset);
    }
    return Unit(UnitAt(Offset(offset), boundary), startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    if (boundary == QAccessible::NoBoundary) return Unit({0, 0}, startOffset, endOffset);
    const std::uint64_t start = UnitAt(Offset(offset), boundary).first;
    if (start == 0) return Unit({0, 0}, startOffset, endOffset);
    return Unit(UnitAt(start - 1, boundary), startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    const std::uint64_t count = View()->Selection().CharacterCount();
    if (boundary == QAccessible::NoBoundary) return Unit({count, count}, startOffset, endOffset);
    const auto [start, end] = UnitAt(Offset(offset), boundary);
    std::pair<std::uint64_t, std::uint64_t> next = UnitAt(end, boundary);
    // A line's break belongs to the line: the next line starts after it.
    if (next.first < end) next = UnitAt(end + 1, boundary);
    if (next.first <= start) next = {count, count};
    return Unit(next, startOffset, endOffset);
  }

  int characterCount() const override { return Int(View()->Selection().CharacterCount()); }

  // A magnifier follows the caret by these.
  QRect characterRect(int offset) const override {
    const ReportView* view = View();
    return view->CharacterRect(view->Selection().PositionOfOffset(Offset(offset)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const std::optional<ReportView::Position> place = View()->PositionAtScreen(point);
    return place ? Int(View()->Selection().OffsetOf(*place)) : -1;
  }
  void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  ReportView* View() const { return static_cast<ReportView*>(widget()); }
  static std::uint64_t Offset(int offset) {
    return static_cast<std::uint64_t>(std::max(0, offset));
  }
  static int Int(std::uint64_t offset) {
    return static_cast<int>(std::min<std::uint64_t>(offset, 0x7FFFFFFF));
  }
  // The unit of `boundary` that holds `offset`, as offsets [first, last): a character (a line's
  // break is one), a run of word characters (letters, digits and "_") or of others, or a line
  // without its break. Past the end, the empty run at the end.
  std::pair<std::uint64_t, std::uint64_t> UnitAt(std::uint64_t offset,
                                                 QAccessible::TextBoundaryType boundary) const {
    const ReportSelection& selection = View()->Selection();
    const std::uint64_t count = selection.CharacterCount();
    if (offset >= count) return {count, count};
    const ReportView::Position place = selection.PositionOfOffset(offset);
    const std::uint64_t lineStart = selection.OffsetOf(ReportView::Position{place.line, 0});
    const QString line = View()->LineTextAt(place.line);
    const auto length = static_cast<std::uint64_t>(line.size());
    if (boundary == QAccessible::CharBoundary) return {offset, offset + 1};
    if (boundary != QAccessible::WordBoundary) return {lineStart, lineStart + length};
    if (place.column >= length) return {offset, offset + 1};
    const auto word = [&](std::uint64_t i) {
      return IsWordCharacter(line[static_cast<qsizetype>(i)]);
    };
    const bool inWord = word(place.column);
    std::uint64_t first = place.column;
    std::uint64_t last = place.column + 1;
    while (first > 0 && word(first - 1) == inWord) --first;
    while (last < length && word(last) == inWord) ++last;
    return {lineStart + first, lineStart + last};
  }
  QString Unit(std::pair<std::uint64_t, std::uint64_t> unit, int* startOffset,
               int* endOffset) const {
    *startOffset = Int(unit.first);
    *endOffset = Int(unit.second);
    return text(*startOffset, *endOffset);
  }
  std::pair<int, int> Range() const {
    // The selection is the text between the caret and where the selection began.
    const ReportView* view = View();
    const int caret = Int(view->Selection().OffsetOf(view->Caret()));
    const int anchor = Int(view->Selection().OffsetOf(view->Anchor()));
    return std::minmax(caret, anchor);
  }
};

// The property that marks a widget as an alert.
constexpr char kAlert[] = "quillonAlert";

QAccessibleInterface* ReportAccessibleFactory(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (className == QStringLiteral("quillon::ReportView"))
    return new ReportAccessible(static_cast<ReportView*>(object));
  if (object->property(kAlert).toBool())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
  return nullptr;
}

}  // namespace

void MarkAsAlert(QWidget* widget) {
  InstallReportAccessible();
  widget->setProperty(kAlert, true);
}

void InstallReportAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(ReportAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace quillon
