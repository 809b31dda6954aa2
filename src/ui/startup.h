// Start-up and shutdown of the main window: window creation (FormCreate),
// size (SetFormSize), show (FormShow), the start-up sequence on the first
// activation (FormActivate, SetUpEnvironment) and the close (FormClose).
//
// The window moves through Created (toolbar, trees and bookmarks pane
// disabled; loading page shown) -> Shown -> Started (after the first
// activation: everything enabled, first entry shown) -> Closed (cache file and
// window size written, tables closed, application terminating).
#pragma once

#include <QString>
#include <string>

#include "store/page.h"
#include "ui/indexprogress.h"

class QWidget;

namespace tv {

class AppExceptionHandler;
class Bookmarks;
class DataTree;
class Dialogs;
class EntryDisplay;
class EntryTable;
class EventPump;
class Maintenance;
class MainToolbar;
class MenuCaptions;
class Pages;
class QuickFind;
class SearchResultsPane;
class Settings;
class StatusPanels;
class ViewToggles;
struct ProgramState;

// What start-up asks of the main window itself; everything else it asks of
// the subsystems it is handed.
class StartupWindow {
 public:
  virtual ~StartupWindow() = default;
  virtual QWidget* Window() = 0;
  // Every control the user could start a command from, off or on.
  virtual void TurnOffEverything() = 0;
  virtual void TurnOnEverything() = 0;
};

class Startup {
 public:
  // What start-up runs: the window's controls and the subsystems.
  struct Parts {
    StartupWindow& window;
    MainToolbar& toolbar;
    Pages& pages;
    StatusPanels& status;
    QuickFind& quickfind;
    SearchResultsPane& search_results;
    DataTree& tree;
    ViewToggles& toggles;
    EntryDisplay& display;
    MenuCaptions& captions;
    Bookmarks& bookmarks;
    AppExceptionHandler& app_exception;
    EventPump& pump;
    Maintenance& maintenance;
  };

  Startup(Parts parts, Settings& settings, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
          QString program_dir);

  void FormCreate();
  void SetFormSize();
  void FormShow();
  void FormActivate();
  void SetUpEnvironment();
  void FormClose();

  bool Started() const { return started_; }
  // The tree source of the last start: true when it came from the cache file.
  bool TreeFromCache() const { return tree_from_cache_; }

 private:
  void OpenDataFiles();
  void KeepOrphanMemo();
  // Whether start-up must pack the entry table (and rebuild its index).
  bool PackWanted();
  void LoadTreeFromSource();
  void ReportError(const QString& class_name, const QString& message);
  QString File(const char* name) const;

  Parts parts_;
  Settings& settings_;
  EntryTable& entries_;
  ProgramState& state_;
  Dialogs& dialogs_;
  IndexProgress progress_;
  QString dir_;
  bool activated_ = false;
  bool started_ = false;
  bool closed_ = false;
  bool tree_from_cache_ = false;
};

}  // namespace tv
