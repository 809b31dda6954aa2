// Tmainform: the main window. It owns the widgets, the two table components,
// the program-wide values and the subsystems that carry the work:
//   Startup        start-up, shutdown (ui/startup.h)
//   DataTree       tree building and the tree cache (tree/datatree.h)
//   AppExceptionHandler  the report of uncaught errors (ui/appexception.h)
//   EntryDisplay   showing the selected entry, page changes (tree/entrydisplay.h)
//   FolderAttributesPage  the folder attributes page (tree/folderpage.h)
//   MenuCaptions   popup captions, toolbar states and hints (ui/menuupdater.h)
//   ViewToggles    status bar and view switches (ui/viewtoggles.h)
// Controls whose behaviour belongs to later work exist, named, but are not
// connected.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "platform/webview.h"
#include "store/programstate.h"
#include "ui/startup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QAction;

namespace tv {

class AppExceptionHandler;
class DataTree;
class Dialogs;
class EntryDisplay;
class EntryTable;
class FolderAttributesPage;
class ImageList;
class MenuCaptions;
class Settings;
class ViewToggles;

class Tmainform : public QMainWindow, private StartupView {
 public:
  static constexpr int kStatusPanels = 5;

  // `program_dir` holds the data files and the cache file; `dialogs` answers
  // every question; `web_view` makes the HTML viewer.
  Tmainform(const QString& program_dir, Dialogs& dialogs, WebViewFactory web_view, QWidget* parent = nullptr);
  ~Tmainform() override;

  // ---- Handlers ----------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormClose();
  void AppException(QObject* sender, const QString& class_name, const QString& message);
  void TurnOffEverything() override;
  void TurnOnEverything() override;
  void exit_toolbuttonClick();
  void tvClick(QObject* sender);
  void TzMemo1DblClick(QObject* sender);
  void pcChange(QObject* sender);
  void UpdateMenuCaptions() override;
  void refreshtreetoolbuttonClick();
  void display_folderClick();
  void tvExpanded();

  // ---- Accessors for the subsystems ----------------------------------------------
  ProgramState& State() { return state_; }
  EntryTable& Entries() { return *entries_; }
  Settings& SettingsTable() { return *settings_; }
  DataTree& Tree() { return *data_tree_; }
  Startup& StartUp() { return *startup_; }
  EntryDisplay& EntryView() { return *entry_display_; }
  FolderAttributesPage& FolderPage() { return *folder_page_; }
  MenuCaptions& Captions() { return *menu_captions_; }
  ViewToggles& Toggles() { return *view_toggles_; }
  QWidget* wb() const { return wb_; }
  QPlainTextEdit* tzMemo1() const { return tzMemo1_; }
  QTreeWidget* tvtmp() const { return tvtmp_; }
  // The control with the keyboard focus: in the search form while that has
  // it, else this window's focused control (kept while another window is active).
  QWidget* FocusedControl() const;
  Dialogs& Dlg() { return dialogs_; }
  const ImageList& Images() const { return *images_; }
  QTreeWidget* tv() const { return tv_; }
  QStackedWidget* pc() const { return pc_; }
  QString StatusText(int panel) const override;
  void SetStatus(int panel, const QString& text) override;
  const QString& ProgramDir() const { return dir_; }
  // Whether the window has closed (a failed creation closes it at once).
  bool IsClosed() const { return closed_; }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Building the widgets (mainform_layout.cpp).
  void BuildLayout(const WebViewFactory& web_view);
  QWidget* BuildToolbars();
  QWidget* BuildMessageBar();
  QWidget* BuildLeftPane();
  QWidget* BuildPages(const WebViewFactory& web_view);
  QWidget* BuildBookmarksPanel();
  void BuildStatusBar();
  void BuildPopupMenus();
  QWidget* DetailsPanel(int page);
  void ConnectHandlers();
  QString tipvault_cache_file() const;

  // StartupView
  QWidget* Window() override { return this; }
  QTreeWidget* DataTreeWidget() override { return tv_; }
  void InstallAppException() override;
  void ShowPage(Page page) override;
  void SetLoadingText(const QString& text) override;
  void ShowStatusBar() override;
  void HideFontButtons() override;
  void HideQuickFind() override;
  void HideSearchResults() override;
  void HideDetailsPanels() override;
  void ApplyWordWrap(bool on) override;
  void ApplyClockSetting(const std::string& show_clock) override;
  void ApplyUserNameSetting() override;
  void ApplyRowCountSetting() override;
  void PageChanged() override;
  void SetShortcutHints() override;
  void ShowSelectedEntry() override;
  void FollowBookmarks(const QString& id, bool bookmarked);
  void CancelQuickFind();
  void BuildSubsystems();
  void SetTreePaneWidth(int width) override;
  void SetBookmarkButtonsEnabled(bool on) override;
  void ReLoadTree() override;
  void XML2Tree() override;
  void Tree2XML() override;
  bool TreePopulated() override;
  QString CacheFile() override;
  void ReportError(const QString& class_name, const QString& message) override;
  void Pump() override;
  void Terminate() override;

  QString dir_;
  Dialogs& dialogs_;
  ProgramState state_;
  std::unique_ptr<ImageList> images_;
  std::unique_ptr<EntryTable> entries_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<DataTree> data_tree_;
  std::unique_ptr<Startup> startup_;
  std::unique_ptr<AppExceptionHandler> app_exception_;
  std::unique_ptr<FolderAttributesPage> folder_page_;
  std::unique_ptr<EntryDisplay> entry_display_;
  std::unique_ptr<MenuCaptions> menu_captions_;
  std::unique_ptr<ViewToggles> view_toggles_;
  bool shown_once_ = false;
  bool closed_ = false;
  qint64 last_pump_ms_ = 0;

  // Widgets (owned by Qt's parent chain).
  QToolBar* toolbar_ = nullptr;
  QWidget* smalltoolbarpanel_ = nullptr;
  QToolButton* newfoldertoolbutton_ = nullptr;
  QToolButton* newtiptoolbutton_ = nullptr;
  QToolButton* modifytoolbutton_ = nullptr;
  QToolButton* deletetoolbutton_ = nullptr;
  QToolButton* findtoolbutton_ = nullptr;
  QToolButton* printtoolbutton_ = nullptr;
  QToolButton* refreshtreetoolbutton_ = nullptr;
  QToolButton* helpbutton_ = nullptr;
  QToolButton* bmtoolbutton_ = nullptr;
  QToolButton* bmaddspeedbutton_ = nullptr;
  QToolButton* bmdeletespeedbutton_ = nullptr;
  QToolButton* aboutbutton_ = nullptr;
  QToolButton* optionsbutton_ = nullptr;
  QToolButton* exit_toolbutton_ = nullptr;
  QToolButton* displayclocktoolbutton_ = nullptr;
  QToolButton* showrecordstoolbutton_ = nullptr;
  QToolButton* displayuidtoolbutton_ = nullptr;
  QToolButton* expand_collapse_tree_toolbutton_ = nullptr;
  QToolButton* wordwraptoolbutton_ = nullptr;
  QToolButton* smallfontbutton_ = nullptr;
  QToolButton* bigfontbutton_ = nullptr;

  QSplitter* Splitter1_ = nullptr;  // tree pane | pages
  QSplitter* Splitter3_ = nullptr;  // data tree | search results
  QSplitter* Splitter4_ = nullptr;  // main area | bookmarks
  QTreeWidget* tv_ = nullptr;
  QWidget* stvPanel_ = nullptr;
  QTreeWidget* stv_ = nullptr;
  QWidget* bm_panel_ = nullptr;
  QWidget* bm_header_ = nullptr;
  QLabel* Label22_ = nullptr;
  QTreeWidget* favourites_tv_ = nullptr;
  QMenu* PopupMenu1_ = nullptr;
  QMenu* PopupMenu2_ = nullptr;

  QLabel* errmsg_ = nullptr;
  QLabel* quickfind_label_ = nullptr;
  QLineEdit* quickfind_box_ = nullptr;
  QLabel* qt_ = nullptr;
  QTimer* Timer1_ = nullptr;  // quick find countdown
  QTimer* Timer2_ = nullptr;  // clock

  QStackedWidget* pc_ = nullptr;
  QPlainTextEdit* tzMemo1_ = nullptr;
  QWidget* wb_ = nullptr;
  QLabel* treetop_title_ = nullptr;
  QLabel* loading_label_ = nullptr;
  QTreeWidget* tvtmp_ = nullptr;
  QLabel* Label15_ = nullptr;
  QLabel* Label8_ = nullptr;
  QLabel* Label9_ = nullptr;
  std::array<QLabel*, 4> count_labels_{};  // Label10..Label13
  QCheckBox* display_folder_ = nullptr;
  std::array<QWidget*, 4> details_panels_{};
  std::array<QLabel*, 4> details_labels_{};
  std::array<QLabel*, kStatusPanels> status_panels_{};
};

}  // namespace tv
