// Tmainform: the main window. It owns the tables, the program-wide values,
// the groups of controls and the subsystems, connects them once, and does
// the little that is its own (switching every control off and on, the
// events of the window). The work is done by:
//   Startup              start-up, shutdown (ui/startup.h)
//   DataTree             tree building and the tree cache (tree/datatree.h)
//   EntryDisplay         showing the selected entry, page changes (tree/entrydisplay.h)
//   FolderAttributesPage the folder attributes page (tree/folderpage.h)
//   MenuCaptions         popup captions, toolbar states and hints (ui/menuupdater.h)
//   ViewToggles          status bar and view switches (ui/viewtoggles.h)
//   Editing              new folders and tips, Modify, Delete (editing/editing.h)
//   AppExceptionHandler  the report of uncaught errors (ui/appexception.h)
//   Bookmarks            the bookmark commands and the bookmarks panel (bookmarks/bookmarks.h)
//   FormKeys             the window's keys and the data tree's (ui/formkeys.h)
//   Hints                hint timing and look, the view buttons' hints (ui/hints.h)
//   Printing             printing the shown entry (print/printing.h)
//   HelpCommands         the help page and the About box (help/helpcommands.h)
//   OptionsPage          the options page and its sub-pages (options/optionspage.h)
//   Maintenance          maintenance runs, backups (maintenance/maintenance.h, backupspage.h)
//   IntegrityCheck       the data integrity check (maintenance/integritycheck.h)
// and the controls are built by MainToolbar, TreePopup, Pages (ui/),
// QuickFind, SearchResultsPane (search/), BookmarksPanel (bookmarks/) and
// StatusPanels (platform/).
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "editing/editcontext.h"
#include "platform/webview.h"
#include "store/programstate.h"
#include "ui/startup.h"

class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeWidget;

namespace tv {

class AppExceptionHandler;
class BackupsPage;
class Bookmarks;
class BookmarksPanel;
class DataTree;
class Dialogs;
class EditEvents;
class Editing;
class EntryDisplay;
class EntryTable;
class EventPump;
class FolderAttributesPage;
class FormKeys;
class Hints;
class HelpCommands;
class ImageList;
class BackupStatusLine;
class IntegrityCheck;
class Maintenance;
class MainToolbar;
class MenuCaptions;
class OptionsPage;
class Pages;
class Printing;
class QuickFind;
class SearchResultsPane;
class Settings;
class StatusPanels;
class TreePopup;
class ViewToggles;

class Tmainform : public QMainWindow, private StartupWindow, private CommandControls {
 public:
  // `program_dir` holds the data files and the cache file; `dialogs` answers
  // every question; `web_view` makes the HTML viewer.
  Tmainform(const QString& program_dir, Dialogs& dialogs, WebViewFactory web_view, QWidget* parent = nullptr);
  ~Tmainform() override;

  // ---- Handlers ----------------------------------------------------------------
  void TurnOffEverything() override;
  void TurnOnEverything() override;
  void exit_toolbuttonClick();
  void helpbuttonClick();
  void aboutbuttonClick();

  // ---- What tests and later subsystems reach --------------------------------------
  ProgramState& State() { return state_; }
  EntryTable& Entries() { return *entries_; }
  Settings& SettingsTable() { return *settings_; }
  DataTree& Tree() { return *data_tree_; }
  Startup& StartUp() { return *startup_; }
  EntryDisplay& EntryView() { return *entry_display_; }
  MenuCaptions& Captions() { return *menu_captions_; }
  ViewToggles& Toggles() { return *view_toggles_; }
  Editing& Edit() { return *editing_; }
  Bookmarks& Favourites() { return *favourites_; }
  Printing& Print() { return *printing_; }
  HelpCommands& Help() { return *help_; }
  OptionsPage& Options() { return *options_; }
  EditEvents& EditSignals() { return *edit_events_; }
  FormKeys& Keys() { return *form_keys_; }
  Maintenance& Maint() { return *maintenance_; }
  BackupsPage& Backups() { return *backups_page_; }
  IntegrityCheck& Integrity() { return *integrity_; }
  const ImageList& Images() const { return *images_; }
  QTreeWidget* tv() const { return tv_; }
  QStackedWidget* pc() const;
  QPlainTextEdit* tzMemo1() const;
  QTreeWidget* tvtmp() const;
  QWidget* wb() const;
  QString StatusText(int panel) const;
  // Whether the window has closed (a failed creation closes it at once).
  bool IsClosed() const { return closed_; }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildLayout(const WebViewFactory& web_view);
  void BuildSubsystems();
  void ConnectHandlers();
  void SetEverythingEnabled(bool on);
  QWidget* Window() override { return this; }

  QString dir_;
  Dialogs& dialogs_;
  ProgramState state_;
  std::unique_ptr<ImageList> images_;
  std::unique_ptr<EntryTable> entries_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<EventPump> pump_;

  // Groups of controls (their widgets are owned by Qt's parent chain).
  std::unique_ptr<StatusPanels> status_;
  std::unique_ptr<MainToolbar> toolbar_;
  std::unique_ptr<QuickFind> quickfind_;
  std::unique_ptr<SearchResultsPane> search_results_;
  std::unique_ptr<Pages> pages_;
  std::unique_ptr<BookmarksPanel> bookmarks_;
  std::unique_ptr<TreePopup> tree_popup_;
  QTreeWidget* tv_ = nullptr;
  QSplitter* tree_splitter_ = nullptr;       // Splitter1: tree pane | pages
  QSplitter* bookmarks_splitter_ = nullptr;  // Splitter4: main area | bookmarks
  QTimer* clock_timer_ = nullptr;            // Timer2

  // Subsystems.
  std::unique_ptr<AppExceptionHandler> app_exception_;
  std::unique_ptr<DataTree> data_tree_;
  std::unique_ptr<FolderAttributesPage> folder_page_;
  std::unique_ptr<EntryDisplay> entry_display_;
  std::unique_ptr<MenuCaptions> menu_captions_;
  std::unique_ptr<ViewToggles> view_toggles_;
  std::unique_ptr<EditEvents> edit_events_;
  std::unique_ptr<Editing> editing_;
  std::unique_ptr<Bookmarks> favourites_;
  std::unique_ptr<Printing> printing_;
  std::unique_ptr<HelpCommands> help_;
  std::unique_ptr<OptionsPage> options_;
  std::unique_ptr<BackupsPage> backups_page_;
  std::unique_ptr<BackupStatusLine> backup_status_;
  std::unique_ptr<Maintenance> maintenance_;
  std::unique_ptr<IntegrityCheck> integrity_;
  std::unique_ptr<Startup> startup_;
  std::unique_ptr<Hints> hints_;
  std::unique_ptr<FormKeys> form_keys_;  // uses the subsystems above: goes first
  bool shown_once_ = false;
  bool closed_ = false;
};

}  // namespace tv
