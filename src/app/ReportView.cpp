// SPDX-License-Identifier: MIT
#include "app/ReportView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace quillon {

namespace {

QString Latin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The characters drawn for `bytes`: one cell each. Control characters have no glyph and the soft
// hyphen is often drawn with no width, either of which would shift the columns behind them.
QString DisplayText(std::string_view bytes) {
  QString text = Latin1(bytes);
  for (QChar& c : text) {
    const char16_t code = c.unicode();
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      c = u' ';
    } else if (code == 0xAD) {
      c = u'-';
    }
  }
  return text;
}

}  // namespace

ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  UpdateMetrics();
}

void ReportView::SetReport(const Report* report) {
  report_ = report;
  ReportCleared();
  LinesAppended();
}

void ReportView::LinesAppended() {
  const std::size_t count = LineCount();
  const std::size_t first = shownLines_;
  for (std::size_t line = first; line < count; ++line)
    widestLine_ = std::max(widestLine_, LineLength(line));
  shownLines_ = count;
  UpdateScrollBars();
  if (count > first) verticalScrollBar()->setValue(static_cast<int>(first));
  viewport()->update();
}

void ReportView::ReportCleared() {
  shownLines_ = 0;
  widestLine_ = 0;
  anchor_ = cursor_ = Position{};
  selecting_ = false;
  UpdateScrollBars();
  viewport()->update();
}

void ReportView::SelectAll() {
  const std::size_t count = LineCount();
  if (count == 0) return;
  anchor_ = Position{};
  cursor_ = Position{count - 1, LineLength(count - 1)};
  viewport()->update();
}

QString ReportView::SelectedText() const {
  QString text;
  if (!HasSelection()) return text;
  const auto [begin, end] = std::minmax(anchor_, cursor_);
  for (std::size_t line = begin.line; line <= end.line && line < LineCount(); ++line) {
    const std::string_view bytes = report_->Line(line);
    const std::size_t from = line == begin.line ? std::min(begin.column, bytes.size()) : 0;
    const std::size_t to = line == end.line ? std::min(end.column, bytes.size()) : bytes.size();
    if (line > begin.line) text += u'\n';
    text += Latin1(bytes.substr(from, to - from));
  }
  return text;
}

void ReportView::CopySelection() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

int ReportView::VisibleRows() const {
  return std::max(1, viewport()->height() / lineHeight_);
}

ReportView::Position ReportView::PositionAt(QPoint point) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  const int y = point.y();
  const long long row = y >= 0 ? y / lineHeight_ : -1 - (-1 - y) / lineHeight_;
  const long long line = std::clamp<long long>(verticalScrollBar()->value() + row, 0,
                                               static_cast<long long>(count) - 1);
  const qreal x = point.x() - kTextMargin + horizontalScrollBar()->value();
  const std::size_t column = x > 0 ? static_cast<std::size_t>(x / charWidth_ + 0.5) : 0;
  return Position{static_cast<std::size_t>(line), column};
}

void ReportView::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  charWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
}

void ReportView::UpdateScrollBars() {
  const int rows = VisibleRows();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(0, std::max(0, static_cast<int>(LineCount()) - rows));
  vertical->setPageStep(rows);
  vertical->setSingleStep(1);

  const int width = viewport()->width();
  const int content =
      static_cast<int>(std::ceil(static_cast<qreal>(widestLine_) * charWidth_)) + 2 * kTextMargin;
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, std::max(0, content - width));
  horizontal->setPageStep(width);
  horizontal->setSingleStep(static_cast<int>(std::ceil(charWidth_)));
}

void ReportView::paintEvent(QPaintEvent* event) {
  const std::size_t count = LineCount();
  if (count == 0) return;
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const int offset = horizontalScrollBar()->value();
  const qreal left = kTextMargin - offset;
  // Only the characters in sight are decoded and drawn.
  const std::size_t firstColumn =
      offset > kTextMargin ? static_cast<std::size_t>((offset - kTextMargin) / charWidth_) : 0;
  const std::size_t columns = static_cast<std::size_t>(viewport()->width() / charWidth_) + 2;
  const auto [begin, end] = std::minmax(anchor_, cursor_);
  const bool selection = HasSelection();

  const QRect area = event->rect();
  const std::size_t top = static_cast<std::size_t>(verticalScrollBar()->value());
  for (int row = area.top() / lineHeight_; row <= area.bottom() / lineHeight_; ++row) {
    const std::size_t line = top + static_cast<std::size_t>(row);
    if (line >= count) break;
    const std::string_view bytes = report_->Line(line);
    const qreal y = static_cast<qreal>(row) * lineHeight_;
    const QString text =
        firstColumn < bytes.size() ? DisplayText(bytes.substr(firstColumn, columns)) : QString();
    const QPointF origin(left + static_cast<qreal>(firstColumn) * charWidth_, y + ascent_);
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(origin, text);

    if (!selection || line < begin.line || line > end.line) continue;
    // A selection that runs on to the next line covers one cell after the line's end.
    const std::size_t from = line == begin.line ? std::min(begin.column, bytes.size()) : 0;
    const std::size_t to = line == end.line ? std::min(end.column, bytes.size()) : bytes.size() + 1;
    if (to <= from) continue;
    const QRectF marked(left + static_cast<qreal>(from) * charWidth_, y,
                        static_cast<qreal>(to - from) * charWidth_, lineHeight_);
    painter.fillRect(marked, colours.brush(QPalette::Highlight));
    painter.save();
    painter.setClipRect(marked);
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(origin, text);
    painter.restore();
  }
}

void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void ReportView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateMetrics();
    UpdateScrollBars();
    viewport()->update();
  }
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->key()) {
    case Qt::Key_Up:
      vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Left:
      horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Right:
      horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_Home:
      if (control) vertical->triggerAction(QAbstractSlider::SliderToMinimum);
      horizontal->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      if (control) {
        vertical->triggerAction(QAbstractSlider::SliderToMaximum);
      } else {
        horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
      }
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  cursor_ = PositionAt(event->position().toPoint());
  if (!event->modifiers().testFlag(Qt::ShiftModifier)) anchor_ = cursor_;
  selecting_ = true;
  viewport()->update();
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  // Dragging past an edge scrolls that way, so a selection can run beyond the lines in sight.
  if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.y() >= viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (point.x() < 0) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.x() >= viewport()->width())
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  cursor_ = PositionAt(point);
  viewport()->update();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  QClipboard* clipboard = QApplication::clipboard();
  if (HasSelection() && clipboard->supportsSelection())
    clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), QKeySequence::Copy, this, &ReportView::CopySelection);
  copy->setEnabled(HasSelection());
  menu.addAction(tr("Select &All"), QKeySequence::SelectAll, this, &ReportView::SelectAll);
  menu.exec(event->globalPos());
}

}  // namespace quillon
