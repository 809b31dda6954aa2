// The main window's keys: FormKeyDown, the window's key preview (an
// application event filter that sees every key press meant for the window
// or one of its controls before the control does), and the data tree's
// Enter, Up and Down (tvKeyUp).
//
// Keys act only while the About button is enabled (not during start-up or
// a long deletion) and no quick find counts down; otherwise the key is the
// focused control's. Ctrl is looked at, Shift and Alt are not:
//
//   Ctrl+A         About...          (AboutWanted)
//   Ctrl+H         help page         (HelpWanted)
//   Ctrl+O, Ctrl+P options           (OptionsWanted)
//   Ctrl+Q, Ctrl+X exit              (ExitWanted)
//   Ctrl+R         refresh the tree  (DataTree::refreshtreetoolbuttonClick)
//   Ctrl+S         search everything (SearchCommands::mm_searchClick)
//   Ctrl+B         show the selected entry again (EntryDisplay::tvClick)
//   Ctrl+keypad 2  as Ctrl+B
//   /              quick find        (QuickFind::StartQuickFind)
//
// In the data tree its popup menu sees Ctrl+S and Ctrl+Alt+S first
// (SearchCommands::PopupShortcut). A key that runs a command goes no
// further; any other key reaches the control with the focus as usual.
#pragma once

#include <QObject>

class QTreeWidget;
class QWidget;

namespace tv {

class DataTree;
class EntryDisplay;
class QuickFind;
class SearchCommands;

class FormKeys : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QWidget* window = nullptr;        // the main window
    QWidget* about_button = nullptr;  // keys act only while it is enabled
    QTreeWidget* tree = nullptr;      // the data tree tv
  };

  FormKeys(Parts parts, QuickFind& quickfind, SearchCommands& search, DataTree& tree, EntryDisplay& display);
  ~FormKeys() override;

  // ---- Handlers ----------------------------------------------------------------
  // A key pressed in the window: whether it ran one of the window's commands.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // A key let go in the data tree: Enter, Up and Down show the selected entry.
  void tvKeyUp(int key);

 Q_SIGNALS:
  void AboutWanted();
  void HelpWanted();
  void OptionsWanted();
  void ExitWanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeysAct() const;
  bool MeantForWindow(QObject* watched) const;

  Parts parts_;
  QuickFind& quickfind_;
  SearchCommands& search_;
  DataTree& data_tree_;
  EntryDisplay& display_;
};

}  // namespace tv
