// SPDX-License-Identifier: MIT
#include "app/view/ReportView.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "app/control/ByteControl.h"
#include "app/control/CaretKeys.h"
#include "app/control/ChangeControl.h"
#include "app/control/CommandKeys.h"
#include "app/control/FindFlow.h"
#include "app/control/FindingControl.h"
#include "app/control/JumpControl.h"
#include "app/control/MapControl.h"
#include "app/control/MouseSelection.h"
#include "app/control/ReportClipboard.h"
#include "app/view/ReportAccessible.h"

namespace quillon {

namespace {

// How long the line a jump lands on stays marked.
constexpr int kLandingMarkMilliseconds = 1200;
// How long a note by the caret shows.
constexpr int kNoteMilliseconds = 4000;

// The characters drawn for a line's text: one cell each. Control characters have no glyph and the
// soft hyphen is often drawn with no width, either of which would shift the columns behind them.
QString DisplayText(QString text) {
  // The parameter is a copy, so the caller's string keeps its real characters. The swap is one for
  // one: the result has the same length and its index n is still column n of the line.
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

// Each controller gets a reference to a view whose constructor body has not run yet: the cell size
// is still 1 by 1 and input_ is null. The controllers are declared after the selection, the timers
// and the mark sources, so those already exist here and are destroyed after the controllers.
ReportView::ReportView(QWidget* parent)
    : QAbstractScrollArea(parent),
      clipboard_(std::make_unique<ReportClipboard>(*this)),
      jumps_(std::make_unique<JumpControl>(*this)),
      mouse_(std::make_unique<MouseSelection>(*this)),
      commands_(std::make_unique<CommandKeys>(*this)),
      find_(std::make_unique<FindFlow>(*this)),
      keys_(std::make_unique<CaretKeys>(*this)),
      changes_(std::make_unique<ChangeControl>(*this)),
      findings_(std::make_unique<FindingControl>(*this)),
      bytes_(std::make_unique<ByteControl>(*this)),
      memoryMap_(std::make_unique<MapControl>(*this)) {
  // With both bars permanently shown, a new range does not change the viewport's size, from which
  // UpdateScrollBars computed that same range.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // The mouse is followed without a button held too, for the underline that Ctrl shows.
  viewport()->setMouseTracking(true);
  UpdateMetrics();
  InstallReportAccessible();

  // The chain, in the order each event is offered: Ctrl and Ctrl+click to the jumps first, then
  // the mouse's selecting, the commands' keys and menu, Escape for the bar, the caret's keys.
  jumps_->SetNext(mouse_.get());
  mouse_->SetNext(commands_.get());
  commands_->SetNext(find_.get());
  find_->SetNext(keys_.get());
  // Input enters at the jumps and ends at the caret keys. The changes, findings, bytes and map
  // controllers are not links of this chain; the view calls them directly.
  input_ = jumps_.get();

  landingMark_.setSingleShot(true);
  landingMark_.setInterval(kLandingMarkMilliseconds);
  // The repaint alone takes the mark away: a single-shot timer is no longer active when it fires,
  // so LandingLine gives none by the time the view paints.
  connect(&landingMark_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

// Defined here and not in the header because the unique_ptr members need the controllers' complete
// types to delete them, and the header just declares those types.
ReportView::~ReportView() = default;

// The selection must know the report before the rest runs, as LineCount is asked through it.
// ReportCleared sets the count of shown lines to zero, so LinesAppended then takes the whole
// report as new.
void ReportView::SetReport(const Report* report) {
  report_ = report;
  selection_.SetReport(report);
  ReportCleared();
  LinesAppended();
}

void ReportView::SetMap(const ReportMap* map, const LabelTable* labels) {
  jumps_->SetMap(map, labels);
  memoryMap_->SetMap(map, labels);
}

void ReportView::LinesAppended() {
  const std::size_t count = LineCount();
  const std::size_t first = shownLines_;
  for (std::size_t line = first; line < count; ++line)
    widestLine_ = std::max(widestLine_, report_->Line(line).size());
  shownLines_ = count;
  UpdateScrollBars();
  if (count > first) {
    NotifyTextChange(first, true);
    verticalScrollBar()->setValue(static_cast<int>(first));
    horizontalScrollBar()->setValue(0);
    // This goes to the selection directly and not through Select, whose EnsureVisible would scroll
    // again and move the line down by the rows the find bar covers.
    selection_.Select(Position{first, 0}, Position{first, 0});
    NotifyCaret();
    bytes_->CaretMoved();
  }
  find_->Appended(first);
  jumps_->Appended(first);
  viewport()->update();
}

// This has to run while the lines are still there, since both the clipboard and the removal event
// read their text. The count is tested because NotifyTextChange takes LineCount() - 1, which would
// wrap around in an empty report.
void ReportView::ReportClearing() {
  clipboard_->Keep();
  if (LineCount() > 0) NotifyTextChange(0, false);
}

void ReportView::ReportCleared() {
  shownLines_ = 0;
  widestLine_ = 0;
  selection_.Reset();
  mouse_->Cleared();
  jumps_->Cleared();
  changes_->Cleared();
  findings_->Cleared();
  bytes_->Cleared();
  memoryMap_->Cleared();
  // Stopping the timer is enough to drop the mark. landing_ keeps its old number, but LandingLine
  // ignores it while the timer is idle.
  landingMark_.stop();
  underline_.reset();
  if (note_ != nullptr) note_->hide();
  find_->Cleared();
  // Comes after the widest line is reset, as the horizontal range is computed from it.
  UpdateScrollBars();
  viewport()->update();
}

void ReportView::NotifyTextChange(std::size_t first, bool inserted) {
  // The lines from `first` to the end, with the line break before them, came or are going; only
  // a listening screen reader makes their text be read out of the report.
  if (!QAccessible::isActive()) return;
  const std::size_t last = LineCount() - 1;
  const Position end{last, selection_.LineLength(last)};
  const Position from =
      first == 0 ? Position{} : Position{first - 1, selection_.LineLength(first - 1)};
  // Qt's accessibility events count in int while the report's offsets have 64 bits; a place beyond
  // INT_MAX is told as INT_MAX rather than wrapping to a negative number.
  const auto offset = static_cast<int>(std::min<std::uint64_t>(selection_.OffsetOf(from), INT_MAX));
  const QString text = QString::fromUtf8(selection_.TextBetween(from, end));
  if (inserted) {
    QAccessibleTextInsertEvent event(this, offset, text);
    QAccessible::updateAccessibility(&event);
  } else {
    QAccessibleTextRemoveEvent event(this, offset, text);
    QAccessible::updateAccessibility(&event);
  }
}

QRect ReportView::CharacterRect(Position place) const {
  // The floor matters when the view is scrolled sideways and the cell lies left of the viewport:
  // -3.5 must become -4, where a plain cast would give -3. Lines above the top give negative
  // heights in the same way, for example -48 for three rows of 16 pixels.
  const QPoint topLeft(
      static_cast<int>(std::floor(kTextMargin - horizontalScrollBar()->value() +
                                  static_cast<qreal>(place.column) * charWidth_)),
      static_cast<int>((static_cast<long long>(place.line) - verticalScrollBar()->value()) *
                       lineHeight_));
  return QRect(viewport()->mapToGlobal(topLeft),
               QSize(static_cast<int>(std::ceil(charWidth_)), lineHeight_));
}

std::optional<ReportView::Position> ReportView::PositionAtScreen(QPoint point) const {
  const QPoint inside = viewport()->mapFromGlobal(point);
  // An empty report is ruled out here because PositionAt answers the start for it, which would
  // look like a real hit.
  if (!viewport()->rect().contains(inside) || LineCount() == 0) return std::nullopt;
  return PositionAt(inside);
}

int ReportView::VisibleRows() const {
  // A row cut off at the bottom does not count: 250 pixels at 16 a row make 15 rows. The minimum
  // of one keeps rows - 1 in EnsureVisible from going negative.
  return std::max(1, viewport()->height() / lineHeight_);
}

ReportView::Position ReportView::PositionAt(QPoint point) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  const int y = point.y();
  // Division that rounds down for points above the viewport too. With rows of 16 pixels, y = -1
  // and y = -16 both give row -1, and y = -17 gives -2; plain division would turn -1 to -15 into
  // row 0, so a drag just above the view would not reach the line before.
  const long long row = y >= 0 ? y / lineHeight_ : -1 - (-1 - y) / lineHeight_;
  const long long line = std::clamp<long long>(verticalScrollBar()->value() + row, 0,
                                               static_cast<long long>(count) - 1);
  const qreal x = point.x() - kTextMargin + horizontalScrollBar()->value();
  // Rounds to the nearest edge between cells, so a click on the right half of a character puts the
  // caret behind it. With cells of 8 pixels, x = 11 gives column 1 and x = 12 gives column 2. The
  // column may still lie past the line's end, which is left to Clamped.
  const std::size_t column = x > 0 ? static_cast<std::size_t>(x / charWidth_ + 0.5) : 0;
  return selection_.Clamped(Position{static_cast<std::size_t>(line), column});
}

void ReportView::SetCaret(Position place, bool extend) {
  selection_.MoveCaret(place, extend);
  CaretMoved();
}

void ReportView::Select(Position from, Position to) {
  selection_.Select(from, to);
  CaretMoved();
}

// The common end of each caret move: controllers that change Selection() themselves call it
// afterwards. A scroll made here hides a showing note, as ShowNote ties the note to both scroll
// bars, so a note about the move has to be shown after it.
void ReportView::CaretMoved() {
  EnsureVisible(selection_.Caret());
  NotifyCaret();
  bytes_->CaretMoved();
  viewport()->update();
}

void ReportView::EnsureVisible(Position place) {
  QScrollBar* vertical = verticalScrollBar();
  const int rows = VisibleRows();
  // At least one row is left uncovered. If the bar could count for all the rows, the two tests
  // below would pull against each other and the line could end up out of sight.
  const int covered = std::min(find_->CoveredRows(), rows - 1);
  const auto line = static_cast<long long>(place.line);
  if (line < vertical->value() + covered)
    vertical->setValue(static_cast<int>(std::max(0LL, line - covered)));
  if (line >= vertical->value() + rows) vertical->setValue(static_cast<int>(line - rows + 1));

  QScrollBar* horizontal = horizontalScrollBar();
  const int x = static_cast<int>(static_cast<qreal>(place.column) * charWidth_);
  const int width = viewport()->width();
  const int cell = static_cast<int>(std::ceil(charWidth_));
  // Sideways the caret gets four cells of slack, so that typing along a line does not scroll at
  // each step. With cells of 8 pixels, x = 800 and a width of 400, the value becomes 434 and the
  // caret stands 32 pixels from the right edge, as far as the bar's range allows.
  if (x < horizontal->value()) horizontal->setValue(std::max(0, x - 4 * cell));
  if (x + kTextMargin + cell > horizontal->value() + width)
    horizontal->setValue(x + kTextMargin + 4 * cell - width);
}

void ReportView::ShowLine(std::size_t line) {
  // A line reached by a jump comes to a third of the way down, with its surroundings in sight.
  const int rows = VisibleRows();
  // With 30 rows the line gets ten rows above it, or more if the find bar covers more than ten.
  // Near the report's start the top stops at 0, and near its end the scroll bar's range stops it,
  // so the line then lies further down.
  const long long top = static_cast<long long>(line) - std::max(rows / 3, find_->CoveredRows());
  verticalScrollBar()->setValue(static_cast<int>(std::max(0LL, top)));
  horizontalScrollBar()->setValue(0);
}

void ReportView::MarkLanding(std::size_t line) {
  landing_ = line;
  // Starting a running timer begins its time anew, so a second jump moves the mark and shows it
  // for the full time.
  landingMark_.start();
}

std::optional<std::size_t> ReportView::LandingLine() const {
  if (!landingMark_.isActive()) return std::nullopt;
  return landing_;
}

void ReportView::SetUnderline(std::optional<Underline> underline) {
  // Setting the same target again costs no repaint, which matters as the mouse is tracked without
  // a button held.
  if (underline == underline_) return;
  underline_ = underline;
  viewport()->update();
}

bool ReportView::AutoScrolling() const {
  return mouse_->AutoScrolling();
}

void ReportView::AddMarks(const LineMarkSource* source) {
  // The sources are asked in the order they were added, and there is no way to take one out again,
  // so a source destroyed before the view would leave a dangling pointer here.
  markSources_.push_back(source);
  viewport()->update();
}

void ReportView::MarksChanged() {
  viewport()->update();
}

void ReportView::MarksOf(std::size_t line, LineMarks& marks) const {
  // Emptied first so that a caller can use one LineMarks for line after line, as paintEvent does,
  // without one line's marks showing on the next.
  marks.Clear();
  for (const LineMarkSource* source : markSources_) source->AddMarks(line, marks);
}

void ReportView::NotifyCaret() const {
  if (!QAccessible::isActive()) return;
  // Qt's event classes take a non-const object; nothing in the view is changed through it.
  auto* self = const_cast<ReportView*>(this);
  const auto [begin, end] = selection_.Range();
  QAccessibleTextSelectionEvent selection(self, static_cast<int>(selection_.OffsetOf(begin)),
                                          static_cast<int>(selection_.OffsetOf(end)));
  QAccessible::updateAccessibility(&selection);
  // The caret is told separately because it may stand at either end of the selected range.
  QAccessibleTextCursorEvent caret(self, static_cast<int>(selection_.OffsetOf(Caret())));
  QAccessible::updateAccessibility(&caret);
}

void ReportView::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  // One character's width stands for them all because the font is fixed-pitch. It stays
  // fractional: taking 8 for 7.8 would put column 100 off by 20 pixels. The minimums of 1 here and
  // for the height protect the divisions by both.
  charWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
}

// The vertical bar counts lines and the horizontal one pixels. To be called again whenever the
// line count, the widest line, the cell size or the viewport's size changes. 1000 lines in 40 rows
// give a range of 0 to 960.
void ReportView::UpdateScrollBars() {
  const int rows = VisibleRows();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(0, std::max(0, static_cast<int>(LineCount()) - rows));
  vertical->setPageStep(rows);
  vertical->setSingleStep(1);

  const int width = viewport()->width();
  // The widest line is counted in bytes, so text beyond ASCII makes the range wider than needed
  // but not too narrow. 120 bytes at 7.8 pixels and both margins make 940 pixels, and a viewport
  // of 600 then scrolls from 0 to 340.
  const int content =
      static_cast<int>(std::ceil(static_cast<qreal>(widestLine_) * charWidth_)) + 2 * kTextMargin;
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, std::max(0, content - width));
  horizontal->setPageStep(width);
  horizontal->setSingleStep(static_cast<int>(std::ceil(charWidth_)));
}

// Paints the rows that the event's area touches, each from back to front: landing mark, tints,
// matches, text, notes behind the line, change bar, underline, selection, caret. The order
// matters, as a later fill covers what lies under it.
void ReportView::paintEvent(QPaintEvent* event) {
  const std::size_t count = LineCount();
  if (count == 0) return;
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const int offset = horizontalScrollBar()->value();
  const qreal left = kTextMargin - offset;
  // Only the characters in sight are drawn.
  const std::size_t firstColumn =
      offset > kTextMargin ? static_cast<std::size_t>((offset - kTextMargin) / charWidth_) : 0;
  // Two cells more than fit, for those cut off at the left and right edges.
  const std::size_t columns = static_cast<std::size_t>(viewport()->width() / charWidth_) + 2;
  const auto [begin, end] = selection_.Range();
  const bool selection = HasSelection();
  const bool showMatches = find_->MatchesShown();
  const ReportSearch& search = find_->Search();
  const std::vector<Match>& matches = search.Matches();
  const auto matchLength = static_cast<std::size_t>(search.Text().size());
  const QColor matchColour(255, 230, 120);
  const QColor tintColour(170, 215, 255);
  const QColor changeColour(215, 110, 0);
  const QColor findingColour(200, 40, 40);

  const QRect area = event->rect();
  const std::size_t top = static_cast<std::size_t>(verticalScrollBar()->value());
  const std::optional<std::size_t> landing = LandingLine();
  QColor landingColour = colours.color(QPalette::Highlight);
  landingColour.setAlpha(56);
  const QColor quiet = colours.color(QPalette::PlaceholderText);
  // This needs the matches sorted by line. The search finds the first one at or below the top
  // line, and from there the iterator moves forward through the rows without starting over.
  auto match = showMatches ? std::lower_bound(matches.begin(), matches.end(),
                                              Match{static_cast<std::uint32_t>(top), 0})
                           : matches.end();
  LineMarks marks;
  for (int row = area.top() / lineHeight_; row <= area.bottom() / lineHeight_; ++row) {
    const std::size_t line = top + static_cast<std::size_t>(row);
    if (line >= count) break;
    const std::string_view bytes = report_->Line(line);
    const QString lineText = LineText(bytes);
    const auto length = static_cast<std::size_t>(lineText.size());
    const qreal y = static_cast<qreal>(row) * lineHeight_;
    // A line that ends left of the visible part has no text to draw, but its marks, selection and
    // caret are still painted below.
    const QString text = firstColumn < length
                             ? DisplayText(lineText.mid(static_cast<qsizetype>(firstColumn),
                                                        static_cast<qsizetype>(columns)))
                             : QString();
    const QPointF origin(left + static_cast<qreal>(firstColumn) * charWidth_, y + ascent_);
    // `to` must not be less than `from`: the difference is unsigned and would wrap to a huge
    // width. That is why the tints below raise their end to at least their start.
    const auto cells = [&](std::size_t from, std::size_t to) {
      return QRectF(left + static_cast<qreal>(from) * charWidth_, y,
                    static_cast<qreal>(to - from) * charWidth_, lineHeight_);
    };
    MarksOf(line, marks);

    // The line a jump landed on is marked across the view for a moment.
    if (landing == line)
      painter.fillRect(QRectF(0, y, viewport()->width(), lineHeight_), landingColour);
    // A line's bytes are tinted behind their text, and every match in sight is marked.
    for (const LineMarks::Cells& tinted : marks.tinted)
      painter.fillRect(cells(tinted.first, std::max(tinted.first, tinted.last)), tintColour);
    if (showMatches) {
      while (match != matches.end() && match->line < line) ++match;
      for (; match != matches.end() && match->line == line; ++match)
        painter.fillRect(cells(match->column, match->column + matchLength), matchColour);
    }
    painter.setPen(marks.dimmed ? quiet : colours.color(QPalette::Text));
    painter.drawText(origin, text);
    // How many listing lines name this line's address, a quiet mark behind its end, and what a
    // check found after it.
    qreal markX = left + static_cast<qreal>(length + 2) * charWidth_;
    // The marks start two cells behind the text. For a line of 20 characters the count "← 12?"
    // stands at cell 22, and a finding follows at cell 28; without references the finding takes
    // cell 22 itself.
    if (marks.references > 0) {
      const QString count = QStringLiteral("\u2190 %1%2")
                                .arg(marks.references)
                                .arg(marks.referencesMaybe ? QStringLiteral("?") : QString());
      painter.setPen(quiet);
      painter.drawText(QPointF(markX, y + ascent_), count);
      markX += static_cast<qreal>(count.size() + 1) * charWidth_;
    }
    if (!marks.finding.empty()) {
      painter.setPen(findingColour);
      painter.drawText(QPointF(markX, y + ascent_), QString::fromStdString(marks.finding));
    }
    painter.setPen(colours.color(QPalette::Text));
    // A changed line has a bar at the view's left edge; where lines were removed, the next line
    // has it on its top edge.
    if (marks.change == LineMarks::Change::Changed) {
      painter.fillRect(QRectF(0, y, kTextMargin, lineHeight_), changeColour);
    } else if (marks.change == LineMarks::Change::RemovedBefore) {
      painter.fillRect(QRectF(0, y, 3 * charWidth_, 2), changeColour);
    }
    // With Ctrl held, the target that a click would follow is underlined.
    if (underline_ && underline_->line == line) {
      const QRectF under = cells(underline_->first, underline_->last);
      painter.fillRect(QRectF(under.left(), y + ascent_ + 1, under.width(), 1),
                       colours.color(QPalette::Link));
    }

    if (selection && line >= begin.line && line <= end.line) {
      // A selection that runs on to the next line covers one cell after the line's end.
      const std::size_t from = line == begin.line ? std::min(begin.column, length) : 0;
      const std::size_t to = line == end.line ? std::min(end.column, length) : length + 1;
      if (to > from) {
        const QRectF marked = cells(from, to);
        painter.fillRect(marked, colours.brush(QPalette::Highlight));
        // The text is drawn a second time in the highlight's colour, from the same origin so that
        // the glyphs fall on the same pixels, and clipped to the selected cells. Without the
        // restore, the clip would also cut off the caret and the rows that follow.
        painter.save();
        painter.setClipRect(marked);
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(origin, text);
        painter.restore();
      }
    }
    // Painted last so that the selection does not cover it. It depends on the focus, which is why
    // both focus events repaint the viewport.
    if (line == selection_.Caret().line && hasFocus()) {
      const qreal x =
          left + static_cast<qreal>(std::min(selection_.Caret().column, length)) * charWidth_;
      painter.fillRect(QRectF(x, y, 1.5, lineHeight_), colours.color(QPalette::Text));
    }
  }
}

void ReportView::AddToFoot(QWidget* widget) {
  if (foot_ == nullptr) {
    foot_ = new QWidget(this);
    foot_->setObjectName(QStringLiteral("ReportFoot"));
    auto* layout = new QVBoxLayout(foot_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    foot_->installEventFilter(this);
    foot_->hide();
  }
  foot_->layout()->addWidget(widget);
  // The filter is how UpdateFoot learns that the widget is shown or hidden later on; whoever owns
  // the notice just shows or hides it.
  widget->installEventFilter(this);
  UpdateFoot();
}

bool ReportView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // ShowToParent and HideToParent report a widget's own state even while the view itself is not on
  // the screen. LayoutRequest covers a notice whose wanted size changes. The events are watched,
  // not consumed.
  if (foot_ != nullptr && (watched == foot_ || watched->parent() == foot_) &&
      (type == QEvent::ShowToParent || type == QEvent::HideToParent ||
       type == QEvent::LayoutRequest))
    UpdateFoot();
  return QAbstractScrollArea::eventFilter(watched, event);
}

void ReportView::UpdateFoot() {
  const QList<QWidget*> shown = foot_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // isHidden and not isVisible: the strip itself is hidden while it has no height, so none of its
  // children would count as visible and it could never open.
  const bool any =
      std::any_of(shown.begin(), shown.end(), [](QWidget* w) { return !w->isHidden(); });
  const int height = any ? foot_->layout()->sizeHint().height() : 0;
  if (height != footHeight_) {
    // The caret in sight stays in sight as the lines make room.
    const auto top = static_cast<long long>(verticalScrollBar()->value());
    const auto line = static_cast<long long>(Caret().line);
    // Taken before the margins change, because the viewport has fewer rows afterwards. If a strip
    // of 32 pixels takes two rows of 16 from 40, a caret on the last row is scrolled up by two.
    const bool caretShown = line >= top && line < top + VisibleRows();
    // Stored before the margins are set, since the resize that they cause can run resizeEvent at
    // once, and its PlaceFoot reads this height.
    footHeight_ = height;
    setViewportMargins(0, 0, 0, height);
    UpdateScrollBars();
    if (caretShown) EnsureVisible(Caret());
  }
  PlaceFoot();
}

void ReportView::PlaceFoot() {
  if (foot_ == nullptr) return;
  const QRect area = viewport()->geometry();
  // The + 1 is there because QRect's bottom is the last pixel row inside the area, not the one
  // after it.
  foot_->setGeometry(area.left(), area.bottom() + 1, area.width(), footHeight_);
  foot_->setVisible(footHeight_ > 0);
}

void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  PlaceFoot();
  // The controllers get the viewport's rectangle in the view's coordinates, after the base class
  // has handled the resize.
  find_->Place(viewport()->geometry());
  jumps_->Place(viewport()->geometry());
  changes_->Place(viewport()->geometry());
  findings_->Place(viewport()->geometry());
  memoryMap_->Place(viewport()->geometry());
}

void ReportView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The cell size comes first, as the scroll ranges are computed from it.
    UpdateMetrics();
    UpdateScrollBars();
    viewport()->update();
  }
}

void ReportView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void ReportView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// Every input goes down the chain of controllers; keys that none takes scroll as Qt's scroll area
// scrolls.

void ReportView::ShowNote(const QString& text) {
  if (note_ == nullptr) {
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("ReportNote"));
    note_->setFrameShape(QFrame::StyledPanel);
    note_->setAutoFillBackground(true);
    note_->setBackgroundRole(QPalette::ToolTipBase);
    note_->setForegroundRole(QPalette::ToolTipText);
    note_->setMargin(3);
    // Done before the note is first shown, as an alert is spoken when it shows.
    MarkAsAlert(note_);
    noteTimer_.setSingleShot(true);
    noteTimer_.setInterval(kNoteMilliseconds);
    connect(&noteTimer_, &QTimer::timeout, note_, &QWidget::hide);
    // The note is placed by the caret's cell once and does not follow it, so scrolling either way
    // takes it down. Connected just once, with the label's making.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, note_, &QWidget::hide);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, note_, &QWidget::hide);
  }
  // Hiding it first makes the show below a real one even if a note is already up, so the new text
  // is spoken too. The text, the name and the size must be set before that show, and the size
  // before the placing.
  note_->hide();
  note_->setText(text);
  note_->setAccessibleName(text);
  note_->adjustSize();
  // Under the caret's cell, or over it at the foot of the view; inside the view.
  const QRect area = viewport()->geometry();
  // CharacterRect answers in screen coordinates; the note is a child of the view, so the corner is
  // mapped back into the view's own.
  const QRect cell(mapFromGlobal(CharacterRect(Caret()).topLeft()), CharacterRect(Caret()).size());
  QPoint at(cell.left(), cell.bottom() + 2);
  if (at.y() + note_->height() > area.bottom()) at.setY(cell.top() - 2 - note_->height());
  // The inner max keeps the upper bound from falling below the lower one when the note is larger
  // than the view, as std::clamp requires; such a note starts at the left or top edge.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - note_->width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - note_->height())));
  note_->move(at);
  note_->show();
  note_->raise();
  noteTimer_.start();
}

void ReportView::ShowStatus(const QString& text) {
  if (status_ == nullptr) {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ReportStatus"));
    status_->setForegroundRole(QPalette::PlaceholderText);
    status_->setIndent(kTextMargin);
    // Plain text, so that a "<" in the status is shown and not read as markup.
    status_->setTextFormat(Qt::PlainText);
    AddToFoot(status_);
  }
  status_->setText(text);
  status_->setAccessibleName(text);
}

QString ReportView::StatusShown() const {
  return status_ != nullptr ? status_->text() : QString();
}

QString ReportView::NoteShown() const {
  return note_ != nullptr && note_->isVisible() ? note_->text() : QString();
}

QVariant ReportView::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query != Qt::ImCursorRectangle) return QAbstractScrollArea::inputMethodQuery(query);
  // The caret's cell, in the view's coordinates, kept within the lines in sight.
  const QRect area = viewport()->geometry();
  QRect cell(mapFromGlobal(CharacterRect(Caret()).topLeft()), CharacterRect(Caret()).size());
  // A caret scrolled out of sight is reported at the nearest edge, so a menu placed by it opens
  // within the view. The max keeps the bounds in order when the viewport is lower than a row.
  cell.moveTo(
      std::clamp(cell.left(), area.left(), area.right()),
      std::clamp(cell.top(), area.top(), std::max(area.top(), area.bottom() - cell.height())));
  return cell;
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  // Hidden before the key is handled, so that a note which the key itself brings up stays.
  if (note_ != nullptr) note_->hide();
  if (input_->KeyPress(event)) return;
  // Reached when no controller took the key. Escape with a modifier is not announced and goes on
  // to the scroll area.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit Escaped();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void ReportView::keyReleaseEvent(QKeyEvent* event) {
  if (!input_->KeyRelease(event)) QAbstractScrollArea::keyReleaseEvent(event);
}

// Qt's scroll area hands the viewport's mouse events to these handlers, so their positions are in
// the viewport's coordinates, as PositionAt takes them. Unlike keys, mouse events that no
// controller takes are not passed to the base class.
void ReportView::mousePressEvent(QMouseEvent* event) {
  if (note_ != nullptr) note_->hide();
  input_->MousePress(event);
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  input_->MouseDoubleClick(event);
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  input_->MouseMove(event);
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  input_->MouseRelease(event);
}

void ReportView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  input_->Leave();
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
  input_->ContextMenu(event);
}

}  // namespace quillon
