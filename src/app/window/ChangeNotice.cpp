// SPDX-License-Identifier: MIT
#include "app/window/ChangeNotice.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quillon {

ChangeNotice::ChangeNotice(QAbstractScrollArea* view) : QFrame(view), view_(view) {
  setObjectName(QStringLiteral("ChangeNotice"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setCursor(Qt::ArrowCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 4, 2);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("ChangeNoticeText"));
  text_->setForegroundRole(QPalette::ToolTipText);
  reload_ = new QPushButton(tr("Reload (F5)"), this);
  reload_->setObjectName(QStringLiteral("ChangeNoticeReload"));
  reload_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(text_, 1);
  layout->addWidget(reload_);
  connect(reload_, &QPushButton::clicked, this, &ChangeNotice::ReloadClicked);
  view_->installEventFilter(this);
  hide();
}

void ChangeNotice::Tell(const QString& path) {
  text_->setText(
      tr("%1 has changed on disk. F5 reloads the report.").arg(QFileInfo(path).fileName()));
  setToolTip(path);
  reload_->show();
  Place();
  show();
  raise();
}

void ChangeNotice::TellChanges(const QString& text) {
  text_->setText(text);
  setToolTip(QString());
  reload_->hide();
  Place();
  show();
  raise();
  // Shown without the keyboard going there: a screen reader hears it as an alert.
  text_->setAccessibleName(text);
  QAccessibleEvent alert(text_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void ChangeNotice::Place() {
  const QRect area = view_->viewport()->geometry();
  const int height = sizeHint().height();
  setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool ChangeNotice::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Resize && isVisible()) Place();
  return QFrame::eventFilter(watched, event);
}

}  // namespace quillon
