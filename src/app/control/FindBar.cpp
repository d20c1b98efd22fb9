// SPDX-License-Identifier: MIT
#include "app/control/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace quillon {

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ReportBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setCursor(Qt::ArrowCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(6);
  caption_ = new QLabel(this);
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("ReportBarText"));
  text_->setMinimumWidth(120);
  matchCase_ = new QCheckBox(tr("Match case"), this);
  matchCase_->setObjectName(QStringLiteral("ReportBarCase"));
  // Tab reaches "Match case" from the field; a click on it, or anywhere on the bar, leaves the
  // keyboard in the field, which stands for the bar.
  matchCase_->setFocusPolicy(Qt::TabFocus);
  setFocusPolicy(Qt::ClickFocus);
  setFocusProxy(text_);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("ReportBarStatus"));
  status_->setMinimumWidth(70);
  layout->addWidget(caption_);
  layout->addWidget(text_);
  layout->addWidget(matchCase_);
  layout->addWidget(status_);
  hide();
  text_->installEventFilter(this);
  matchCase_->installEventFilter(this);
  connect(text_, &QLineEdit::textEdited, this, &FindBar::Edited);
  connect(matchCase_, &QCheckBox::toggled, this, &FindBar::Edited);
}

void FindBar::Open(Mode mode, const QString& text, bool matchCase) {
  mode_ = mode;
  const bool find = mode == Mode::Find;
  caption_->setText(find ? tr("Find:") : tr("Go to:"));
  text_->setPlaceholderText(find ? QString() : tr("address, label or :line"));
  matchCase_->setVisible(find);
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

void FindBar::SetStatus(const QString& text) {
  status_->setText(text);
  // The status is also the field's description, which a screen reader tells as it changes while
  // the keyboard is in the field.
  text_->setAccessibleDescription(text);
  Reposition();
}

bool FindBar::focusNextPrevChild(bool next) {
  // While finding, Tab goes between the field and "Match case" and stays in the bar.
  if (mode_ != Mode::Find) return QFrame::focusNextPrevChild(next);
  QWidget* to = text_->hasFocus() ? static_cast<QWidget*>(matchCase_) : text_;
  to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void FindBar::Place(const QRect& area) {
  area_ = area;
  Reposition();
}

void FindBar::Reposition() {
  const QSize size = sizeHint();
  resize(std::min(size.width(), area_.width()), size.height());
  move(std::max(area_.left(), area_.right() + 1 - width()), area_.top());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if ((watched != text_ && watched != matchCase_) || event->type() != QEvent::KeyPress)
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
