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

class QTreeWidget;
class QWidget;

namespace tv {

class Dialogs;
class EntryTable;
class Settings;
struct ProgramState;

// What start-up asks of the main window.
class StartupView {
 public:
  virtual ~StartupView() = default;
  virtual QWidget* Window() = 0;
  virtual QTreeWidget* DataTreeWidget() = 0;
  virtual void InstallAppException() = 0;
  virtual void ShowPage(Page page) = 0;
  virtual void SetLoadingText(const QString& text) = 0;
  virtual void SetStatus(int panel, const QString& text) = 0;
  virtual QString StatusText(int panel) const = 0;
  virtual void ShowStatusBar() = 0;
  virtual void HideFontButtons() = 0;
  virtual void HideQuickFind() = 0;
  virtual void HideSearchResults() = 0;
  virtual void HideDetailsPanels() = 0;
  virtual void ApplyWordWrap(bool on) = 0;
  // The stored view switches: show_clock ("Y" on, "N" off, else as it is),
  // show_id and show_recs; nothing is written.
  virtual void ApplyClockSetting(const std::string& show_clock) = 0;
  virtual void ApplyUserNameSetting() = 0;
  virtual void ApplyRowCountSetting() = 0;
  virtual void UpdateMenuCaptions() = 0;
  // The page change handler, asked by the window.
  virtual void PageChanged() = 0;
  // The hints that announce the toolbar's shortcuts.
  virtual void SetShortcutHints() = 0;
  // Shows the selected entry (the tree click handler, asked by the window).
  virtual void ShowSelectedEntry() = 0;
  virtual void SetTreePaneWidth(int width) = 0;
  virtual void SetBookmarkButtonsEnabled(bool on) = 0;
  virtual void TurnOffEverything() = 0;
  virtual void TurnOnEverything() = 0;
  virtual void ReLoadTree() = 0;
  virtual void XML2Tree() = 0;
  virtual void Tree2XML() = 0;
  virtual bool TreePopulated() = 0;
  virtual QString CacheFile() = 0;
  // Reports an error caught where it cannot travel on (AppException).
  virtual void ReportError(const QString& class_name, const QString& message) = 0;
  // Lets pending window messages run.
  virtual void Pump() = 0;
  // Asks the application to end.
  virtual void Terminate() = 0;
};

class Startup {
 public:
  Startup(StartupView& view, Settings& settings, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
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

  // Tables of more records than this load the tree from the cache file.
  static constexpr int kCacheThreshold = 100;

 private:
  void OpenDataFiles();
  void KeepOrphanMemo();
  void LoadTreeFromSource();
  QString File(const char* name) const;

  StartupView& view_;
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
