// SPDX-License-Identifier: MIT
#include "app/view/ReportView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "app/control/FindBar.h"
#include "app/model/ListingIndex.h"
#include "app/view/ReportAccessible.h"
#include "app/window/ReportLists.h"

namespace quillon {

namespace {

// How long the line a jump lands on stays marked.
constexpr int kLandingMarkMilliseconds = 1200;

// The characters drawn for a line's text: one cell each. Control characters have no glyph and the
// soft hyphen is often drawn with no width, either of which would shift the columns behind them.
QString DisplayText(QString text) {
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

// The selection, for the X11 primary selection: its text is made only when another program asks
// for it, or when the report it lies in is about to be emptied, so that it stays the text that
// was selected.
class LazySelection : public QMimeData {
 public:
  LazySelection(const ReportView* view, ReportView::Position from, ReportView::Position to)
      : view_(view), from_(from), to_(to) {}

  // Takes the text out of the report now; the view is not asked again.
  void Keep() {
    if (view_.isNull()) return;
    kept_ = view_->TextBetween(from_, to_);
    view_.clear();
  }

  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override {
    return type == QStringLiteral("text/plain");
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type != QStringLiteral("text/plain")) return {};
    return QString::fromUtf8(view_.isNull() ? kept_ : view_->TextBetween(from_, to_));
  }

 private:
  QPointer<const ReportView> view_;
  ReportView::Position from_;
  ReportView::Position to_;
  QByteArray kept_;
};

// A copy for the clipboard: the copied text held once, as UTF-8. It offers "text/plain", which
// the X11 clipboard hands out as UTF8_STRING, STRING and TEXT, and a wide copy is made only for a
// moment when a program asks for the text.
class CopiedText : public QMimeData {
 public:
  explicit CopiedText(QByteArray utf8) : utf8_(std::move(utf8)) {}

  QStringList formats() const override {
    return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType wanted) const override {
    if (!hasFormat(type)) return {};
    if (wanted.id() == QMetaType::QString) return QString::fromUtf8(utf8_);
    return utf8_;
  }

 private:
  QByteArray utf8_;
};

}  // namespace

// Every command of the view, declared once: adding a command is adding its line here and its
// name to ReportCommand.
std::vector<ReportView::CommandDeclaration> ReportView::Declarations() {
  const auto keys = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
  const auto key = [](QKeyCombination combination) {
    return QList<QKeySequence>{QKeySequence(combination)};
  };
  constexpr Qt::ShortcutContext view = Qt::WidgetShortcut;
  constexpr Qt::ShortcutContext window = Qt::WindowShortcut;
  return {
      {ReportCommand::Copy, QT_TR_NOOP("&Copy"), keys(QKeySequence::Copy), view, false,
       [](ReportView& v) { v.CopySelection(); },
       [](const ReportView& v) { return v.HasSelection(); }},
      {ReportCommand::SelectAll, QT_TR_NOOP("Select &All"), keys(QKeySequence::SelectAll), view,
       false, [](ReportView& v) { v.SelectAll(); }, nullptr},
      {ReportCommand::Find, QT_TR_NOOP("&Find..."), keys(QKeySequence::Find), window, true,
       [](ReportView& v) { v.OpenFind(); }, nullptr},
      // With nothing to look for yet, F3 opens the bar.
      {ReportCommand::FindNext, QT_TR_NOOP("Find &Next"), key(Qt::Key_F3), view, false,
       [](ReportView& v) { v.search_.Text().isEmpty() ? v.OpenFind() : v.FindNext(); }, nullptr},
      {ReportCommand::FindPrevious, QT_TR_NOOP("Find &Previous"), key(Qt::SHIFT | Qt::Key_F3), view,
       false, [](ReportView& v) { v.search_.Text().isEmpty() ? v.OpenFind() : v.FindPrevious(); },
       nullptr},
      {ReportCommand::GoTo, QT_TR_NOOP("&Go to..."), key(Qt::CTRL | Qt::Key_G), window, false,
       [](ReportView& v) { v.OpenGoTo(); }, nullptr},
      {ReportCommand::Follow, QT_TR_NOOP("F&ollow"), key(Qt::Key_F12), view, true,
       [](ReportView& v) { v.FollowOrList(); },
       [](const ReportView& v) { return v.TargetAt(v.Caret()).has_value(); }},
      {ReportCommand::References, QT_TR_NOOP("&References"), key(Qt::SHIFT | Qt::Key_F12), view,
       false,
       [](ReportView& v) {
         if (!v.ShowReferences(v.Caret())) {
           v.OpenGoTo();
           v.bar_->SetStatus(tr("No address here"));
         }
       },
       [](const ReportView& v) { return v.AddressAt(v.Caret()).has_value(); }},
      {ReportCommand::Outline, QT_TR_NOOP("O&utline..."), key(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
       window, false, [](ReportView& v) { v.OpenOutline(); }, nullptr},
      {ReportCommand::Back, QT_TR_NOOP("&Back"), key(Qt::ALT | Qt::Key_Left), view, false,
       [](ReportView& v) { v.Back(); },
       [](const ReportView& v) { return v.navigator_.CanGoBack(); }},
      {ReportCommand::Forward, QT_TR_NOOP("For&ward"), key(Qt::ALT | Qt::Key_Right), view, false,
       [](ReportView& v) { v.Forward(); },
       [](const ReportView& v) { return v.navigator_.CanGoForward(); }},
      {ReportCommand::NextSection, QT_TR_NOOP("Next &Section"), key(Qt::ALT | Qt::Key_Down), view,
       false, [](ReportView& v) { v.NextSection(); },
       [](const ReportView& v) { return v.navigator_.NextSection(v.Caret().line).has_value(); }},
      {ReportCommand::PreviousSection, QT_TR_NOOP("Previous S&ection"), key(Qt::ALT | Qt::Key_Up),
       view, false, [](ReportView& v) { v.PreviousSection(); },
       [](const ReportView& v) {
         return v.navigator_.PreviousSection(v.Caret().line).has_value();
       }},
      // The window makes the report anew: it answers the action's trigger.
      {ReportCommand::Reload, QT_TR_NOOP("&Reload"), key(Qt::Key_F5), window, true,
       [](ReportView&) {}, nullptr},
  };
}

void ReportView::MakeCommands() {
  for (CommandDeclaration& declaration : Declarations()) {
    auto* action = new QAction(tr(declaration.text), this);
    action->setShortcuts(declaration.keys);
    action->setShortcutContext(declaration.context);
    // Keys that work anywhere in the window go through Qt's shortcuts; the view's own keys reach
    // keyPressEvent, which runs the command whose keys they are.
    if (declaration.context != Qt::WidgetShortcut) addAction(action);
    connect(action, &QAction::triggered, this,
            [this, run = std::move(declaration.run)] { run(*this); });
    commands_.push_back(CommandEntry{declaration.command, action, std::move(declaration.possible),
                                     declaration.group});
  }
}

QAction* ReportView::Command(ReportCommand command) const {
  for (const CommandEntry& entry : commands_)
    if (entry.command == command) return entry.action;
  return nullptr;
}

ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // The mouse is followed without a button held too, for the underline that Ctrl shows.
  viewport()->setMouseTracking(true);
  UpdateMetrics();
  InstallReportAccessible();
  MakeCommands();

  autoScroll_.setInterval(40);
  connect(&autoScroll_, &QTimer::timeout, this, &ReportView::AutoScrollStep);
  landingMark_.setSingleShot(true);
  landingMark_.setInterval(kLandingMarkMilliseconds);
  connect(&landingMark_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

void ReportView::SetReport(const Report* report) {
  report_ = report;
  selection_.SetReport(report);
  ReportCleared();
  LinesAppended();
}

void ReportView::SetMap(const ReportMap* map, const LabelTable* labels) {
  navigator_.SetMap(map, labels);
}

void ReportView::LinesAppended() {
  const std::size_t count = LineCount();
  const std::size_t first = shownLines_;
  for (std::size_t line = first; line < count; ++line)
    widestLine_ = std::max(widestLine_, report_->Line(line).size());
  shownLines_ = count;
  if (report_ != nullptr) search_.Appended(*report_, first, FindShown());
  UpdateScrollBars();
  if (count > first) {
    NotifyTextChange(first, true);
    verticalScrollBar()->setValue(static_cast<int>(first));
    horizontalScrollBar()->setValue(0);
    selection_.Select(Position{first, 0}, Position{first, 0});
    NotifyCaret();
  }
  if (FindShown()) ShowCount();
  // An open outline takes in the new lines' items.
  if (outline_ != nullptr && outline_->isVisible()) outlineRows_->SetFilter(outline_->FilterText());
  viewport()->update();
}

void ReportView::ReportClearing() {
  if (auto* primary = static_cast<LazySelection*>(primary_.data())) primary->Keep();
  if (LineCount() > 0) NotifyTextChange(0, false);
}

void ReportView::NotifyTextChange(std::size_t first, bool inserted) {
  // The lines from `first` to the end, with the line break before them, came or are going; only
  // a listening screen reader makes their text be read out of the report.
  if (!QAccessible::isActive()) return;
  const std::size_t last = LineCount() - 1;
  const Position end{last, selection_.LineLength(last)};
  const Position from =
      first == 0 ? Position{} : Position{first - 1, selection_.LineLength(first - 1)};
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
  if (!viewport()->rect().contains(inside) || LineCount() == 0) return std::nullopt;
  return PositionAt(inside);
}

void ReportView::PublishSelection() {
  // The primary selection is told where the selection lies; its text is made only if asked for.
  QClipboard* clipboard = QApplication::clipboard();
  if (!HasSelection() || !clipboard->supportsSelection()) return;
  auto* primary = new LazySelection(this, Anchor(), Caret());
  clipboard->setMimeData(primary, QClipboard::Selection);
  primary_ = primary;
}

void ReportView::ReportCleared() {
  shownLines_ = 0;
  widestLine_ = 0;
  selection_.Reset();
  selecting_ = false;
  autoScroll_.stop();
  navigator_.Clear();
  landingMark_.stop();
  hover_.reset();
  for (ReportList* list : {references_, outline_})
    if (list != nullptr && list->isVisible()) CloseList(list);
  if (referenceRows_ != nullptr) referenceRows_->SetLines({});
  if (outlineRows_ != nullptr) outlineRows_->SetFilter(QString());
  // An empty report has no matches; the open find bar says so at once.
  search_.Cleared(FindShown());
  UpdateScrollBars();
  if (FindShown()) ShowCount();
  viewport()->update();
}

void ReportView::SelectAll() {
  if (LineCount() == 0) return;
  selection_.SelectAll();
  CaretMoved();
  PublishSelection();
}

void ReportView::CopySelection() const {
  if (!HasSelection()) return;
  // The clipboard lets go of an earlier copy first, so that two large copies are never held at
  // once.
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setMimeData(
      new CopiedText(selection_.TextBetween(selection_.Anchor(), selection_.Caret())));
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

void ReportView::CaretMoved() {
  EnsureVisible(selection_.Caret());
  NotifyCaret();
  viewport()->update();
}

void ReportView::EnsureVisible(Position place) {
  QScrollBar* vertical = verticalScrollBar();
  const int rows = VisibleRows();
  const int covered = std::min(BarRows(), rows - 1);
  const auto line = static_cast<long long>(place.line);
  if (line < vertical->value() + covered)
    vertical->setValue(static_cast<int>(std::max(0LL, line - covered)));
  if (line >= vertical->value() + rows) vertical->setValue(static_cast<int>(line - rows + 1));

  QScrollBar* horizontal = horizontalScrollBar();
  const int x = static_cast<int>(static_cast<qreal>(place.column) * charWidth_);
  const int width = viewport()->width();
  const int cell = static_cast<int>(std::ceil(charWidth_));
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

void ReportView::JumpTo(std::size_t line) {
  navigator_.Leave(Caret());
  Land(Position{line, 0});
}

void ReportView::Land(Position place) {
  place = selection_.Clamped(place);
  ShowLine(place.line);
  Select(place, place);
  landing_ = place.line;
  landingMark_.start();
}

std::optional<std::size_t> ReportView::LandingLine() const {
  if (!landingMark_.isActive()) return std::nullopt;
  return landing_;
}

bool ReportView::Back() {
  const std::optional<Position> back = navigator_.Back(Caret());
  if (!back) return false;
  Land(*back);
  return true;
}

bool ReportView::Forward() {
  const std::optional<Position> forward = navigator_.Forward(Caret());
  if (!forward) return false;
  Land(*forward);
  return true;
}

bool ReportView::NextSection() {
  const std::optional<std::size_t> line = navigator_.NextSection(Caret().line);
  if (!line) return false;
  Land(Position{*line, 0});
  return true;
}

bool ReportView::PreviousSection() {
  const std::optional<std::size_t> line = navigator_.PreviousSection(Caret().line);
  if (!line) return false;
  Land(Position{*line, 0});
  return true;
}

bool ReportView::GoTo(const QString& text) {
  const std::optional<std::size_t> line = navigator_.LineOfGoTo(text, LineCount());
  if (!line) return false;
  JumpTo(*line);
  return true;
}

std::optional<std::size_t> ReportView::TargetAt(Position place) const {
  if (place.line >= LineCount()) return std::nullopt;
  const auto [first, last] = selection_.WordAt(place);
  return navigator_.LineOfTarget(place.line, LineTextAt(place.line), first, last);
}

bool ReportView::FollowAt(Position place) {
  const std::optional<std::size_t> line = TargetAt(place);
  if (!line) return false;
  JumpTo(*line);
  return true;
}

std::optional<std::uint16_t> ReportView::AddressAt(Position place) const {
  if (place.line >= LineCount()) return std::nullopt;
  const auto [first, last] = selection_.WordAt(place);
  return navigator_.AddressAt(place.line, LineTextAt(place.line), first, last);
}

void ReportView::FollowOrList() {
  const Position place = Caret();
  if (FollowAt(place)) return;
  if (place.line < LineCount()) {
    const auto [first, last] = selection_.WordAt(place);
    if (navigator_.TargetNamed(place.line, LineTextAt(place.line), first, last) &&
        ShowReferences(place))
      return;
  }
  OpenGoTo();
  bar_->SetStatus(tr("Nothing to follow here"));
}

bool ReportView::ShowReferences(Position place) {
  const ReportMap* map = navigator_.Map();
  const std::optional<std::uint16_t> address = AddressAt(place);
  if (map == nullptr || report_ == nullptr || !address) return false;
  if (references_ == nullptr) {
    referenceRows_ = new ReferencesModel(*report_, *map, this);
    references_ = new ReportList(this, QStringLiteral("References"), referenceRows_, false);
    connect(references_, &ReportList::Chosen, this,
            [this](int row) { ListChosen(references_, referenceRows_->LineAt(row)); });
    connect(references_, &ReportList::Closed, this, [this] { CloseList(references_); });
  }
  if (outline_ != nullptr) outline_->hide();
  referenceRows_->SetLines(map->Listing().ReferencesTo(*address));
  references_->Place(viewport()->geometry());
  references_->Open(
      tr("References to %1: %2").arg(navigator_.NameOf(*address)).arg(referenceRows_->rowCount()));
  return true;
}

void ReportView::OpenOutline() {
  const ReportMap* map = navigator_.Map();
  if (map == nullptr) return;
  if (outline_ == nullptr) {
    outlineRows_ = new OutlineModel(map->Outline(), this);
    outline_ = new ReportList(this, QStringLiteral("Outline"), outlineRows_, true);
    connect(outline_, &ReportList::Chosen, this,
            [this](int row) { ListChosen(outline_, outlineRows_->LineAt(row)); });
    connect(outline_, &ReportList::Closed, this, [this] { CloseList(outline_); });
    connect(outline_, &ReportList::Filtered, this, [this](const QString& text) {
      outlineRows_->SetFilter(text);
      outline_->ResetCurrent(outlineRows_->FirstFound());
    });
  }
  if (references_ != nullptr) references_->hide();
  outlineRows_->SetFilter(QString());
  outline_->Place(viewport()->geometry());
  outline_->Open(tr("Outline"));
  // On the block, or else the section, that the caret is in.
  outline_->ResetCurrent(outlineRows_->RowHolding(Caret().line));
}

void ReportView::ListChosen(ReportList* list, std::size_t line) {
  CloseList(list);
  JumpTo(line);
}

void ReportView::CloseList(ReportList* list) {
  list->hide();
  setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

void ReportView::NotifyCaret() const {
  if (!QAccessible::isActive()) return;
  auto* self = const_cast<ReportView*>(this);
  const auto [begin, end] = selection_.Range();
  QAccessibleTextSelectionEvent selection(self, static_cast<int>(selection_.OffsetOf(begin)),
                                          static_cast<int>(selection_.OffsetOf(end)));
  QAccessible::updateAccessibility(&selection);
  QAccessibleTextCursorEvent caret(self, static_cast<int>(selection_.OffsetOf(Caret())));
  QAccessible::updateAccessibility(&caret);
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
  // Only the characters in sight are drawn.
  const std::size_t firstColumn =
      offset > kTextMargin ? static_cast<std::size_t>((offset - kTextMargin) / charWidth_) : 0;
  const std::size_t columns = static_cast<std::size_t>(viewport()->width() / charWidth_) + 2;
  const auto [begin, end] = selection_.Range();
  const bool selection = HasSelection();
  const bool showMatches = FindShown() && !search_.Stale();
  const std::vector<Match>& matches = search_.Matches();
  const auto matchLength = static_cast<std::size_t>(search_.Text().size());
  const QColor matchColour(255, 230, 120);

  const QRect area = event->rect();
  const std::size_t top = static_cast<std::size_t>(verticalScrollBar()->value());
  const std::optional<std::size_t> landing = LandingLine();
  const ListingIndex* listing =
      navigator_.Map() != nullptr ? &navigator_.Map()->Listing() : nullptr;
  QColor landingColour = colours.color(QPalette::Highlight);
  landingColour.setAlpha(56);
  const QColor quiet = colours.color(QPalette::PlaceholderText);
  auto match = showMatches ? std::lower_bound(matches.begin(), matches.end(),
                                              Match{static_cast<std::uint32_t>(top), 0})
                           : matches.end();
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
    const QPointF origin(left + static_cast<qreal>(firstColumn) * charWidth_, y + ascent_);
    const auto cells = [&](std::size_t from, std::size_t to) {
      return QRectF(left + static_cast<qreal>(from) * charWidth_, y,
                    static_cast<qreal>(to - from) * charWidth_, lineHeight_);
    };

    // The line a jump landed on is marked across the view for a moment.
    if (landing == line)
      painter.fillRect(QRectF(0, y, viewport()->width(), lineHeight_), landingColour);
    // Every match in sight is marked behind its text.
    if (showMatches) {
      while (match != matches.end() && match->line < line) ++match;
      for (; match != matches.end() && match->line == line; ++match)
        painter.fillRect(cells(match->column, match->column + matchLength), matchColour);
    }
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(origin, text);
    // How many listing lines name this line's address, a quiet mark behind its end.
    if (listing != nullptr) {
      const std::optional<std::uint16_t> address = listing->AddressOfLine(line);
      const std::uint32_t count = address ? listing->ReferenceCount(*address) : 0;
      if (count > 0) {
        painter.setPen(quiet);
        painter.drawText(QPointF(left + static_cast<qreal>(length + 2) * charWidth_, y + ascent_),
                         QStringLiteral("\u2190 %1").arg(count));
        painter.setPen(colours.color(QPalette::Text));
      }
    }
    // With Ctrl held, the target that a click would follow is underlined.
    if (hover_ && hover_->line == line) {
      const QRectF under = cells(hover_->first, hover_->last);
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
        painter.save();
        painter.setClipRect(marked);
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(origin, text);
        painter.restore();
      }
    }
    if (line == selection_.Caret().line && hasFocus()) {
      const qreal x =
          left + static_cast<qreal>(std::min(selection_.Caret().column, length)) * charWidth_;
      painter.fillRect(QRectF(x, y, 1.5, lineHeight_), colours.color(QPalette::Text));
    }
  }
}

void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  if (bar_ != nullptr) bar_->Place(viewport()->geometry());
  for (ReportList* list : {references_, outline_})
    if (list != nullptr) list->Place(viewport()->geometry());
}

void ReportView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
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

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) {
    UpdateHover(true);
    return;
  }
  // A command's keys run it.
  const QKeySequence pressed(
      QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
  for (const CommandEntry& entry : commands_) {
    if (entry.action->shortcuts().contains(pressed)) {
      entry.action->trigger();
      return;
    }
  }
  if (event->key() == Qt::Key_Escape) {
    if (BarShown()) CloseBar();
    return;
  }
  if (LineCount() == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  using Step = ReportSelection::Step;
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  Step step = Step::Left;
  switch (event->key()) {
    case Qt::Key_Left:
      step = Step::Left;
      break;
    case Qt::Key_Right:
      step = Step::Right;
      break;
    case Qt::Key_Up:
      step = Step::Up;
      break;
    case Qt::Key_Down:
      step = Step::Down;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The page scrolls and the caret goes with it, keeping its row in sight.
      const bool up = event->key() == Qt::Key_PageUp;
      step = up ? Step::PageUp : Step::PageDown;
      verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                            : QAbstractSlider::SliderPageStepAdd);
      break;
    }
    case Qt::Key_Home:
      step = control ? Step::ReportStart : Step::LineStart;
      break;
    case Qt::Key_End:
      step = control ? Step::ReportEnd : Step::LineEnd;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
  selection_.Move(step, static_cast<std::size_t>(VisibleRows()), extend);
  CaretMoved();
  if (extend) PublishSelection();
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
    sinceDoubleClick_.invalidate();
    Select(Position{place.line, 0}, Position{place.line, selection_.LineLength(place.line)});
    PublishSelection();
    return;
  }
  SetCaret(place, event->modifiers().testFlag(Qt::ShiftModifier));
  selection_.KeepColumn();
  selecting_ = true;
  lastMouse_ = point;
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const Position place = PositionAt(point);
  const auto [first, last] = selection_.WordAt(place);
  Select(Position{place.line, first}, Position{place.line, last});
  PublishSelection();
  selecting_ = false;
  sinceDoubleClick_.start();
  doubleClickPoint_ = point;
}

void ReportView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) UpdateHover(false);
  QAbstractScrollArea::keyReleaseEvent(event);
}

void ReportView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  hoverPoint_ = QPoint(-1, -1);
  if (hover_) UpdateHover(false);
}

void ReportView::UpdateHover(bool control) {
  std::optional<Hover> hover;
  if (control && viewport()->rect().contains(hoverPoint_) && LineCount() > 0) {
    const Position place = PositionAt(hoverPoint_);
    if (TargetAt(place)) {
      const auto [first, last] = selection_.WordAt(place);
      hover = Hover{place.line, first, last};
    }
  }
  const bool changed = hover.has_value() != hover_.has_value() ||
                       (hover && (hover->line != hover_->line || hover->first != hover_->first));
  hover_ = hover;
  viewport()->setCursor(hover_ ? Qt::PointingHandCursor : Qt::IBeamCursor);
  if (changed) viewport()->update();
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !event->buttons().testFlag(Qt::LeftButton)) {
    if (event->buttons() == Qt::NoButton) {
      hoverPoint_ = event->position().toPoint();
      UpdateHover(event->modifiers().testFlag(Qt::ControlModifier));
    }
    return;
  }
  lastMouse_ = event->position().toPoint();
  // Held past an edge, the view goes on scrolling that way until the mouse comes back or the
  // button is let go, so a selection can run beyond the lines in sight.
  if (viewport()->rect().contains(lastMouse_)) {
    autoScroll_.stop();
  } else if (!autoScroll_.isActive()) {
    autoScroll_.start();
  }
  selection_.MoveCaret(PositionAt(lastMouse_), true);
  selection_.KeepColumn();
  viewport()->update();
}

void ReportView::AutoScrollStep() {
  const QRect inside = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  // The farther past the edge, the faster.
  if (lastMouse_.y() < inside.top())
    vertical->setValue(vertical->value() - 1 - (inside.top() - lastMouse_.y()) / lineHeight_);
  if (lastMouse_.y() > inside.bottom())
    vertical->setValue(vertical->value() + 1 + (lastMouse_.y() - inside.bottom()) / lineHeight_);
  if (lastMouse_.x() < inside.left())
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (lastMouse_.x() > inside.right())
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  selection_.MoveCaret(PositionAt(lastMouse_), true);
  viewport()->update();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  autoScroll_.stop();
  NotifyCaret();
  PublishSelection();
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click outside the selection puts the caret where it was, so that the menu's commands
  // act on what was clicked.
  if (event->reason() == QContextMenuEvent::Mouse) {
    const Position place = PositionAt(event->pos());
    const auto [from, to] = selection_.Range();
    if (!HasSelection() || place < from || place > to) {
      SetCaret(place, false);
      selection_.KeepColumn();
    }
  }
  // The menu offers every command with its keys, greying out those with nothing to act on now;
  // their keys stay live, and do nothing then.
  QMenu menu(this);
  for (const CommandEntry& entry : commands_) {
    if (entry.group && !menu.isEmpty()) menu.addSeparator();
    entry.action->setEnabled(!entry.possible || entry.possible(*this));
    menu.addAction(entry.action);
  }
  menu.exec(event->globalPos());
  for (const CommandEntry& entry : commands_) entry.action->setEnabled(true);
}

// The bar

bool ReportView::BarShown() const {
  return bar_ != nullptr && bar_->isVisible();
}

bool ReportView::FindShown() const {
  return bar_ != nullptr && bar_->Finding();
}

int ReportView::BarRows() const {
  if (!BarShown()) return 0;
  const int bottom = bar_->geometry().bottom() + 1 - viewport()->y();
  return std::max(0, (bottom + lineHeight_ - 1) / lineHeight_);
}

void ReportView::OpenFind() {
  OpenBar(true);
}

void ReportView::OpenGoTo() {
  OpenBar(false);
}

void ReportView::OpenBar(bool find) {
  if (bar_ == nullptr) {
    bar_ = new FindBar(this);
    bar_->Place(viewport()->geometry());
    connect(bar_, &FindBar::Edited, this, &ReportView::BarEdited);
    connect(bar_, &FindBar::Entered, this, &ReportView::BarEntered);
    connect(bar_, &FindBar::CloseRequested, this, &ReportView::CloseBar);
  }
  searchOrigin_ = selection_.Range().first;
  bar_->Open(find ? FindBar::Mode::Find : FindBar::Mode::GoTo, find ? search_.Text() : QString(),
             search_.MatchCase());
  if (find && !search_.Text().isEmpty()) {
    search_.Refresh(report_);
    viewport()->update();
  }
}

void ReportView::CloseBar() {
  bar_->hide();
  setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

void ReportView::ShowCount() {
  if (search_.Text().isEmpty()) {
    bar_->SetStatus(QString());
    return;
  }
  const std::size_t count = search_.Matches().size();
  if (count == 0) {
    bar_->SetStatus(tr("Not found"));
    return;
  }
  const auto [from, to] = selection_.Range();
  if (const std::optional<std::size_t> selected = search_.MatchOf(from, to)) {
    bar_->SetStatus(tr("%1 of %2").arg(*selected + 1).arg(count));
  } else {
    bar_->SetStatus(count == 1 ? tr("1 match") : tr("%1 matches").arg(count));
  }
}

void ReportView::BarEdited() {
  if (bar_->CurrentMode() != FindBar::Mode::Find) {
    bar_->SetStatus(QString());
    return;
  }
  // Each change searches at once, from where the search began.
  search_.Set(bar_->Text(), bar_->MatchCase());
  search_.Refresh(report_);
  if (search_.Text().isEmpty()) {
    bar_->SetStatus(QString());
  } else if (search_.Matches().empty()) {
    bar_->SetStatus(tr("Not found"));
    Select(searchOrigin_, searchOrigin_);
  } else {
    ShowMatch(search_.FirstFrom(searchOrigin_).value_or(0));
  }
  viewport()->update();
}

void ReportView::BarEntered(bool backwards) {
  if (bar_->CurrentMode() == FindBar::Mode::Find) {
    FindStep(backwards);
    return;
  }
  if (GoTo(bar_->Text())) {
    CloseBar();
  } else {
    bar_->SetStatus(tr("Not found"));
  }
}

void ReportView::ShowMatch(std::size_t index) {
  const auto [from, to] = search_.Span(index);
  // A match out of sight comes to a third of the way down, with the lines around it in sight.
  // The rows under the bar are out of sight too.
  const auto top = static_cast<std::size_t>(verticalScrollBar()->value());
  if (from.line < top + static_cast<std::size_t>(BarRows()) ||
      from.line >= top + static_cast<std::size_t>(VisibleRows()))
    ShowLine(from.line);
  EnsureVisible(to);
  Select(from, to);
  bar_->SetStatus(tr("%1 of %2").arg(index + 1).arg(search_.Matches().size()));
}

void ReportView::FindNext() {
  FindStep(false);
}

void ReportView::FindPrevious() {
  FindStep(true);
}

void ReportView::FindStep(bool backwards) {
  if (search_.Text().isEmpty()) return;
  search_.Refresh(report_);
  if (search_.Matches().empty()) {
    bar_->SetStatus(tr("Not found"));
    return;
  }
  // The first match after the selection's start, or the last before it, wrapping around.
  ShowMatch(search_.Step(selection_.Range().first, backwards));
  viewport()->update();
}

}  // namespace quillon
