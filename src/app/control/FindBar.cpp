// SPDX-License-Identifier: MIT
#include "app/control/FindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>

namespace quillon {

namespace {

// The field's least width.
constexpr int kFieldWidth = 120;

}  // namespace

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ReportBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setCursor(Qt::ArrowCursor);
  // The field's row, and under it a second for "Match case" and the status where the area is too
  // narrow for one row.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  first_ = new QHBoxLayout;
  first_->setSpacing(6);
  second_ = new QHBoxLayout;
  second_->setSpacing(6);
  layout->addLayout(first_);
  layout->addLayout(second_);
  caption_ = new QLabel(this);
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("ReportBarText"));
  text_->setMinimumWidth(kFieldWidth);
  matchCase_ = new QCheckBox(tr("Match case"), this);
  matchCase_->setObjectName(QStringLiteral("ReportBarCase"));
  // Tab reaches "Match case" from the field; a click on it, or anywhere on the bar, leaves the
  // keyboard in the field, which stands for the bar.
  matchCase_->setFocusPolicy(Qt::TabFocus);
  // Finds the field's hex digit pairs ("CE 67", "ce67") in the bytes of the report's dumps.
  bytes_ = new QCheckBox(tr("Bytes"), this);
  bytes_->setObjectName(QStringLiteral("ReportBarBytes"));
  bytes_->setFocusPolicy(Qt::TabFocus);
  setFocusPolicy(Qt::ClickFocus);
  setFocusProxy(text_);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("ReportBarStatus"));
  status_->setMinimumWidth(70);
  first_->addWidget(caption_);
  first_->addWidget(text_, 1);
  first_->addWidget(matchCase_);
  first_->addWidget(bytes_);
  first_->addWidget(status_);
  hide();
  text_->installEventFilter(this);
  matchCase_->installEventFilter(this);
  bytes_->installEventFilter(this);
  connect(text_, &QLineEdit::textEdited, this, &FindBar::Edited);
  connect(matchCase_, &QCheckBox::toggled, this, &FindBar::Edited);
  connect(bytes_, &QCheckBox::toggled, this, &FindBar::Edited);
}

void FindBar::Open(Mode mode, const QString& text, bool matchCase) {
  mode_ = mode;
  const bool find = mode == Mode::Find;
  caption_->setText(find ? tr("Find:") : tr("Go to:"));
  const QString placeholder = find ? QString() : tr("address, label or :line");
  text_->setPlaceholderText(placeholder);
  // Wide enough for the whole placeholder, as the field draws it.
  const QFontMetrics metrics(text_->font());
  QStyleOptionFrame frame;
  frame.initFrom(text_);
  frame.lineWidth = text_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, text_);
  const QMargins margins = text_->textMargins();
  // QLineEdit keeps two pixels each side of its text, and room for the caret.
  const int inner = metrics.horizontalAdvance(placeholder) + 2 * 2 + margins.left() +
                    margins.right() + std::max(0, -metrics.minLeftBearing()) +
                    std::max(0, -metrics.minRightBearing()) + 1;
  text_->setMinimumWidth(std::max(
      kFieldWidth,
      text_->style()
          ->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, metrics.height()), text_)
          .width()));
  matchCase_->setVisible(find);
  bytes_->setVisible(find);
  text_->setText(text);
  matchCase_->setChecked(matchCase);
  SetStatus(QString());
  show();
  raise();
  text_->setFocus(Qt::ShortcutFocusReason);
  text_->selectAll();
}

QString FindBar::Text() const {
  return text_->text();
}

bool FindBar::MatchCase() const {
  return matchCase_->isChecked();
}

bool FindBar::Bytes() const {
  return bytes_->isChecked();
}

void FindBar::SetStatus(const QString& text) {
  status_->setText(text);
  // The status is also the field's description, which a screen reader tells as it changes while
  // the keyboard is in the field.
  text_->setAccessibleDescription(text);
  Reposition();
}

void FindBar::setVisible(bool visible) {
  if (!visible && parentWidget() != nullptr && isAncestorOf(QApplication::focusWidget()))
    parentWidget()->setFocus(Qt::OtherFocusReason);
  QFrame::setVisible(visible);
}

bool FindBar::focusNextPrevChild(bool next) {
  // While finding, Tab goes from the field to "Match case" and "Bytes" and stays in the bar.
  if (mode_ != Mode::Find) return QFrame::focusNextPrevChild(next);
  QWidget* const order[] = {text_, matchCase_, bytes_};
  int at = 0;
  while (at < 2 && !order[at]->hasFocus()) ++at;
  if (!order[at]->hasFocus()) at = 0;
  QWidget* to = order[(at + (next ? 1 : 2)) % 3];
  to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void FindBar::Place(const QRect& area) {
  area_ = area;
  Reposition();
}

void FindBar::Reposition() {
  // One row where the area is wide enough for it, else "Match case" and the status go under the
  // field, so that no control lies over another.
  Arrange(first_);
  if (layout()->minimumSize().width() > area_.width()) Arrange(second_);
  layout()->activate();
  const QSize size = sizeHint();
  resize(std::min(size.width(), area_.width()), size.height());
  move(std::max(area_.left(), area_.right() + 1 - width()), area_.top());
}

void FindBar::Arrange(QHBoxLayout* row) {
  if (row->indexOf(status_) >= 0) return;
  for (QWidget* widget : {static_cast<QWidget*>(matchCase_), static_cast<QWidget*>(bytes_),
                          static_cast<QWidget*>(status_)}) {
    layout()->removeWidget(widget);
    first_->removeWidget(widget);
    second_->removeWidget(widget);
    row->addWidget(widget);
  }
  if (row == second_) second_->addStretch(1);
  // A stretch left from the second row is taken away with it.
  if (row == first_)
    while (QLayoutItem* item = second_->takeAt(0)) delete item;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if ((watched != text_ && watched != matchCase_ && watched != bytes_) ||
      event->type() != QEvent::KeyPress)
    return QFrame::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit Entered(shift);
      return true;
    case Qt::Key_F3:
      if (mode_ == Mode::Find) emit Entered(shift);
      return true;
    case Qt::Key_Escape:
      emit CloseRequested();
      return true;
    default:
      return QFrame::eventFilter(watched, event);
  }
}

}  // namespace quillon
