// SPDX-License-Identifier: MIT
#include "app/control/ReportClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <utility>

#include "app/view/ReportView.h"

namespace quillon {

namespace {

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

void ReportClipboard::Copy() const {
  if (!view_.HasSelection()) return;
  // The clipboard lets go of an earlier copy first, so that two large copies are never held at
  // once.
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setMimeData(
      new CopiedText(view_.TextBetween(view_.Anchor(), view_.Caret())));
}

void ReportClipboard::Publish() {
  // The primary selection is told where the selection lies; its text is made only if asked for.
  QClipboard* clipboard = QApplication::clipboard();
  if (!view_.HasSelection() || !clipboard->supportsSelection()) return;
  auto* primary = new LazySelection(&view_, view_.Anchor(), view_.Caret());
  clipboard->setMimeData(primary, QClipboard::Selection);
  primary_ = primary;
}

void ReportClipboard::Keep() {
  if (auto* primary = static_cast<LazySelection*>(primary_.data())) primary->Keep();
}

}  // namespace quillon
