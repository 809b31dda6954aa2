// What the editing commands and the tip dialogs work on, handed over by the
// window once, and the events they announce to the other subsystems.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace tv {

class DataTree;
class Dialogs;
class EntryDisplay;
class EntryTable;
class EventPump;
class ImageList;
class Settings;
class StatusPanels;
struct ProgramState;

class EditEvents : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  // A command begins or ends: the menu captions follow.
  void CaptionsStale();
  // The row count names the current record.
  void RowCountStale();
  // An entry's name changed (node id text, new name): its bookmark follows.
  // A folder's rename re-sorts the bookmarks as the bookmark order says, a
  // tip's alphabetically.
  void FolderRenamed(const QString& id, const QString& name);
  void TipRenamed(const QString& id, const QString& name);
  // A deleted entry was bookmarked (node id text): its bookmark goes too.
  void FavouriteDeleted(const QString& id);
};

// What a long editing command asks of the window: every control the user
// could start another command from, off and on again.
class CommandControls {
 public:
  virtual ~CommandControls() = default;
  virtual void TurnOffEverything() = 0;
  virtual void TurnOnEverything() = 0;
};

struct EditContext {
  QWidget* window;            // the parent of the dialogs
  QTreeWidget* tree;          // the data tree tv
  QStackedWidget* pages;      // pc
  QPlainTextEdit* text_view;  // tzMemo1, off while a tip dialog is open
  const ImageList* images;
  EntryTable& entries;
  Settings& settings;
  ProgramState& state;
  Dialogs& dialogs;
  StatusPanels& status;
  DataTree& data_tree;
  EntryDisplay& display;
  EditEvents& events;
  QLabel* message;  // errmsg: refusals in red, progress in green
  EventPump& pump;  // window messages during a long deletion
  CommandControls& controls;
};

}  // namespace tv
