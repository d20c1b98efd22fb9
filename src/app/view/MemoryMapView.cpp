// SPDX-License-Identifier: MIT
#include "app/view/MemoryMapView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quillon {

namespace {

// The picture's colours, as its SVG has them.
QColor FillOf(MapPicture::Fill fill) {
  // Fills are painted by value, with no look at the theme. An alpha of 204 out of 255 leaves a
  // collision 80% opaque, so what was painted before it still shows through.
  switch (fill) {
    case MapPicture::Fill::Scale:
      return QColor(0xF2, 0xF2, 0xF2);
    case MapPicture::Fill::Tick:
      return QColor(0x40, 0x40, 0x40);
    case MapPicture::Fill::Area:
      return QColor(0xDD, 0xE8, 0xF3);
    case MapPicture::Fill::Block:
      return QColor(0xA9, 0xCD, 0xE6);
    case MapPicture::Fill::Collision:
      return QColor(0xD7, 0x30, 0x1F, 204);
    case MapPicture::Fill::Limit:
      return QColor(Qt::black);
    case MapPicture::Fill::Leader:
      return QColor(0xE4, 0xE4, 0xE4, 178);
  }
  return QColor();
}

// No value means the shape is drawn without a border, which paintEvent turns into Qt::NoPen.
std::optional<QColor> OutlineOf(MapPicture::Fill fill) {
  switch (fill) {
    case MapPicture::Fill::Scale:
      return QColor(0x80, 0x80, 0x80);
    case MapPicture::Fill::Area:
      return QColor(0x6B, 0x8F, 0xB5);
    case MapPicture::Fill::Block:
      return QColor(0x3B, 0x6E, 0x99);
    default:
      return std::nullopt;
  }
}

QRectF RectOf(const MapRect& rect) {
  return QRectF(rect.x, rect.y, rect.width, rect.height);
}

// The picture, painted at its own size.
class MapCanvas : public QWidget {
 public:
  // The canvas keeps a reference to the view's picture, not a copy, so that picture has to stay
  // alive for as long as the canvas can paint.
  MapCanvas(QWidget* parent, const MapPicture& picture) : QWidget(parent), picture_(picture) {
    setAutoFillBackground(true);
    QPalette ground = palette();
    // The picture's colours are fixed, so its ground is white under every theme. Auto fill paints
    // the Window role, hence the change to that role.
    ground.setColor(QPalette::Window, Qt::white);
    setPalette(ground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Shapes are painted in list order, later ones over earlier ones, and all texts come on top.
    // Brush and pen are set anew for each shape because the painter keeps them from the one
    // before.
    for (const MapPicture::Shape& shape : picture_.shapes) {
      painter.setBrush(FillOf(shape.fill));
      const std::optional<QColor> outline = OutlineOf(shape.fill);
      painter.setPen(outline ? QPen(*outline, 1) : QPen(Qt::NoPen));
      if (shape.fill == MapPicture::Fill::Leader) {
        // A leader is a free quadrilateral: eight numbers, read as the x and y of four corners in
        // drawing order.
        const double* p = shape.leader;
        painter.drawPolygon(QPolygonF(
            {QPointF(p[0], p[1]), QPointF(p[2], p[3]), QPointF(p[4], p[5]), QPointF(p[6], p[7])}));
      } else {
        painter.drawRect(RectOf(shape.rect));
      }
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const MapPicture::Text& text : picture_.texts) {
      font.setPixelSize(static_cast<int>(std::lround(text.size)));
      font.setBold(text.bold);
      painter.setFont(font);
      painter.setPen(text.alert ? QColor(0xB0, 0x1C, 0x0E) : QColor(Qt::black));
      const QString words = QString::fromUtf8(text.text);
      // The width is measured after setFont, since it depends on the size and weight just set. A
      // text with `end` has its right edge at x: with x 100 and a width of 30 it starts at 70. The
      // y is the baseline.
      const double width = painter.fontMetrics().horizontalAdvance(words);
      painter.drawText(QPointF(text.end ? text.x - width : text.x, text.y), words);
    }
  }

 private:
  const MapPicture& picture_;
};

}  // namespace

// A block of the map: a control over its column of the picture, which it frames when the keyboard
// or the mouse is on it.
class MapBlockControl : public QAbstractButton {
 public:
  MapBlockControl(QWidget* parent, MemoryMapView& map, std::size_t index)
      : QAbstractButton(parent), map_(map), index_(index) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // A mouse click and the keys that the base class takes as a press, such as Space, arrive here;
    // Return and Enter call Choose directly in keyPressEvent.
    connect(this, &QAbstractButton::clicked, this, [this] { map_.Choose(index_); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // An idle control paints nothing, so the canvas below shows through.
    if (!hasFocus() && !hovered_) return;
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), hasFocus() ? 3 : 1));
    // The inset keeps the thicker frame inside the control. At a width of 20 the side lines lie at
    // 1 and 18, so the 3 pixel focus pen covers 0 to 2 and 17 to 19.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
  void focusInEvent(QFocusEvent* event) override {
    QAbstractButton::focusInEvent(event);
    map_.Tell(index_);
  }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    Hover();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    QAbstractButton::mouseMoveEvent(event);
    Hover();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    // The line goes back to the focused block, if there is one, rather than staying on the block
    // the mouse left.
    map_.Untell();
    update();
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        map_.Choose(index_);
        return;
      case Qt::Key_Left:
      case Qt::Key_Up:
        map_.Step(-1);
        return;
      case Qt::Key_Right:
      case Qt::Key_Down:
        map_.Step(1);
        return;
      default:
        QAbstractButton::keyPressEvent(event);
    }
  }

 private:
  void Hover() {
    // Mouse moves come in a stream, so only the first call after entering tells and repaints;
    // leaveEvent arms it again.
    if (hovered_) return;
    hovered_ = true;
    map_.Tell(index_);
    update();
  }

  MemoryMapView& map_;
  std::size_t index_;
  bool hovered_ = false;  // the mouse is over it
};

MemoryMapView::MemoryMapView(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("MemoryMap"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // A widget without a cursor of its own shows its parent's, so the map sets the arrow.
  setCursor(Qt::ArrowCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  title_ = new QLabel(tr("Memory map"), this);
  title_->setObjectName(QStringLiteral("MemoryMapTitle"));
  layout->addWidget(title_);
  told_ = new QLabel(this);
  told_->setObjectName(QStringLiteral("MemoryMapBlock"));
  told_->setTextInteractionFlags(Qt::NoTextInteraction);
  told_->setWordWrap(true);
  layout->addWidget(told_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("MemoryMapPicture"));
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The canvas keeps its fixed size and the area scrolls over it, instead of stretching it to the
  // viewport.
  scroll_->setWidgetResizable(false);
  layout->addWidget(scroll_, 1);
  // A click elsewhere, in the report or on another control, takes the keyboard out of the map,
  // and the map closes. Another window taking the keyboard for a while does not close it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // `now` is null when the application loses the keyboard, and a dialog has another window(), so
    // neither closes the map. Focus moving between the blocks is let through by isAncestorOf.
    if (isVisible() && now != nullptr && now->window() == window() && !isAncestorOf(now)) hide();
  });
  hide();
}

void MemoryMapView::Open(std::vector<LoadMap> maps) {
  // The picture's blocks hold indices into maps_, which Describe and Choose follow, so the two are
  // replaced together and the layout reads the member, `maps` having been moved from.
  maps_ = std::move(maps);
  picture_ = LayOutMap(maps_);
  // The old controls are children of the old canvas and die with it in setWidget below, so their
  // pointers are dropped first.
  controls_.clear();
  canvas_ = new MapCanvas(scroll_, picture_);
  canvas_->setObjectName(QStringLiteral("MemoryMapCanvas"));
  // Rounding up keeps a fractional last pixel: a width of 300.2 gives 301.
  canvas_->setFixedSize(static_cast<int>(std::ceil(picture_.width)),
                        static_cast<int>(std::ceil(picture_.height)));
  for (std::size_t i = 0; i < picture_.blocks.size(); ++i) {
    auto* control = new MapBlockControl(canvas_, *this, i);
    control->setGeometry(RectOf(picture_.blocks[i].rect).toAlignedRect());
    control->setAccessibleName(Describe(i));
    control->setToolTip(Describe(i));
    // A control's place in controls_ equals its block's index in picture_.blocks; Untell and Step
    // rely on that.
    controls_.push_back(control);
  }
  scroll_->setWidget(canvas_);  // takes the canvas, and deletes the one before
  title_->setText(maps_.empty()       ? tr("Memory map: no code block is loaded")
                  : maps_.size() == 1 ? tr("Memory map of 1 load")
                                      : tr("Memory map of %1 loads").arg(maps_.size()));
  // Cleared before the focus is set, because the first block's focusInEvent fills the line again
  // through Tell.
  told_->setText(QString());
  show();
  raise();
  if (!controls_.empty()) {
    controls_.front()->setFocus(Qt::ShortcutFocusReason);
  } else {
    scroll_->setFocusPolicy(Qt::StrongFocus);
    scroll_->setFocus(Qt::ShortcutFocusReason);
  }
}

void MemoryMapView::Place(const QRect& area) {
  setGeometry(area.adjusted(8, 8, -8, -8));
}

QWidget* MemoryMapView::BlockControl(std::size_t index) const {
  return index < controls_.size() ? controls_[index] : nullptr;
}

QString MemoryMapView::Told() const {
  return told_->text();
}

// `index` must be below picture_.blocks.size(). The summary is put in by the last arg, so a
// percent sign with a digit in it is not taken for a placeholder.
QString MemoryMapView::Describe(std::size_t index) const {
  const MapPicture::BlockPlace& place = picture_.blocks[index];
  const LoadMap& load = maps_[place.load];
  const MapBlock& block = load.areas[place.area].blocks[place.block];
  return tr("Load %1: %2").arg(load.number).arg(QString::fromUtf8(BlockSummary(block)));
}

void MemoryMapView::Tell(std::size_t index) {
  told_->setText(Describe(index));
}

void MemoryMapView::Untell() {
  const auto focused = std::find(controls_.begin(), controls_.end(), QApplication::focusWidget());
  if (focused != controls_.end()) {
    Tell(static_cast<std::size_t>(focused - controls_.begin()));
  } else {
    told_->setText(QString());
  }
}

void MemoryMapView::Choose(std::size_t index) {
  const MapPicture::BlockPlace& place = picture_.blocks[index];
  // place.block counts within one area, while the signal carries the block's own index from the
  // model.
  emit Chosen(place.load, maps_[place.load].areas[place.area].blocks[place.block].index);
}

void MemoryMapView::Step(int step) {
  if (controls_.empty()) return;
  const auto focused = std::find(controls_.begin(), controls_.end(), QApplication::focusWidget());
  const auto count = static_cast<int>(controls_.size());
  // With no block focused, counting starts from the first one, so a step forward goes to the
  // second and a step back to the last.
  const int at = focused != controls_.end() ? static_cast<int>(focused - controls_.begin()) : 0;
  MapBlockControl* next =
      controls_[static_cast<std::size_t>(((at + step) % count + count) % count)];
  next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  scroll_->ensureWidgetVisible(next, 8, 8);
}

// Qt passes a child's Tab up through its parents to this override. Returning true, even with no
// blocks, tells Qt the key is dealt with.
bool MemoryMapView::focusNextPrevChild(bool next) {
  // Tab and Shift+Tab go round the blocks and stay in the map.
  Step(next ? 1 : -1);
  return true;
}

// Keys that the focused block or the scroll area ignores, Escape among them, travel up the parents
// to here.
void MemoryMapView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // The keyboard goes where Closed puts it before the map hides, never to the next control.
    emit Closed();
    // If a receiver of Closed moved the keyboard within the window, the focusChanged handler has
    // hidden the map already and this does nothing more.
    hide();
    return;
  }
  // Other keys stay in the map: they are not the report's.
  event->accept();
}

}  // namespace quillon
