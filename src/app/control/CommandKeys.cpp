// SPDX-License-Identifier: MIT
#include "app/control/CommandKeys.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <utility>

#include "app/control/ByteControl.h"
#include "app/control/CaretKeys.h"
#include "app/control/ChangeControl.h"
#include "app/control/FindFlow.h"
#include "app/control/FindingControl.h"
#include "app/control/JumpControl.h"
#include "app/control/MapControl.h"
#include "app/control/ReportClipboard.h"
#include "app/view/ReportView.h"

namespace quillon {

// Every command of the view, declared once: adding a command is adding its line here and its
// name to ReportCommand.
std::vector<CommandKeys::Declaration> CommandKeys::Declarations() {
  // Qt gives a standard key's bindings for the platform, possibly several for one command, so the
  // field holds a list; the second helper wraps a single fixed combination to fit it.
  const auto keys = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
  const auto key = [](QKeyCombination combination) {
    return QList<QKeySequence>{QKeySequence(combination)};
  };
  // The context decides the path a key takes: the constructor adds only actions with another
  // context than the widget one to the view, and the rest are run from KeyPress.
  constexpr Qt::ShortcutContext view = Qt::WidgetShortcut;
  constexpr Qt::ShortcutContext window = Qt::WindowShortcut;
  return {
      {ReportCommand::Copy, QT_TRANSLATE_NOOP("quillon::ReportView", "&Copy"),
       keys(QKeySequence::Copy), view, false, [](ReportView& v) { v.Clipboard().Copy(); },
       [](const ReportView& v) { return v.HasSelection(); }},
      {ReportCommand::SelectAll, QT_TRANSLATE_NOOP("quillon::ReportView", "Select &All"),
       keys(QKeySequence::SelectAll), view, false, [](ReportView& v) { v.Keys().SelectAll(); },
       nullptr},
      {ReportCommand::Find, QT_TRANSLATE_NOOP("quillon::ReportView", "&Find..."),
       keys(QKeySequence::Find), window, true, [](ReportView& v) { v.Find().OpenFind(); }, nullptr},
      // With nothing to look for yet, F3 opens the bar.
      {ReportCommand::FindNext, QT_TRANSLATE_NOOP("quillon::ReportView", "Find &Next"),
       key(Qt::Key_F3), view, false, [](ReportView& v) { v.Find().FindAgain(false); }, nullptr},
      {ReportCommand::FindPrevious, QT_TRANSLATE_NOOP("quillon::ReportView", "Find &Previous"),
       key(Qt::SHIFT | Qt::Key_F3), view, false, [](ReportView& v) { v.Find().FindAgain(true); },
       nullptr},
      {ReportCommand::GoTo, QT_TRANSLATE_NOOP("quillon::ReportView", "&Go to..."),
       key(Qt::CTRL | Qt::Key_G), window, false, [](ReportView& v) { v.Find().OpenGoTo(); },
       nullptr},
      {ReportCommand::Follow, QT_TRANSLATE_NOOP("quillon::ReportView", "F&ollow"), key(Qt::Key_F12),
       view, true, [](ReportView& v) { v.Jumps().FollowOrList(); },
       [](const ReportView& v) { return v.Jumps().Leads(v.Caret()); }},
      {ReportCommand::References, QT_TRANSLATE_NOOP("quillon::ReportView", "&References"),
       key(Qt::SHIFT | Qt::Key_F12), view, false,
       [](ReportView& v) { v.Jumps().ReferencesAtCaret(); },
       [](const ReportView& v) { return v.Jumps().AddressAt(v.Caret()).has_value(); }},
      {ReportCommand::Outline, QT_TRANSLATE_NOOP("quillon::ReportView", "O&utline..."),
       key(Qt::CTRL | Qt::SHIFT | Qt::Key_O), window, false,
       [](ReportView& v) { v.Jumps().OpenOutline(); }, nullptr},
      {ReportCommand::MemoryMap, QT_TRANSLATE_NOOP("quillon::ReportView", "&Memory Map..."),
       key(Qt::CTRL | Qt::SHIFT | Qt::Key_M), window, false,
       [](ReportView& v) { v.MemoryMap().Open(); }, nullptr},
      {ReportCommand::Back, QT_TRANSLATE_NOOP("quillon::ReportView", "&Back"),
       key(Qt::ALT | Qt::Key_Left), view, false, [](ReportView& v) { v.Jumps().Back(); },
       [](const ReportView& v) { return v.Jumps().Places().CanGoBack(); }},
      {ReportCommand::Forward, QT_TRANSLATE_NOOP("quillon::ReportView", "For&ward"),
       key(Qt::ALT | Qt::Key_Right), view, false, [](ReportView& v) { v.Jumps().Forward(); },
       [](const ReportView& v) { return v.Jumps().Places().CanGoForward(); }},
      {ReportCommand::NextSection, QT_TRANSLATE_NOOP("quillon::ReportView", "Next &Section"),
       key(Qt::ALT | Qt::Key_Down), view, false, [](ReportView& v) { v.Jumps().NextSection(); },
       [](const ReportView& v) {
         return v.Jumps().Places().NextSection(v.Caret().line).has_value();
       }},
      {ReportCommand::PreviousSection,
       QT_TRANSLATE_NOOP("quillon::ReportView", "Previous S&ection"), key(Qt::ALT | Qt::Key_Up),
       view, false, [](ReportView& v) { v.Jumps().PreviousSection(); },
       [](const ReportView& v) {
         return v.Jumps().Places().PreviousSection(v.Caret().line).has_value();
       }},
      {ReportCommand::Bytes, QT_TRANSLATE_NOOP("quillon::ReportView", "&Dump or Listing"),
       key(Qt::CTRL | Qt::Key_B), view, false, [](ReportView& v) { v.Bytes().Jump(); },
       [](const ReportView& v) { return v.Bytes().CanJump(); }},
      {ReportCommand::Changes, QT_TRANSLATE_NOOP("quillon::ReportView", "C&hanges..."),
       key(Qt::CTRL | Qt::SHIFT | Qt::Key_D), window, true,
       [](ReportView& v) { v.Changes().OpenList(); }, nullptr},
      {ReportCommand::NextChange, QT_TRANSLATE_NOOP("quillon::ReportView", "Ne&xt Change"),
       key(Qt::Key_F7), view, false, [](ReportView& v) { v.Changes().Step(false); },
       [](const ReportView& v) { return v.Changes().Any(); }},
      {ReportCommand::PreviousChange, QT_TRANSLATE_NOOP("quillon::ReportView", "Pre&vious Change"),
       key(Qt::SHIFT | Qt::Key_F7), view, false, [](ReportView& v) { v.Changes().Step(true); },
       [](const ReportView& v) { return v.Changes().Any(); }},
      {ReportCommand::Findings, QT_TRANSLATE_NOOP("quillon::ReportView", "F&indings..."),
       key(Qt::CTRL | Qt::SHIFT | Qt::Key_E), window, true,
       [](ReportView& v) { v.Findings().OpenList(); }, nullptr},
      {ReportCommand::NextFinding, QT_TRANSLATE_NOOP("quillon::ReportView", "Next Fi&nding"),
       key(Qt::Key_F8), view, false, [](ReportView& v) { v.Findings().Step(false); },
       [](const ReportView& v) { return v.Findings().Any(); }},
      {ReportCommand::PreviousFinding,
       QT_TRANSLATE_NOOP("quillon::ReportView", "Previous Findin&g"), key(Qt::SHIFT | Qt::Key_F8),
       view, false, [](ReportView& v) { v.Findings().Step(true); },
       [](const ReportView& v) { return v.Findings().Any(); }},
      // The window makes the report anew: it answers the action's trigger.
      {ReportCommand::Reload, QT_TRANSLATE_NOOP("quillon::ReportView", "&Reload"), key(Qt::Key_F5),
       window, true, [](ReportView&) {}, nullptr},
  };
}

// Builds one action and one entry for each declaration, in the declared order, which is also the
// order in which keys are matched and the menu is filled. The view is the parent of the actions
// and deletes them; the entries hold plain pointers. The loop takes its declarations by non-const
// reference so that their functions can be moved out rather than copied.
CommandKeys::CommandKeys(ReportView& view) : view_(view) {
  for (Declaration& declaration : Declarations()) {
    // The text was only marked for translation in the table and is translated here, at run time.
    // The context named in the table has to stay the one ReportView::tr looks in, or the lookup
    // finds nothing and the menu shows the untranslated text.
    auto* action = new QAction(ReportView::tr(declaration.text), &view_);
    action->setShortcuts(declaration.keys);
    action->setShortcutContext(declaration.context);
    // Keys that work anywhere in the window go through Qt's shortcuts; the view's own keys reach
    // KeyPress, which runs the command whose keys they are.
    if (declaration.context != Qt::WidgetShortcut) view_.addAction(action);
    // The lambda keeps this and reads view_ through it, while the connection is tied to the view's
    // lifetime, so this object must exist for as long as an action can be triggered.
    QObject::connect(action, &QAction::triggered, &view_,
                     [this, run = std::move(declaration.run)] { run(view_); });
    // The declaration's possible function is moved away here, so nothing may use it after this;
    // the menu reads it from the entry.
    commands_.push_back(
        Entry{declaration.command, action, std::move(declaration.possible), declaration.group});
  }
}

// Searches by command, so callers do not depend on the order of the entries. A command without a
// declaration gives null.
QAction* CommandKeys::Command(ReportCommand command) const {
  for (const Entry& entry : commands_)
    if (entry.command == command) return entry.action;
  return nullptr;
}

// Runs the first command that has the pressed combination among its keys. The keypad flag is taken
// off first because it would make the combination differ from the declared one: Alt with the
// keypad's Left arrives as Alt, keypad and Left, and only without the flag equals the Alt+Left of
// Back.
bool CommandKeys::KeyPress(QKeyEvent* event) {
  // A command's keys run it.
  const QKeySequence pressed(
      QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
  for (const Entry& entry : commands_) {
    // Whole combinations are compared, modifiers included: Shift+F3 passes over FindNext, whose
    // key is F3, and stops at FindPrevious.
    if (entry.action->shortcuts().contains(pressed)) {
      // Triggering the action, rather than calling the command's function, also reaches other
      // receivers connected to it, which Reload needs because its own function is empty. The key
      // counts as handled even if the command finds nothing to do.
      entry.action->trigger();
      return true;
    }
  }
  // Keys of no command go on along the chain. CaretKeys looks only at Ctrl and Shift, so an
  // Alt+Left that got that far would move the caret as plain Left does.
  return InputController::KeyPress(event);
}

// Fills a temporary menu with the lasting actions, sets their enabled state for this one showing,
// and enables them all again afterwards. The menu does not own the actions added to it, so they
// outlive it.
bool CommandKeys::ContextMenu(QContextMenuEvent* event) {
  // The menu offers every command with its keys, greying out those with nothing to act on now;
  // their keys stay live, and do nothing then.
  QMenu menu(&view_);
  for (const Entry& entry : commands_) {
    // The test for an empty menu keeps a separator from coming first if the leading command is
    // ever one that starts a group.
    if (entry.group && !menu.isEmpty()) menu.addSeparator();
    // An empty function means always possible and has to be tested first, since calling an empty
    // std::function throws.
    entry.action->setEnabled(!entry.possible || entry.possible(view_));
    menu.addAction(entry.action);
  }
  // The menu key's menu opens at the caret, a click's where it was clicked.
  const QPoint at =
      event->reason() == QContextMenuEvent::Mouse
          ? event->globalPos()
          : view_.mapToGlobal(view_.inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft());
  // This call returns only once the menu has closed, so the states set above hold for as long as
  // it is open.
  menu.exec(at);
  // A disabled action ignores both its shortcut and trigger(). Left grey, Back would stay dead
  // after the next jump had given it a place to return to, because only the menu works out the
  // states.
  for (const Entry& entry : commands_) entry.action->setEnabled(true);
  return true;
}

}  // namespace quillon
