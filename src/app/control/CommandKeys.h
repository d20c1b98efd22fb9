// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>
#include <functional>
#include <vector>

#include "app/control/InputController.h"

class QAction;

namespace quillon {

class ReportView;

// The commands of the report view, each one QAction with its keys: the keys run it and the
// view's context menu offers it, in this order.
enum class ReportCommand {
  Copy,
  SelectAll,
  Find,
  FindNext,
  FindPrevious,
  GoTo,
  Follow,
  References,
  Outline,
  MemoryMap,
  Back,
  Forward,
  NextSection,
  PreviousSection,
  Bytes,
  Changes,
  NextChange,
  PreviousChange,
  Findings,
  NextFinding,
  PreviousFinding,
  Reload,
};

// The view's commands: their keys, wherever the keyboard is in the view, and the context menu,
// which offers every command with its keys and greys out those with nothing to act on now.
class CommandKeys : public InputController {
 public:
  explicit CommandKeys(ReportView& view);

  // The command's action, to connect to or to offer elsewhere.
  QAction* Command(ReportCommand command) const;

  bool KeyPress(QKeyEvent* event) override;
  bool ContextMenu(QContextMenuEvent* event) override;

 private:
  // One command: its menu text, its keys, where the keys work (Qt::WindowShortcut: anywhere in
  // the window, else in the view), what it does, and whether the menu offers it as possible now
  // (none: always). A separator goes before it in the menu when `group` is set.
  struct Declaration {
    ReportCommand command;
    const char* text;
    QList<QKeySequence> keys;
    Qt::ShortcutContext context;
    bool group;
    std::function<void(ReportView&)> run;
    std::function<bool(const ReportView&)> possible;
  };
  static std::vector<Declaration> Declarations();
  struct Entry {
    ReportCommand command;
    QAction* action;
    std::function<bool(const ReportView&)> possible;
    bool group;
  };

  ReportView& view_;
  std::vector<Entry> commands_;
};

}  // namespace quillon
