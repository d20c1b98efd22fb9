// SPDX-License-Identifier: MIT
#include "app/ReportAccessible.h"

#include <QAccessibleWidget>
#include <algorithm>

#include "app/ReportView.h"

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

  // Lines, sentences and paragraphs are report lines; words are letters, digits and "_".
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    const ReportView* view = View();
    const ReportView::Position place = view->Selection().PositionOfOffset(Offset(offset));
    const QString line = view->LineTextAt(place.line);
    const int lineStart = Int(view->Selection().OffsetOf(ReportView::Position{place.line, 0}));
    auto first = static_cast<qsizetype>(std::min<std::size_t>(place.column, line.size()));
    qsizetype last = first;
    switch (boundary) {
      case QAccessible::CharBoundary:
        last = std::min(first + 1, line.size());
        break;
      case QAccessible::WordBoundary: {
        const auto word = [&](qsizetype i) {
          return line[i].isLetterOrNumber() || line[i] == u'_';
        };
        while (first > 0 && word(first - 1)) --first;
        while (last < line.size() && word(last)) ++last;
        break;
      }
      case QAccessible::NoBoundary:
        *startOffset = 0;
        *endOffset = characterCount();
        return text(0, *endOffset);
      default:
        first = 0;
        last = line.size();
        break;
    }
    *startOffset = lineStart + static_cast<int>(first);
    *endOffset = lineStart + static_cast<int>(last);
    return line.mid(first, last - first);
  }

  int characterCount() const override { return Int(View()->Selection().CharacterCount()); }

  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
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
  std::pair<int, int> Range() const {
    // The selection is the text between the caret and where the selection began.
    const ReportView* view = View();
    const int caret = Int(view->Selection().OffsetOf(view->Caret()));
    const int anchor = Int(view->Selection().OffsetOf(view->Anchor()));
    return std::minmax(caret, anchor);
  }
};

QAccessibleInterface* ReportAccessibleFactory(const QString& className, QObject* object) {
  if (className == QStringLiteral("quillon::ReportView") && object != nullptr &&
      object->isWidgetType())
    return new ReportAccessible(static_cast<ReportView*>(object));
  return nullptr;
}

}  // namespace

void InstallReportAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(ReportAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace quillon
