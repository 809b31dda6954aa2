/*
 * Turns key presses in the main window into its commands through an application-wide event filter,
 * installed at construction and removed at destruction. A key release in the data tree is handled
 * first, so Enter, Up or Down shows the selected entry. A press that reaches any widget of the
 * main window first goes to the tree popup's Ctrl+S shortcut, then to FormKeyDown, which either
 * runs a command and swallows the key or lets it through.
 */
#include "ui/formkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include "search/quickfind.h"
#include "search/searchcommands.h"
#include "store/sender.h"
#include "tree/datatree.h"
#include "tree/entrydisplay.h"

namespace tv {

FormKeys::FormKeys(Parts parts, QuickFind& quickfind, SearchCommands& search, DataTree& tree,
                   EntryDisplay& display)
    : parts_(parts), quickfind_(quickfind), search_(search), data_tree_(tree), display_(display) {
  setObjectName(QStringLiteral("formkeys"));
  qApp->installEventFilter(this);
}

FormKeys::~FormKeys() {
  // The check keeps destruction working when the application object is already gone.
  if (qApp) qApp->removeEventFilter(this);
}

bool FormKeys::KeysAct() const {
  // Both conditions are read again on every key, so nothing about them is stored here.
  return parts_.about_button->isEnabled() && !quickfind_.Running();
}

bool FormKeys::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!KeysAct()) return false;
  if (key == Qt::Key_Slash) {
    quickfind_.StartQuickFind();
    return true;
  }
  // Slash acts whatever the modifiers; every other command needs Ctrl, with Shift and Alt ignored.
  if (!(modifiers & Qt::ControlModifier)) return false;
  switch (key) {
    case Qt::Key_A:
      Q_EMIT AboutWanted();
      return true;
    case Qt::Key_H:
      Q_EMIT HelpWanted();
      return true;
    case Qt::Key_O:
    case Qt::Key_P:
      Q_EMIT OptionsWanted();
      return true;
    case Qt::Key_Q:
    case Qt::Key_X:
      Q_EMIT ExitWanted();
      return true;
    case Qt::Key_R:
      data_tree_.refreshtreetoolbuttonClick();
      return true;
    case Qt::Key_S:
      search_.mm_searchClick(SearchCommands::Command::Global);
      return true;
    case Qt::Key_B:
      display_.tvClick(Sender::Window);
      return true;
    case Qt::Key_2:  // only the keypad's
      // Qt marks keypad keys with KeypadModifier, so Ctrl with the main-row 2 falls through
      // unhandled.
      if (!(modifiers & Qt::KeypadModifier)) return false;
      display_.tvClick(Sender::Window);
      return true;
    default:
      return false;
  }
}

void FormKeys::tvKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down)
    display_.tvClick(Sender::DataTree);
}

bool FormKeys::MeantForWindow(QObject* watched) const {
  const auto* widget = qobject_cast<const QWidget*>(watched);
  return widget && widget->window() == parts_.window;
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease && watched == parts_.tree) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key repeats its press; the entry is shown once it is let go.
    if (!key->isAutoRepeat()) tvKeyUp(key->key());
    // Returning false lets the release reach the tree as usual.
    return false;
  }
  // A press in another top-level window, such as a dialog, has a different window() and passes
  // untouched.
  if (event->type() != QEvent::KeyPress || !MeantForWindow(watched)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The data tree's popup menu has its shortcuts before the window.
  if (watched == parts_.tree && key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier) &&
      search_.PopupShortcut(key->modifiers() & Qt::AltModifier))
    return true;
  return FormKeyDown(key->key(), key->modifiers());
}

}  // namespace tv
