// SPDX-License-Identifier: MIT
#include "app/window/ReportLists.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "app/model/ReportText.h"

namespace quillon {

// Supplies the rows of the references list and the outline, and the frame that shows such a model
// over the report view. Both models keep only numbers, of report lines or of outline items, and
// make each cell's text when the view asks; SetLines and SetFilter replace those numbers inside a
// model reset. The frame leaves its model as it is: it emits signals for typed text, a choice, a
// chosen row and Escape. A reset drops the view's current row, which ResetCurrent then gives back.
constexpr const char* kOutlineTitles[] = {QT_TRANSLATE_NOOP("ReportList", "Name"),
                                          QT_TRANSLATE_NOOP("ReportList", "Kind"),
                                          QT_TRANSLATE_NOOP("ReportList", "Line")};

constexpr const char* kReferencesTitles[] = {
    QT_TRANSLATE_NOOP("ReportList", "Address"), QT_TRANSLATE_NOOP("ReportList", "Label"),
    QT_TRANSLATE_NOOP("ReportList", "Instruction"), QT_TRANSLATE_NOOP("ReportList", "Block")};

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* KindName(ReportOutline::Kind kind) {
  switch (kind) {
    case ReportOutline::Kind::Load:
      return QT_TRANSLATE_NOOP("ReportList", "load");
    case ReportOutline::Kind::Section:
      return QT_TRANSLATE_NOOP("ReportList", "section");
    case ReportOutline::Kind::Block:
      return QT_TRANSLATE_NOOP("ReportList", "block");
    case ReportOutline::Kind::Record:
      return QT_TRANSLATE_NOOP("ReportList", "record");
    case ReportOutline::Kind::Label:
      return QT_TRANSLATE_NOOP("ReportList", "label");
  }
  return "";
}

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The depth serves twice: as the indent of a name and, below 3, as the index into the last rows
// that SetFilter keeps. Blocks and records share depth 2, so neither is listed as the holder of
// the other.
int Depth(ReportOutline::Kind kind) {
  switch (kind) {
    case ReportOutline::Kind::Load:
      return 0;
    case ReportOutline::Kind::Section:
      return 1;
    case ReportOutline::Kind::Block:
    case ReportOutline::Kind::Record:
      return 2;
    case ReportOutline::Kind::Label:
      return 3;
  }
  return 0;
}

}  // namespace

void ReferencesModel::SetLines(std::vector<std::uint32_t> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

int ReferencesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

ReferencesModel::ReferencesModel(const Report& report, const ReportMap& map, QObject* parent)
    : ReportListModel(kReferencesTitles, parent), report_(report), map_(map) {}

QVariant ReferencesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const std::size_t line = LineAt(index.row());
  // A line past the end gives an empty cell, so rows left from a longer report never read outside
  // it.
  if (line >= report_.LineCount()) return {};
  switch (index.column()) {
    case 0:
      // Four upper-case hex digits, padded with zeros: address 0x31A shows as 031A, and a line
      // without an address as 0000.
      return QStringLiteral("%1")
          .arg(map_.Listing().AddressOfLine(line).value_or(0), 4, 16, QLatin1Char('0'))
          .toUpper();
    case 1:
      return Utf8(map_.Outline().LabelOfLine(line));
    case 2: {
      // A line without an instruction column is shown whole, from column 0; the bound keeps substr
      // from throwing when the line is shorter than the column.
      const std::size_t column = map_.Listing().InstructionColumnOfLine(line).value_or(0);
      return LineText(report_.Line(line).substr(std::min(column, report_.Line(line).size())));
    }
    default: {
      const ReportOutline& outline = map_.Outline();
      const ReportOutline::Item* block = outline.Holding(ReportOutline::Kind::Block, line);
      QString text = block != nullptr ? Utf8(outline.Name(*block)) : QString();
      // With more than one load, which one.
      const ReportOutline::Item* load = outline.Holding(ReportOutline::Kind::Load, line);
      // Ordinals count from 0, so the last line's ordinal is above 0 only with two loads or more;
      // a line of the second load is then marked #2. The check on `line` above means the report
      // has a line, so LineCount() - 1 cannot wrap.
      if (load != nullptr && outline.LoadOrdinal(report_.LineCount() - 1).value_or(0) > 0)
        text += QStringLiteral(" (%1 #%2)")
                    .arg(Utf8(outline.Name(*load)))
                    .arg(outline.LoadOrdinal(line).value_or(0) + 1);
      return text;
    }
  }
}

void OutlineModel::SetFilter(const QString& text) {
  beginResetModel();
  const std::vector<std::uint32_t> found = outline_.Filter(text.toUtf8().toStdString());
  items_.clear();
  holders_.clear();
  // When nothing is left out, each holder is a row in its own right, so no row needs the holder's
  // mark.
  if (found.size() == outline_.Items().size()) {
    items_ = found;
    holders_.assign(items_.size(), false);
  } else {
    const std::span<const ReportOutline::Item> all = outline_.Items();
    // The last row of each depth above a label's; a holder is listed once, before the first item
    // it holds, and the rows stay in report order.
    std::uint32_t last[3] = {kNone, kNone, kNone};
    // Found rows are noted in `last` too, so a found block is not added again for its labels. With
    // load 0, section 1, block 2 and labels 3 and 4, of which only the labels are found, label 3
    // adds rows 0, 1, 2 and 3, and label 4 adds only itself.
    const auto add = [&](std::uint32_t index, bool holder) {
      items_.push_back(index);
      holders_.push_back(holder);
      const int depth = Depth(all[index].kind);
      if (depth < 3) last[depth] = index;
    };
    for (const std::uint32_t index : found) {
      const ReportOutline::Item& item = all[index];
      for (const ReportOutline::Kind kind :
           {ReportOutline::Kind::Load, ReportOutline::Kind::Section, ReportOutline::Kind::Block}) {
        // Holders are tried from the outside in, up to the item's own depth: a label can get
        // three, a block or record its load and section, a load none.
        if (Depth(kind) >= Depth(item.kind)) break;
        const ReportOutline::Item* holder = outline_.Holding(kind, item.line);
        if (holder == nullptr) continue;
        const auto at = static_cast<std::uint32_t>(holder - all.data());
        if (last[Depth(kind)] != at) add(at, true);
      }
      add(index, false);
    }
  }
  endResetModel();
}

// With holders in rows 0 to 2 and a match in row 3 this gives 3. An empty list gives 0, which
// ResetCurrent ignores there.
int OutlineModel::FirstFound() const {
  const auto found = std::find(holders_.begin(), holders_.end(), false);
  return found == holders_.end() ? 0 : static_cast<int>(found - holders_.begin());
}

// When the filter has left out the block that holds the line, its section is tried, then its load.
int OutlineModel::RowHolding(std::size_t line) const {
  for (const ReportOutline::Kind kind :
       {ReportOutline::Kind::Block, ReportOutline::Kind::Section, ReportOutline::Kind::Load}) {
    const ReportOutline::Item* holder = outline_.Holding(kind, line);
    if (holder == nullptr) continue;
    const auto at = static_cast<std::uint32_t>(holder - outline_.Items().data());
    // The search needs items_ in ascending order, as SetFilter leaves it.
    const auto row = std::lower_bound(items_.begin(), items_.end(), at);
    if (row != items_.end() && *row == at) return static_cast<int>(row - items_.begin());
  }
  return 0;
}

std::size_t OutlineModel::LineAt(int row) const {
  return outline_.Items()[items_[static_cast<std::size_t>(row)]].line;
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

OutlineModel::OutlineModel(const ReportOutline& outline, QObject* parent)
    : ReportListModel(kOutlineTitles, parent), outline_(outline) {}

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::ForegroundRole && holders_[static_cast<std::size_t>(index.row())])
    return QApplication::palette().brush(QPalette::PlaceholderText);
  if (role != Qt::DisplayRole) return {};
  const ReportOutline::Item& item = outline_.Items()[items_[static_cast<std::size_t>(index.row())]];
  switch (index.column()) {
    case 0:
      // Two blanks a level: a section's name starts after 2, a block's after 4, a label's after 6.
      return QString(2 * Depth(item.kind), u' ') + Utf8(outline_.Name(item));
    case 1:
      if (item.kind == ReportOutline::Kind::Section) {
        const std::string_view role = RoleName(item.role);
        return QApplication::translate("ReportList", std::string(role).c_str());
      }
      return QApplication::translate("ReportList", KindName(item.kind));
    default:
      return QString::number(item.line + 1);
  }
}

ReportList::ReportList(QWidget* parent, const QString& name, QAbstractItemModel* model,
                       bool filtered)
    : QFrame(parent) {
  setObjectName(name);
  setFrameShape(QFrame::StyledPanel);
  // Being a child over the view, the frame paints its own background, or the report would show
  // through it.
  setAutoFillBackground(true);
  setCursor(Qt::ArrowCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  title_ = new QLabel(this);
  title_->setObjectName(name + QStringLiteral("Title"));
  layout->addWidget(title_);
  if (filtered) {
    filter_ = new QLineEdit(this);
    filter_->setObjectName(name + QStringLiteral("Filter"));
    filter_->setPlaceholderText(tr("Type to filter"));
    // The list sees the keys of the field, and below those of the rows, before the widgets do.
    filter_->installEventFilter(this);
    title_->setBuddy(filter_);
    // textEdited tells only what the user types: the clear() in Open emits no Filtered, so whoever
    // opens the list has to reset the model's filter.
    connect(filter_, &QLineEdit::textEdited, this, &ReportList::Filtered);
    layout->addWidget(filter_);
  }
  rows_ = new QTreeView(this);
  rows_->setObjectName(name + QStringLiteral("Rows"));
  rows_->setModel(model);
  rows_->setRootIsDecorated(false);
  rows_->setItemsExpandable(false);
  // Every row is as high as the first: a list of many thousand rows is laid out at once.
  rows_->setUniformRowHeights(true);
  rows_->setAllColumnsShowFocus(true);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows_->setTextElideMode(Qt::ElideRight);
  rows_->header()->setStretchLastSection(true);
  rows_->header()->setSectionResizeMode(QHeaderView::Interactive);
  rows_->installEventFilter(this);
  connect(rows_, &QTreeView::doubleClicked, this, &ReportList::Choose);
  layout->addWidget(rows_, 1);
  // A click elsewhere, in the report or on another control, takes the keyboard out of the list,
  // and the list closes. Another window taking the keyboard for a while does not close it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (isVisible() && now != nullptr && now->window() == window() && !isAncestorOf(now)) hide();
  });
  hide();
}

void ReportList::SetTitle(const QString& title) {
  title_->setText(title);
  // A screen reader names the list by its title, "References to ShowCounter: 3".
  rows_->setAccessibleName(title);
}

// The list is shown before it is given the keyboard, as a hidden widget cannot take it, and raised
// above its siblings. Setting choice 0 emits ChoiceMade only if another choice was current.
void ReportList::Open(const QString& title) {
  SetTitle(title);
  ResetCurrent();
  show();
  raise();
  if (choices_ != nullptr) choices_->setCurrentIndex(0);
  if (filter_ != nullptr) {
    filter_->clear();
    filter_->setFocus(Qt::ShortcutFocusReason);
  } else {
    rows_->setFocus(Qt::ShortcutFocusReason);
  }
}

void ReportList::Place(const QRect& area) {
  const QRect room = area.adjusted(8, 8, -8, -8);
  const QAbstractItemModel* model = rows_->model();
  const QFontMetrics metrics(rows_->font());
  const int cell = metrics.horizontalAdvance(QLatin1Char('M'));
  // Wide enough for an instruction and its block, and no wider than the view; as high as its
  // rows, from 4 to 16, or 16 for a list that filters, so that it keeps its size as it does.
  const int shown = filter_ != nullptr ? 16 : std::clamp(model->rowCount(), 4, 16);
  const int row = model->rowCount() > 0 ? rows_->sizeHintForRow(0) : metrics.height() + 2;
  const QMargins margins = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  int height = margins.top() + margins.bottom() + 2 * frameWidth() + title_->sizeHint().height() +
               spacing + rows_->header()->sizeHint().height() + row * shown +
               2 * rows_->frameWidth();
  if (filter_ != nullptr) height += filter_->sizeHint().height() + spacing;
  if (choices_ != nullptr) height += choices_->sizeHint().height() + spacing;
  // A list of long rows of its own columns takes the view's whole width.
  const int widest = columnCells_.empty() ? cell * 84 : room.width();
  // An area under 16 pixels wide or high leaves negative room, which becomes a size of 0.
  setGeometry(room.left(), room.top(), std::max(0, std::min(room.width(), widest)),
              std::max(0, std::min(room.height(), height)));
  // The first columns as wide as their usual text and their title, the last takes the rest.
  const auto fit = [&](int column, int cells) {
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    rows_->setColumnWidth(column,
                          std::max(cells * cell, metrics.horizontalAdvance(title) + 2 * cell));
  };
  if (!columnCells_.empty()) {
    for (std::size_t column = 0; column < columnCells_.size(); ++column)
      fit(static_cast<int>(column), columnCells_[column]);
  } else if (filter_ == nullptr) {
    fit(0, 6);
    fit(1, 14);
    fit(2, 28);
  } else {
    fit(0, 38);
    fit(1, 18);
  }
}

// Both hide() and show() come through here. The keyboard has to move before the frame hides, or Qt
// would pass it on by itself. The move can make the focusChanged handler call hide() again; by
// then the keyboard is outside the list, so that call moves nothing.
void ReportList::setVisible(bool visible) {
  if (!visible && parentWidget() != nullptr && isAncestorOf(QApplication::focusWidget()))
    parentWidget()->setFocus(Qt::OtherFocusReason);
  QFrame::setVisible(visible);
}

// A row outside the model is ignored, so an empty list keeps no current row and CurrentRow gives
// -1.
void ReportList::ResetCurrent(int row) {
  if (row < 0 || row >= rows_->model()->rowCount()) return;
  const QModelIndex current = rows_->model()->index(row, 0);
  rows_->setCurrentIndex(current);
  rows_->scrollTo(current);
}

int ReportList::CurrentRow() const {
  const QModelIndex current = rows_->currentIndex();
  return current.isValid() ? current.row() : -1;
}

QString ReportList::FilterText() const {
  return filter_ != nullptr ? filter_->text() : QString();
}

void ReportList::AddChoices(const QString& name, const QStringList& choices) {
  choices_ = new QComboBox(this);
  choices_->setObjectName(objectName() + QStringLiteral("Choice"));
  choices_->setAccessibleName(name);
  choices_->addItems(choices);
  // The signal is connected after the items are added, as adding the first makes it current and
  // would emit ChoiceMade.
  connect(choices_, &QComboBox::currentIndexChanged, this, &ReportList::ChoiceMade);
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, choices_);
}

int ReportList::Choice() const {
  return choices_ != nullptr ? choices_->currentIndex() : 0;
}

// A double click has already made its row current, so its index is not needed; without a current
// row nothing is emitted.
void ReportList::Choose() {
  const int row = CurrentRow();
  if (row >= 0) emit Chosen(row);
}

// Returning true keeps the key from the widget it was meant for, so Enter is used up even when no
// row is current.
bool ReportList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Choose();
      return true;
    case Qt::Key_Escape:
      // The keyboard goes where Closed puts it before the list hides, never to the next control.
      emit Closed();
      hide();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // From the field, the keys that choose a row go to the list.
      if (watched == filter_) {
        // The copy passes this filter again with rows_ as the watched object, falls to the break
        // and reaches the tree, while the keyboard stays in the field.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(rows_, &copy);
        return true;
      }
      break;
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace quillon
