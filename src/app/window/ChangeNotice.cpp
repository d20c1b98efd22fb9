// SPDX-License-Identifier: MIT
#include "app/window/ChangeNotice.h"

#include <QAccessible>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/view/ReportAccessible.h"

namespace quillon {

// Builds a one-row panel that starts hidden and is reused for each notice. Tell and TellChanges
// first decide whether the reload button is seen, then pass text and tooltip to Show, which fills
// the label, makes the panel visible and announces it. The close button only hides the panel, and
// the reload button only emits ReloadClicked, so the reloading itself is up to whoever connects to
// that signal.
ChangeNotice::ChangeNotice(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ChangeNotice"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setCursor(Qt::ArrowCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 2, 2);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("ChangeNoticeText"));
  text_->setForegroundRole(QPalette::ToolTipText);
  reload_ = new QPushButton(tr("Reload (F5)"), this);
  reload_->setObjectName(QStringLiteral("ChangeNoticeReload"));
  reload_->setFocusPolicy(Qt::NoFocus);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("ChangeNoticeClose"));
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close_->setAutoRaise(true);
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setToolTip(tr("Close (Escape)"));
  close_->setAccessibleName(tr("Close"));
  // The text takes the room the buttons leave.
  layout->addWidget(text_, 1);
  layout->addWidget(reload_, 0);
  layout->addWidget(close_, 0);
  connect(reload_, &QPushButton::clicked, this, &ChangeNotice::ReloadClicked);
  connect(close_, &QToolButton::clicked, this, &QWidget::hide);
  MarkAsAlert(this);
  // An explicit hide keeps the still empty notice from appearing when its parent is shown.
  hide();
}

void ChangeNotice::Tell(const QString& path) {
  // An earlier TellChanges may have left the button hidden.
  reload_->show();
  // For /a/b/x.app the text names x.app and the tooltip gives the whole path.
  Show(tr("%1 has changed on disk. F5 reloads the report.").arg(QFileInfo(path).fileName()), path);
}

void ChangeNotice::TellChanges(const QString& text) {
  reload_->hide();
  // The empty tip clears the path that an earlier Tell set.
  Show(text, QString());
}

void ChangeNotice::Show(const QString& text, const QString& tip) {
  text_->setText(text);
  setToolTip(tip);
  // Shown without the keyboard going there: a screen reader hears it as an alert, by its name.
  setAccessibleName(text);
  show();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

}  // namespace quillon
