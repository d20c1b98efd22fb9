// SPDX-License-Identifier: MIT
#include "app/ReportView.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/ListingIndex.h"
#include "app/ReportAccessible.h"

namespace quillon {

namespace {

// How many places Back can return to.
constexpr std::size_t kHistoryLength = 32;

// The characters drawn for a line's text: one cell each. Control characters have no glyph and the
// soft hyphen is often drawn with no width, either of which would shift the columns behind them.
QString DisplayText(QString text) {
  // Swaps one UTF-16 unit for one other and never adds or removes any, so the text keeps its
  // length and column n is still drawn in cell n.
  for (QChar& c : text) {
    const char16_t code = c.unicode();
    // A tab falls in the first range, so it becomes a single space and is not widened to a tab
    // stop.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      c = u' ';
    } else if (code == 0xAD) {
      c = u'-';
    }
  }
  return text;
}

// Decides where WordAt stops. Digits count, so "1A2FH" is one word, while ":" and "," end one,
// which FollowAt relies on when it compares a word with an address or label.
bool IsWordCharacter(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

// The selection a mouse makes, for the X11 primary selection: its text is made only when another
// program asks for it.
class LazySelection : public QMimeData {
 public:
  // Holds two positions, not the text between them, so a request reads the report as it stands at
  // that moment.
  LazySelection(const ReportView* view, ReportView::Position from, ReportView::Position to)
      : view_(view), from_(from), to_(to) {}

  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override {
    return type == QStringLiteral("text/plain");
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    // The clipboard owns this object and may keep it after the view is gone. The QPointer turns
    // null then, and the request gets an empty answer instead of reading a dead view.
    if (type != QStringLiteral("text/plain") || view_.isNull()) return {};
    return QString::fromUtf8(view_->TextBetween(from_, to_));
  }

 private:
  QPointer<const ReportView> view_;
  ReportView::Position from_;
  ReportView::Position to_;
};

// A copy for the clipboard: the copied text held once, as UTF-8. It offers "text/plain", which
// the X11 clipboard hands out as UTF8_STRING, STRING and TEXT, and a wide copy is made only for a
// moment when a program asks for the text.
class CopiedText : public QMimeData {
 public:
  explicit CopiedText(QByteArray utf8) : utf8_(std::move(utf8)) {}

  // Both names stand for the same bytes; retrieveData picks the form by the wanted type, not by
  // the name.
  QStringList formats() const override {
    return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType wanted) const override {
    if (!hasFormat(type)) return {};
    // A caller that wants a QString gets one decoded here. The others get the byte array itself,
    // which shares its data with utf8_ and is not copied.
    if (wanted.id() == QMetaType::QString) return QString::fromUtf8(utf8_);
    return utf8_;
  }

 private:
  QByteArray utf8_;
};

}  // namespace

// The metrics are set here because row and column arithmetic divides by lineHeight_ and
// charWidth_. With both scroll bars always on, the viewport does not change size when the content
// outgrows it.
ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  UpdateMetrics();
  InstallReportAccessible();

  // 40 milliseconds make 25 scroll steps a second while the mouse is held past an edge.
  autoScroll_.setInterval(40);
  connect(&autoScroll_, &QTimer::timeout, this, &ReportView::AutoScrollStep);
}

// Clearing first puts shownLines_ back to zero, so LinesAppended then treats each line of the new
// report as new and measures it.
void ReportView::SetReport(const Report* report) {
  report_ = report;
  ReportCleared();
  LinesAppended();
}

// Only the pointers are kept, so both objects must live as long as the view uses them. Without a
// listing, address jumps and FollowAt fail but going to a line number still works; without labels,
// only hexadecimal addresses are recognised.
void ReportView::SetListing(const ListingIndex* listing, const LabelTable* labels) {
  listing_ = listing;
  labels_ = labels;
}

// To be called after the report has grown. Only the lines from shownLines_ on are measured and
// searched, so the cost follows what was added, not the whole report.
void ReportView::LinesAppended() {
  const std::size_t count = LineCount();
  const std::size_t first = shownLines_;
  for (std::size_t line = first; line < count; ++line)
    widestLine_ = std::max(widestLine_, report_->Line(line).size());
  // Must come after first was taken from the old value, which marks where the new lines begin.
  shownLines_ = count;
  if (FindShown() && !matchesStale_) {
    // The open find bar's matches grow by those in the new lines alone.
    const std::vector<Match> more = FindAll(*report_, findText_, findCase_, first);
    // The new matches all lie on later lines, so appending keeps matches_ in order, as the binary
    // searches over it need.
    matches_.insert(matches_.end(), more.begin(), more.end());
  } else {
    // With no find bar open the search is put off: RefreshMatches does it in full when the matches
    // are next wanted.
    matchesStale_ = true;
  }
  UpdateScrollBars();
  if (count > first) {
    verticalScrollBar()->setValue(static_cast<int>(first));
    horizontalScrollBar()->setValue(0);
    // The caret goes to the start of the new output and any selection is dropped.
    anchor_ = cursor_ = Position{first, 0};
    goalColumn_ = 0;
    NotifyCaret();
  }
  // Comes after the caret has moved, because the count's wording depends on what is selected.
  if (FindShown()) ShowCount();
  viewport()->update();
}

// Resets all that was derived from the old lines: sizes, positions, matches and offsets. Positions
// in history_ would otherwise lead to unrelated lines of the next report.
void ReportView::ReportCleared() {
  shownLines_ = 0;
  widestLine_ = 0;
  anchor_ = cursor_ = Position{};
  goalColumn_ = 0;
  selecting_ = false;
  autoScroll_.stop();
  history_.clear();
  // An empty report has no matches; the open find bar says so at once.
  matches_.clear();
  // With the find bar open, the empty list is correct and counts as fresh, so LinesAppended can
  // extend it. Otherwise it is stale and gets rebuilt on demand.
  matchesStale_ = !FindShown();
  // These offsets hold only while lines are added at the end, so a cleared report must start them
  // afresh.
  lineStarts_.clear();
  UpdateScrollBars();
  if (FindShown()) ShowCount();
  viewport()->update();
}

// The caret lands at the end of the report, so the view scrolls there.
void ReportView::SelectAll() {
  const std::size_t count = LineCount();
  if (count == 0) return;
  Select(Position{}, Position{count - 1, LineLength(count - 1)});
}

QString ReportView::SelectedText() const {
  return QString::fromUtf8(TextBetween(anchor_, cursor_));
}

QByteArray ReportView::TextBetween(Position from, Position to) const {
  QByteArray text;
  if (from == to || LineCount() == 0) return text;
  const auto [begin, end] = std::minmax(from, to);
  // The places may be older than the report's present contents, as LazySelection keeps them, so
  // the last line is limited to what exists.
  const std::size_t last = std::min(end.line, LineCount() - 1);
  std::size_t size = 0;
  // One extra byte a line leaves room for the newline. The sum only sizes the reservation; the
  // text can still outgrow it.
  for (std::size_t line = begin.line; line <= last; ++line) size += report_->Line(line).size() + 1;
  text.reserve(static_cast<qsizetype>(size));
  for (std::size_t line = begin.line; line <= last; ++line) {
    if (line > begin.line) text += '\n';
    const std::string_view bytes = report_->Line(line);
    // The end column is compared with a byte count. For a line with more bytes than characters the
    // test can fail even when the line is fully selected; it then takes the slower path below.
    const bool whole =
        (line > begin.line || begin.column == 0) && (line < end.line || end.column >= bytes.size());
    if (whole) {
      // Whole lines go straight from the report's bytes, with no wide copy on the way.
      AppendLineUtf8(text, bytes);
      continue;
    }
    const QString lineText = LineText(bytes);
    const auto length = static_cast<std::size_t>(lineText.size());
    // Columns count characters of the converted text, so cutting is done there and not in the raw
    // bytes. Both ends are limited to the line's length, and a start past the end yields nothing.
    const std::size_t first = line == begin.line ? std::min(begin.column, length) : 0;
    const std::size_t stop = line == end.line ? std::min(end.column, length) : length;
    if (stop > first)
      text += lineText.mid(static_cast<qsizetype>(first), static_cast<qsizetype>(stop - first))
                  .toUtf8();
  }
  return text;
}

// With nothing selected the clipboard keeps what it had.
void ReportView::CopySelection() const {
  if (!HasSelection()) return;
  // The clipboard lets go of an earlier copy first, so that two large copies are never held at
  // once.
  QApplication::clipboard()->clear();
  // The clipboard takes ownership of the object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(new CopiedText(TextBetween(anchor_, cursor_)));
}

// In an ASCII line one byte is one column, which spares the conversion for such lines. The line
// must exist: there is no range check here, unlike in LineTextAt.
std::size_t ReportView::LineLength(std::size_t line) const {
  const std::string_view bytes = report_->Line(line);
  return IsAscii(bytes) ? bytes.size() : static_cast<std::size_t>(LineText(bytes).size());
}

QString ReportView::LineTextAt(std::size_t line) const {
  return line < LineCount() ? LineText(report_->Line(line)) : QString();
}

// Counts whole rows only: 100 pixels with 16-pixel rows give 6. The minimum of one keeps paging
// and the arithmetic on rows working in a very low view.
int ReportView::VisibleRows() const {
  return std::max(1, viewport()->height() / lineHeight_);
}

// Accepts points outside the viewport as well, which dragging and auto-scrolling depend on; the
// result is limited to the report.
ReportView::Position ReportView::PositionAt(QPoint point) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  const int y = point.y();
  // Rounds down for negative y too. With 16-pixel rows, -1 and -16 give row -1 and -17 gives row
  // -2, where plain division would put -1 in row 0.
  const long long row = y >= 0 ? y / lineHeight_ : -1 - (-1 - y) / lineHeight_;
  const long long line = std::clamp<long long>(verticalScrollBar()->value() + row, 0,
                                               static_cast<long long>(count) - 1);
  const qreal x = point.x() - kTextMargin + horizontalScrollBar()->value();
  // Adding a half picks the nearer gap between characters. With cells 8 pixels wide, x = 11 gives
  // column 1 and x = 12 gives column 2.
  const std::size_t column = x > 0 ? static_cast<std::size_t>(x / charWidth_ + 0.5) : 0;
  return Clamped(Position{static_cast<std::size_t>(line), column});
}

// The line is limited first, because the column's limit is the length of the line finally chosen.
// A column equal to the length is valid: it is the place behind the last character.
ReportView::Position ReportView::Clamped(Position place) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  place.line = std::min(place.line, count - 1);
  place.column = std::min(place.column, LineLength(place.line));
  return place;
}

// Gives a half-open range of columns, empty where there is no word. In "MOV A", column 3 is the
// space behind the V: the range steps back to 2 and then widens to 0 and 3.
std::pair<std::size_t, std::size_t> ReportView::WordAt(Position place) const {
  const QString text = LineTextAt(place.line);
  const auto length = static_cast<std::size_t>(text.size());
  std::size_t first = std::min(place.column, length);
  std::size_t last = first;
  // A place just behind a word's last character belongs to that word.
  if ((last >= length || !IsWordCharacter(text[static_cast<qsizetype>(last)])) && first > 0 &&
      IsWordCharacter(text[static_cast<qsizetype>(first - 1)]))
    --first, --last;
  if (last >= length || !IsWordCharacter(text[static_cast<qsizetype>(last)]))
    return {place.column, place.column};
  while (first > 0 && IsWordCharacter(text[static_cast<qsizetype>(first - 1)])) --first;
  while (last < length && IsWordCharacter(text[static_cast<qsizetype>(last)])) ++last;
  return {first, last};
}

// Leaves goalColumn_ alone, so that vertical moves in keyPressEvent can keep aiming for it;
// callers that move sideways set it themselves.
void ReportView::SetCaret(Position place, bool extend) {
  cursor_ = Clamped(place);
  if (!extend) anchor_ = cursor_;
  EnsureVisible(cursor_);
  NotifyCaret();
  viewport()->update();
}

// The first place becomes the anchor and the second the caret, so a later Shift move extends from
// the second. Two equal places make a bare caret.
void ReportView::Select(Position from, Position to) {
  anchor_ = Clamped(from);
  cursor_ = Clamped(to);
  goalColumn_ = cursor_.column;
  EnsureVisible(cursor_);
  NotifyCaret();
  viewport()->update();
}

// Scrolls by as little as brings the place into sight, and not at all if it is there already.
// Callers that want surroundings shown call ShowLine first.
void ReportView::EnsureVisible(Position place) {
  QScrollBar* vertical = verticalScrollBar();
  const int rows = VisibleRows();
  // Rows under the floating bar count as out of sight, but at least one row is left uncovered, or
  // no line could ever be brought into view.
  const int covered = std::min(BarRows(), rows - 1);
  const auto line = static_cast<long long>(place.line);
  if (line < vertical->value() + covered)
    vertical->setValue(static_cast<int>(std::max(0LL, line - covered)));
  if (line >= vertical->value() + rows) vertical->setValue(static_cast<int>(line - rows + 1));

  QScrollBar* horizontal = horizontalScrollBar();
  const int x = static_cast<int>(static_cast<qreal>(place.column) * charWidth_);
  const int width = viewport()->width();
  const int cell = static_cast<int>(std::ceil(charWidth_));
  // Goes four cells farther than needed, so that moving left does not scroll at each character.
  if (x < horizontal->value()) horizontal->setValue(std::max(0, x - 4 * cell));
  if (x + kTextMargin + cell > horizontal->value() + width)
    horizontal->setValue(x + kTextMargin + 4 * cell - width);
}

void ReportView::ShowLine(std::size_t line) {
  // A line reached by a jump comes to a third of the way down, with its surroundings in sight.
  const int rows = VisibleRows();
  const long long top = static_cast<long long>(line) - std::max(rows / 3, BarRows());
  verticalScrollBar()->setValue(static_cast<int>(std::max(0LL, top)));
  horizontalScrollBar()->setValue(0);
}

// Remembers the caret as it was before the move, so Back returns to where the jump began. Beyond
// the limit the oldest place is dropped.
void ReportView::JumpTo(std::size_t line) {
  history_.push_back(cursor_);
  if (history_.size() > kHistoryLength) history_.pop_front();
  // Scrolling comes first: Select then finds the line already in sight and leaves the view as
  // ShowLine placed it.
  ShowLine(line);
  Select(Position{line, 0}, Position{line, 0});
}

// Uses up one remembered place and does not record the one it leaves, so repeated calls walk
// steadily backwards. Returns false when there is nothing left.
bool ReportView::Back() {
  if (history_.empty()) return false;
  const Position place = Clamped(history_.back());
  history_.pop_back();
  ShowLine(place.line);
  Select(place, place);
  return true;
}

std::optional<std::size_t> ReportView::LineOfAddress(std::uint16_t address) const {
  if (listing_ == nullptr) return std::nullopt;
  return listing_->LineOfAddress(address);
}

// Returns false, with caret and history untouched, when the text cannot be read or leads to no
// line.
bool ReportView::GoTo(const QString& text) {
  const std::optional<GoToRequest> request = ParseGoTo(text);
  if (!request) return false;
  std::optional<std::size_t> line;
  // A name in the label table is a label even where it reads as a hexadecimal number too.
  const std::optional<std::uint16_t> labelled =
      labels_ != nullptr && request->kind != GoToRequest::Kind::Line
          ? AddressOfLabel(*labels_, text.trimmed())
          : std::nullopt;
  // A label found here settles the matter: if the listing has no line for it, the text is not
  // tried again as a hexadecimal address.
  if (labelled && listing_ != nullptr) {
    line = listing_->LineOfLabelledAddress(*labelled);
  } else if (request->kind == GoToRequest::Kind::Address) {
    line = LineOfAddress(request->address);
  } else if (request->kind == GoToRequest::Kind::Line && request->line <= LineCount()) {
    line = request->line - 1;
  }
  if (!line) return false;
  JumpTo(*line);
  return true;
}

// Returns true only if it jumped. mousePressEvent relies on this to treat a Ctrl click elsewhere
// as an ordinary click.
bool ReportView::FollowAt(Position place) {
  if (listing_ == nullptr || place.line >= LineCount()) return false;
  const std::optional<std::uint16_t> target = listing_->TargetOfLine(place.line);
  if (!target) return false;
  const auto [first, last] = WordAt(place);
  if (first == last) return false;
  const QString word =
      LineTextAt(place.line)
          .mid(static_cast<qsizetype>(first), static_cast<qsizetype>(last - first));
  // The word must be the target as the line names it: its label, or four hex digits and "H".
  const QString hex = QStringLiteral("%1H").arg(*target, 4, 16, QLatin1Char('0')).toUpper();
  // An empty name stands for no label; it is tested below before the word is compared with it.
  const std::string_view label = labels_ != nullptr ? labels_->Lookup(*target) : "";
  // For a target of 0x1F the word must be exactly "001FH", or the label in the same letter case.
  // Other words on the line do not jump.
  const bool named =
      word == hex ||
      (!label.empty() &&
       word == QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
  // The label that starts a line names the line itself, not a target.
  const QString text = LineTextAt(place.line);
  // In a line such as "LOOP: DJNZ LOOP", the first LOOP starts at column 0 and is followed by a
  // colon, so only the second one is followed.
  const bool startsLine = first == 0 && text.size() > static_cast<qsizetype>(last) &&
                          text[static_cast<qsizetype>(last)] == u':';
  if (!named || startsLine) return false;
  const std::optional<std::size_t> line = listing_->LineOfAddressNear(place.line, *target);
  if (!line) return false;
  JumpTo(*line);
  return true;
}

// Counts one separator between lines and none after the last: "ab" and "cde" make 2 + 1 + 3 = 6.
// Asking for it measures every line not yet in lineStarts_.
std::uint64_t ReportView::CharacterCount() const {
  const std::size_t count = LineCount();
  if (count == 0) return 0;
  return OffsetOf(Position{count - 1, LineLength(count - 1)});
}

// Turns a place into an offset in the text as if its lines were joined by single newlines, the
// form accessibility tools work with. A const method, yet it fills the lineStarts_ cache.
std::uint64_t ReportView::OffsetOf(Position place) const {
  const std::size_t count = LineCount();
  if (count == 0) return 0;
  place = Clamped(place);
  // Counted as far as asked for, once: the report only grows until it is cleared.
  if (lineStarts_.empty()) lineStarts_.push_back(0);
  // Each start is the previous one plus that line's length plus one. Lines of 2, 3 and 4
  // characters start at 0, 3 and 7.
  while (lineStarts_.size() <= place.line)
    lineStarts_.push_back(lineStarts_.back() + LineLength(lineStarts_.size() - 1) + 1);
  return lineStarts_[place.line] + place.column;
}

ReportView::Position ReportView::PositionOfOffset(std::uint64_t offset) const {
  const std::size_t count = LineCount();
  if (count == 0) return Position{};
  // Besides limiting the offset, CharacterCount fills lineStarts_ to the last line, which the
  // search below needs.
  if (offset >= CharacterCount()) return Position{count - 1, LineLength(count - 1)};
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const auto line = static_cast<std::size_t>(next - lineStarts_.begin() - 1);
  return Clamped(Position{line, static_cast<std::size_t>(offset - lineStarts_[line])});
}

void ReportView::NotifyCaret() const {
  // Checked first because working out offsets may measure the whole report, a cost to be paid only
  // when an accessibility client is listening.
  if (!QAccessible::isActive()) return;
  // The event classes take a pointer to a non-const object; the cast only serves that and nothing
  // is changed through it.
  auto* self = const_cast<ReportView*>(this);
  const auto [begin, end] = std::minmax(anchor_, cursor_);
  QAccessibleTextSelectionEvent selection(self, static_cast<int>(OffsetOf(begin)),
                                          static_cast<int>(OffsetOf(end)));
  QAccessible::updateAccessibility(&selection);
  QAccessibleTextCursorEvent caret(self, static_cast<int>(OffsetOf(cursor_)));
  QAccessible::updateAccessibility(&caret);
}

void ReportView::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  // The advance of "M" is taken as the width of each cell. It stays fractional so that rounding
  // does not add up along a long line, and is at least 1 because it is a divisor.
  charWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
  // Rounded up to whole pixels, so that rows neither overlap nor need fractions when a mouse
  // position is turned into a row.
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
}

// The vertical bar counts lines and the horizontal one pixels. 100 lines with 30 rows give a
// greatest top line of 70, which shows the last line in the last whole row.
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

// Draws only the rows the event's area touches, each in layers: match marks, text, selection,
// caret.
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
  // Two extra columns cover the cells cut by the left and right edges.
  const std::size_t columns = static_cast<std::size_t>(viewport()->width() / charWidth_) + 2;
  const auto [begin, end] = std::minmax(anchor_, cursor_);
  const bool selection = HasSelection();
  // Stale matches may no longer fit the text or the search, so they are not marked.
  const bool showMatches = BarShown() && barMode_ == BarMode::Find && !matchesStale_;
  const QColor matchColour(255, 230, 120);

  const QRect area = event->rect();
  const std::size_t top = static_cast<std::size_t>(verticalScrollBar()->value());
  auto match = showMatches ? std::lower_bound(matches_.begin(), matches_.end(),
                                              Match{static_cast<std::uint32_t>(top), 0})
                           : matches_.end();
  // Rows must go from top to bottom, because the match iterator only moves forward, starting at
  // the first match on or after the top line.
  for (int row = area.top() / lineHeight_; row <= area.bottom() / lineHeight_; ++row) {
    const std::size_t line = top + static_cast<std::size_t>(row);
    if (line >= count) break;
    const std::string_view bytes = report_->Line(line);
    const QString lineText = LineText(bytes);
    const auto length = static_cast<std::size_t>(lineText.size());
    const qreal y = static_cast<qreal>(row) * lineHeight_;
    const QString text = firstColumn < length
                             ? DisplayText(lineText.mid(static_cast<qsizetype>(firstColumn),
                                                        static_cast<qsizetype>(columns)))
                             : QString();
    // Text is placed by its baseline, hence the ascent. The columns left out on the left are added
    // back, so each character lands in the cell it would have in the full line.
    const QPointF origin(left + static_cast<qreal>(firstColumn) * charWidth_, y + ascent_);
    const auto cells = [&](std::size_t from, std::size_t to) {
      return QRectF(left + static_cast<qreal>(from) * charWidth_, y,
                    static_cast<qreal>(to - from) * charWidth_, lineHeight_);
    };

    // Every match in sight is marked behind its text.
    if (showMatches) {
      while (match != matches_.end() && match->line < line) ++match;
      for (; match != matches_.end() && match->line == line; ++match)
        painter.fillRect(
            cells(match->column, match->column + static_cast<std::size_t>(findText_.size())),
            matchColour);
    }
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(origin, text);

    if (selection && line >= begin.line && line <= end.line) {
      // A selection that runs on to the next line covers one cell after the line's end.
      const std::size_t from = line == begin.line ? std::min(begin.column, length) : 0;
      // The extra cell makes an empty line inside a selection visible: its range is 0 to 1.
      const std::size_t to = line == end.line ? std::min(end.column, length) : length + 1;
      if (to > from) {
        const QRectF marked = cells(from, to);
        painter.fillRect(marked, colours.brush(QPalette::Highlight));
        painter.save();
        // The same text is drawn again in the highlight's colour, clipped to the marked cells.
        // Nothing has to be split at the selection's ends, so no character shifts.
        painter.setClipRect(marked);
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(origin, text);
        painter.restore();
      }
    }
    // Drawn last so that the highlight does not cover it, and only with focus, which is why the
    // focus events repaint.
    if (line == cursor_.line && hasFocus()) {
      const qreal x = left + static_cast<qreal>(std::min(cursor_.column, length)) * charWidth_;
      painter.fillRect(QRectF(x, y, 1.5, lineHeight_), colours.color(QPalette::Text));
    }
  }
}

// A new size changes the number of rows and the bar's right edge, so both are worked out again.
void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  PlaceBar();
}

void ReportView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Comes before the scroll bars, whose ranges are computed from these metrics.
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

// Commands are handled first and work on an empty report too. Caret keys come after the check for
// lines, since they measure the caret's line.
void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  if (event->matches(QKeySequence::Find)) {
    OpenFind();
    return;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  if (control && event->key() == Qt::Key_G) {
    OpenGoTo();
    return;
  }
  switch (event->key()) {
    case Qt::Key_F3:
      if (findText_.isEmpty()) {
        OpenFind();
      } else if (shift) {
        FindPrevious();
      } else {
        FindNext();
      }
      return;
    case Qt::Key_F12:
      FollowAt(cursor_);
      return;
    case Qt::Key_Escape:
      if (BarShown()) CloseBar();
      return;
    default:
      break;
  }
  // Must be tested before the caret keys, where Left would move the caret whatever the Alt key
  // says.
  if (alt && event->key() == Qt::Key_Left) {
    Back();
    return;
  }
  const std::size_t count = LineCount();
  if (count == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  Position place = cursor_;
  bool vertical = false;  // Up and Down keep to the goal column
  switch (event->key()) {
    case Qt::Key_Left:
      if (place.column > 0) {
        --place.column;
      } else if (place.line > 0) {
        --place.line;
        place.column = LineLength(place.line);
      }
      break;
    case Qt::Key_Right:
      if (place.column < LineLength(place.line)) {
        ++place.column;
      } else if (place.line + 1 < count) {
        ++place.line;
        place.column = 0;
      }
      break;
    case Qt::Key_Up:
      if (place.line > 0) --place.line;
      vertical = true;
      break;
    case Qt::Key_Down:
      if (place.line + 1 < count) ++place.line;
      vertical = true;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The page scrolls and the caret goes with it, keeping its row in sight.
      const auto rows = static_cast<std::size_t>(VisibleRows());
      const bool up = event->key() == Qt::Key_PageUp;
      place.line =
          up ? (place.line > rows ? place.line - rows : 0) : std::min(count - 1, place.line + rows);
      verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                            : QAbstractSlider::SliderPageStepAdd);
      vertical = true;
      break;
    }
    case Qt::Key_Home:
      if (control) place.line = 0;
      place.column = 0;
      break;
    case Qt::Key_End:
      if (control) place.line = count - 1;
      place.column = LineLength(place.line);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  // From column 40 onto a line of 10 characters, SetCaret limits the caret to 10 but the goal
  // stays 40, so the next long line gets column 40 again.
  if (vertical) place.column = goalColumn_;
  SetCaret(place, shift);
  // Read after SetCaret, so the goal is the column the caret really reached.
  if (!vertical) goalColumn_ = cursor_.column;
  event->accept();
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const Position place = PositionAt(point);
  if (event->modifiers().testFlag(Qt::ControlModifier) && FollowAt(place)) return;
  // A third click soon after a double click, where it was, selects the whole line.
  if (sinceDoubleClick_.isValid() &&
      sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
      (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    // One triple click uses up the double click, so a fourth click is an ordinary one.
    sinceDoubleClick_.invalidate();
    // The double click left selecting_ false and it stays so, which keeps a slight movement of the
    // mouse from changing the line's selection.
    Select(Position{place.line, 0}, Position{place.line, LineLength(place.line)});
    return;
  }
  SetCaret(place, event->modifiers().testFlag(Qt::ShiftModifier));
  goalColumn_ = cursor_.column;
  // Only a plain or Shift press starts a drag; mouseMoveEvent ignores movement without this flag.
  selecting_ = true;
  lastMouse_ = point;
}

// Where there is no word the range is empty, and Select just places the caret.
void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const Position place = PositionAt(point);
  const auto [first, last] = WordAt(place);
  Select(Position{place.line, first}, Position{place.line, last});
  selecting_ = false;
  sinceDoubleClick_.start();
  doubleClickPoint_ = point;
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  lastMouse_ = event->position().toPoint();
  // Held past an edge, the view goes on scrolling that way until the mouse comes back or the
  // button is let go, so a selection can run beyond the lines in sight.
  if (viewport()->rect().contains(lastMouse_)) {
    // Back inside, the drag itself moves the selection's end, so timed scrolling stops.
    autoScroll_.stop();
  } else if (!autoScroll_.isActive()) {
    // Started only when idle: restarting on each movement would put off the next step for as long
    // as the mouse keeps moving.
    autoScroll_.start();
  }
  // Set directly, not through SetCaret, so the anchor stays, the view does not scroll on its own
  // account, and accessibility is told once, on release.
  cursor_ = PositionAt(lastMouse_);
  goalColumn_ = cursor_.column;
  viewport()->update();
}

// Runs on the timer because a mouse held still sends no events; lastMouse_ is where it was last
// seen.
void ReportView::AutoScrollStep() {
  const QRect inside = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  // The farther past the edge, the faster.
  if (lastMouse_.y() < inside.top())
    vertical->setValue(vertical->value() - 1 - (inside.top() - lastMouse_.y()) / lineHeight_);
  // With 16-pixel rows, a mouse 40 pixels below the edge scrolls 1 + 2 = 3 lines a step.
  if (lastMouse_.y() > inside.bottom())
    vertical->setValue(vertical->value() + 1 + (lastMouse_.y() - inside.bottom()) / lineHeight_);
  if (lastMouse_.x() < inside.left())
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (lastMouse_.x() > inside.right())
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // After scrolling, the same point lies over another place, so the selection's end must be worked
  // out again.
  cursor_ = PositionAt(lastMouse_);
  viewport()->update();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  autoScroll_.stop();
  NotifyCaret();
  // The primary selection is told where the selection lies; its text is made only if asked for.
  QClipboard* clipboard = QApplication::clipboard();
  // Only some platforms have a primary selection. The clipboard takes ownership of the object
  // given to it.
  if (HasSelection() && clipboard->supportsSelection())
    clipboard->setMimeData(new LazySelection(this, anchor_, cursor_), QClipboard::Selection);
}

// The shortcuts name the same keys that keyPressEvent handles. The menu lives on the stack, which
// is enough because exec returns only once it has closed.
void ReportView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), QKeySequence::Copy, this, &ReportView::CopySelection);
  copy->setEnabled(HasSelection());
  menu.addAction(tr("Select &All"), QKeySequence::SelectAll, this, &ReportView::SelectAll);
  menu.addSeparator();
  menu.addAction(tr("&Find..."), QKeySequence::Find, this, &ReportView::OpenFind);
  menu.addAction(tr("&Go to..."), QKeySequence(Qt::CTRL | Qt::Key_G), this, &ReportView::OpenGoTo);
  menu.exec(event->globalPos());
}

// The bar

void ReportView::PlaceBar() {
  // A resize can come before the bar was ever opened, when there is nothing to place.
  if (bar_ == nullptr) return;
  const QRect area = viewport()->geometry();
  const QSize size = bar_->sizeHint();
  bar_->resize(std::min(size.width(), area.width()), size.height());
  // QRect's right edge is the last pixel inside, hence the added 1: in a 500-pixel area starting
  // at 0, a 200-pixel bar goes to x = 300. In a narrow view the left edge wins.
  bar_->move(std::max(area.left(), area.right() + 1 - bar_->width()), area.top());
}

bool ReportView::BarShown() const {
  return bar_ != nullptr && bar_->isVisible();
}

bool ReportView::FindShown() const {
  return BarShown() && barMode_ == BarMode::Find;
}

// Rounds up, since a partly covered row is not readable: a bar reaching 30 pixels down over
// 16-pixel rows covers two.
int ReportView::BarRows() const {
  if (!BarShown()) return 0;
  const int bottom = bar_->geometry().bottom() + 1 - viewport()->y();
  return std::max(0, (bottom + lineHeight_ - 1) / lineHeight_);
}

void ReportView::MakeBar() {
  // The bar floats over the view's top right corner: the window's layout does not change. It is
  // made when first asked for, so that start-up does not pay for it.
  bar_ = new QFrame(this);
  bar_->setObjectName(QStringLiteral("ReportBar"));
  bar_->setFrameShape(QFrame::StyledPanel);
  bar_->setAutoFillBackground(true);
  bar_->setCursor(Qt::ArrowCursor);
  auto* layout = new QHBoxLayout(bar_);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(6);
  barCaption_ = new QLabel(bar_);
  barText_ = new QLineEdit(bar_);
  barText_->setObjectName(QStringLiteral("ReportBarText"));
  barText_->setMinimumWidth(120);
  barCase_ = new QCheckBox(tr("Match case"), bar_);
  barCase_->setObjectName(QStringLiteral("ReportBarCase"));
  // Clicking the box leaves the focus in the text field, so typing can go on.
  barCase_->setFocusPolicy(Qt::NoFocus);
  barStatus_ = new QLabel(bar_);
  barStatus_->setObjectName(QStringLiteral("ReportBarStatus"));
  barStatus_->setMinimumWidth(70);
  layout->addWidget(barCaption_);
  layout->addWidget(barText_);
  layout->addWidget(barCase_);
  layout->addWidget(barStatus_);
  bar_->hide();
  // Lets eventFilter see Return, Escape and the other command keys before the text field does.
  barText_->installEventFilter(this);
  // textEdited fires for typing only, so OpenBar can fill the field without starting a search.
  connect(barText_, &QLineEdit::textEdited, this, &ReportView::BarEdited);
  connect(barCase_, &QCheckBox::toggled, this, &ReportView::BarEdited);
}

void ReportView::OpenFind() {
  OpenBar(BarMode::Find);
}

void ReportView::OpenGoTo() {
  OpenBar(BarMode::GoTo);
}

// Also called while the bar is open, to switch between its two modes. The text field and status
// are reset each time, and Find takes up its last text again.
void ReportView::OpenBar(BarMode mode) {
  if (bar_ == nullptr) MakeBar();
  barMode_ = mode;
  const bool find = mode == BarMode::Find;
  barCaption_->setText(find ? tr("Find:") : tr("Go to:"));
  barText_->setPlaceholderText(find ? QString() : tr("address, label or :line"));
  barCase_->setVisible(find);
  barText_->setText(find ? findText_ : QString());
  barCase_->setChecked(findCase_);
  SetStatus(QString());
  // Fixed for as long as the bar's text is being edited, so that each keystroke searches from the
  // same place and not from the match before it.
  searchOrigin_ = std::min(anchor_, cursor_);
  // Comes after the caption and the case box have been set, as they decide the size asked for.
  PlaceBar();
  bar_->show();
  bar_->raise();
  barText_->setFocus(Qt::ShortcutFocusReason);
  barText_->selectAll();
  // Marks the last search's matches again without moving the caret; that waits for typing or
  // Enter.
  if (find && !findText_.isEmpty()) {
    RefreshMatches();
    viewport()->update();
  }
}

// The search text and matches are kept, so F3 goes on with the same search. Focus returns to the
// view, which makes its caret visible again.
void ReportView::CloseBar() {
  bar_->hide();
  setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

void ReportView::SetStatus(const QString& text) {
  barStatus_->setText(text);
  // The new text changes the bar's width, so it is placed again to keep its right edge at the
  // corner.
  PlaceBar();
}

void ReportView::ShowCount() {
  if (findText_.isEmpty()) {
    SetStatus(QString());
    return;
  }
  if (matches_.empty()) {
    SetStatus(tr("Not found"));
    return;
  }
  const auto [from, to] = std::minmax(anchor_, cursor_);
  const Match here{static_cast<std::uint32_t>(from.line), static_cast<std::uint32_t>(from.column)};
  const auto at = std::lower_bound(matches_.begin(), matches_.end(), here);
  // The selection must cover a match exactly, in either direction, for its number to be shown;
  // otherwise only the total is given.
  const bool selected = at != matches_.end() && *at == here && to.line == from.line &&
                        to.column == from.column + static_cast<std::size_t>(findText_.size());
  if (selected) {
    SetStatus(tr("%1 of %2").arg(at - matches_.begin() + 1).arg(matches_.size()));
  } else {
    SetStatus(matches_.size() == 1 ? tr("1 match") : tr("%1 matches").arg(matches_.size()));
  }
}

void ReportView::BarEdited() {
  // In Go to mode nothing happens until Enter; editing only removes an earlier "Not found".
  if (barMode_ != BarMode::Find) {
    SetStatus(QString());
    return;
  }
  // Each change searches at once, from where the search began.
  findText_ = barText_->text();
  findCase_ = barCase_->isChecked();
  // Set before RefreshMatches, which would otherwise keep the matches of the old text.
  matchesStale_ = true;
  RefreshMatches();
  if (findText_.isEmpty()) {
    SetStatus(QString());
  } else if (matches_.empty()) {
    SetStatus(tr("Not found"));
    // Undoes the moves made by earlier keystrokes, so a failed search leaves the caret where it
    // began.
    Select(searchOrigin_, searchOrigin_);
  } else {
    const auto at = std::lower_bound(matches_.begin(), matches_.end(),
                                     Match{static_cast<std::uint32_t>(searchOrigin_.line),
                                           static_cast<std::uint32_t>(searchOrigin_.column)});
    ShowMatch(at == matches_.end() ? 0 : static_cast<std::size_t>(at - matches_.begin()));
  }
  viewport()->update();
}

void ReportView::BarEntered(bool backwards) {
  if (barMode_ == BarMode::Find) {
    if (backwards) {
      FindPrevious();
    } else {
      FindNext();
    }
    return;
  }
  // The bar closes only on success; otherwise it stays open with its text, ready to be corrected.
  if (GoTo(barText_->text())) {
    CloseBar();
  } else {
    SetStatus(tr("Not found"));
  }
}

// Searches the whole report, but only when the list is marked stale, so callers may call it freely
// before using matches_.
void ReportView::RefreshMatches() {
  if (!matchesStale_) return;
  matches_ = report_ != nullptr ? FindAll(*report_, findText_, findCase_) : std::vector<Match>{};
  matchesStale_ = false;
}

// The index must lie within matches_, so callers check for an empty list first.
void ReportView::ShowMatch(std::size_t index) {
  const Match& match = matches_[index];
  const Position from{match.line, match.column};
  const Position to{match.line, match.column + static_cast<std::size_t>(findText_.size())};
  // A match out of sight comes to a third of the way down, with the lines around it in sight.
  // The rows under the bar are out of sight too.
  const auto top = static_cast<std::size_t>(verticalScrollBar()->value());
  // Matches already in clear sight do not scroll vertically, so stepping through close ones keeps
  // the view steady.
  if (match.line < top + static_cast<std::size_t>(BarRows()) ||
      match.line >= top + static_cast<std::size_t>(VisibleRows()))
    ShowLine(match.line);
  EnsureVisible(to);
  Select(from, to);
  SetStatus(tr("%1 of %2").arg(index + 1).arg(matches_.size()));
}

void ReportView::FindNext() {
  FindStep(false);
}

void ReportView::FindPrevious() {
  FindStep(true);
}

// Steps from the selection's start, which on a shown match is that match's own place.
void ReportView::FindStep(bool backwards) {
  if (findText_.isEmpty()) return;
  RefreshMatches();
  if (matches_.empty()) {
    SetStatus(tr("Not found"));
    return;
  }
  // The first match after the selection's start, or the last before it, wrapping around.
  const Position from = std::min(anchor_, cursor_);
  const Match here{static_cast<std::uint32_t>(from.line), static_cast<std::uint32_t>(from.column)};
  std::size_t index = 0;
  if (backwards) {
    const auto at = std::lower_bound(matches_.begin(), matches_.end(), here);
    index = at == matches_.begin() ? matches_.size() - 1
                                   : static_cast<std::size_t>(at - matches_.begin()) - 1;
  } else {
    const auto at = std::upper_bound(matches_.begin(), matches_.end(), here);
    index = at == matches_.end() ? 0 : static_cast<std::size_t>(at - matches_.begin());
  }
  ShowMatch(index);
  viewport()->update();
}

// Returning true keeps the key from the text field; all else goes on to it as usual.
bool ReportView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != barText_ || event->type() != QEvent::KeyPress)
    return QAbstractScrollArea::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      BarEntered(shift);
      return true;
    case Qt::Key_F3:
      // In Go to mode F3 is swallowed without effect, while Enter above works in both modes.
      if (barMode_ == BarMode::Find) BarEntered(shift);
      return true;
    case Qt::Key_Escape:
      CloseBar();
      return true;
    default:
      break;
  }
  // Find and Go to work from inside the bar as well, so one mode can be exchanged for the other
  // without closing it.
  if (key->matches(QKeySequence::Find)) {
    OpenFind();
    return true;
  }
  if (key->modifiers().testFlag(Qt::ControlModifier) && key->key() == Qt::Key_G) {
    OpenGoTo();
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace quillon
