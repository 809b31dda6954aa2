/*
 * Builds the main window and wires its parts. BuildLayout creates the widgets and splitters,
 * BuildSubsystems creates each subsystem from those widgets and the shared table, settings, state,
 * status and pump objects, and ConnectHandlers joins buttons, popup items, keys and subsystem
 * signals to their handlers. The order matters, because each step uses what the one before it
 * made. Start-up then runs in stages tied to window events: FormCreate in the constructor,
 * FormShow on the first show, FormActivate on every activation and FormClose on close.
 */
#include "ui/mainform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "bookmarks/bookmarks.h"
#include "bookmarks/bookmarkspanel.h"
#include "editing/editing.h"
#include "help/helpcommands.h"
#include "maintenance/backupspage.h"
#include "maintenance/backupstatusline.h"
#include "maintenance/integritycheck.h"
#include "maintenance/maintenance.h"
#include "options/optionspage.h"
#include "platform/ansi.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/eventpump.h"
#include "platform/imagelist.h"
#include "platform/pagedir.h"
#include "platform/statuspanels.h"
#include "platform/widgetnames.h"
#include "print/printing.h"
#include "search/quickfind.h"
#include "search/resultspane.h"
#include "search/searchcommands.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "tree/entrydisplay.h"
#include "tree/folderpage.h"
#include "tree/treecache.h"
#include "tree/treewidget.h"
#include "ui/appexception.h"
#include "ui/formkeys.h"
#include "ui/hints.h"
#include "ui/menuupdater.h"
#include "ui/pages.h"
#include "ui/toolbar.h"
#include "ui/treedrawing.h"
#include "ui/treepopup.h"
#include "ui/viewtoggles.h"

namespace tv {

Tmainform::Tmainform(const QString& program_dir, Dialogs& dialogs, WebViewFactory web_view, QWidget* parent)
    : QMainWindow(parent),
      dir_(program_dir),
      dialogs_(dialogs),
      images_(std::make_unique<ImageList>()),
      entries_(std::make_unique<EntryTable>()),
      settings_(std::make_unique<Settings>()),
      pump_(std::make_unique<EventPump>()) {
  BuildLayout(web_view);
  BuildSubsystems();
  ConnectHandlers();
  clock_timer_->start();  // the clock runs from creation; start-up applies the setting
  // An exception from FormCreate is reported instead of leaving the constructor, so the window is
  // still built and shown.
  try {
    startup_->FormCreate();
  } catch (const std::exception& e) {
    TvApplication::Report(this, e);
  }
}

Tmainform::~Tmainform() {
  // The application's exception handler is reset before the members it uses are destroyed.
  TvApplication::SetExceptionHandler({});
  // Open tables are closed before the objects that own them are destroyed.
  if (entries_->Dbf().Active()) entries_->Dbf().Close();
  if (settings_->Dbf().Active()) settings_->Dbf().Close();
}

void Tmainform::BuildLayout(const WebViewFactory& web_view) {
  setObjectName(QStringLiteral("mainform"));
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  // The status panels live in the window's status bar. The toolbar and the quick find bar are
  // stacked above the tree area, with no margins or spacing.
  status_ = std::make_unique<StatusPanels>(statusBar());
  toolbar_ = std::make_unique<MainToolbar>(central);
  quickfind_ = std::make_unique<QuickFind>(central, *status_);
  v->addWidget(toolbar_->Strip());
  v->addWidget(quickfind_->Bar());

  auto* tree_pane = Named(new QSplitter(Qt::Vertical), "Splitter3");  // data tree | search results
  tv_ = Named(new DataTreeWidget(tree_pane), "tv");
  // The custom policy makes the tree emit customContextMenuRequested, which ConnectHandlers ties
  // to the popup menu.
  tv_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_pane->addWidget(tv_);
  search_results_ = std::make_unique<SearchResultsPane>();
  tree_pane->addWidget(search_results_->Panel());
  pages_ = std::make_unique<Pages>(web_view);
  bookmarks_ = std::make_unique<BookmarksPanel>();
  tree_popup_ = std::make_unique<TreePopup>(tv_);
  new DataTreeDrawing(tv_, state_);  // both owned by their trees
  new ResultsTreeDrawing(search_results_->Tree());

  // Splitter4 separates Splitter1 (the tree pane and the pages) from the bookmarks panel. Spare
  // width goes to the pages in Splitter1 and to Splitter1 in Splitter4, and the outer splitter
  // takes all spare height of the column.
  bookmarks_splitter_ = Named(new QSplitter(Qt::Horizontal, central), "Splitter4");
  tree_splitter_ = Named(new QSplitter(Qt::Horizontal), "Splitter1");
  tree_splitter_->addWidget(tree_pane);
  tree_splitter_->addWidget(pages_->Stack());
  tree_splitter_->setStretchFactor(1, 1);
  bookmarks_splitter_->addWidget(tree_splitter_);
  bookmarks_splitter_->addWidget(bookmarks_->Panel());
  bookmarks_splitter_->setStretchFactor(0, 1);
  v->addWidget(bookmarks_splitter_, 1);
  setCentralWidget(central);
  clock_timer_ = Named(new QTimer(this), "Timer2");
  // One tick a second drives the clock display through Timer2Timer.
  clock_timer_->setInterval(1000);
}

// Each constructor takes references to objects made before it, so moving a line up can dereference
// a member that does not exist yet.
void Tmainform::BuildSubsystems() {
  const Pages& p = *pages_;
  const MainToolbar& t = *toolbar_;
  // The handler is given this window so that a fatal error or any answer but Ignore can close it.
  app_exception_ = std::make_unique<AppExceptionHandler>(dialogs_, *settings_, state_, this);
  // The data tree's cache file is derived from the program file path and the program directory.
  data_tree_ = std::make_unique<DataTree>(
      DataTree::Parts{tv_, bookmarks_->Tree(), p.text, p.Stack(), images_.get()}, *entries_, state_, *status_,
      *pump_, CacheFileFor(ProgramFilePath(), dir_), ProgramFilePath());

  FolderAttributesPage::Parts folder;
  folder.tree = tv_;
  folder.bookmarks = bookmarks_->Tree();
  folder.contents = p.folder_contents;
  folder.folder_name = p.folder_name;
  folder.folder_created = p.folder_created;
  folder.counts = p.folder_counts;
  folder.display_folder = p.display_folder;
  // The same toolbar buttons are handed to several subsystems, which share them.
  folder.text_buttons = {t.word_wrap, t.smaller_text, t.bigger_text};
  folder_page_ = std::make_unique<FolderAttributesPage>(std::move(folder), *entries_, *settings_);

  ViewToggles::Parts toggles;
  toggles.clock_button = t.clock;
  toggles.row_count_button = t.row_count;
  toggles.user_name_button = t.user_name;
  toggles.expand_collapse_button = t.expand_collapse;
  toggles.word_wrap_button = t.word_wrap;
  toggles.text = p.text;
  toggles.tree = tv_;
  toggles.clock_timer = clock_timer_;
  toggles.tree_splitter = tree_splitter_;
  toggles.bookmarks_header = bookmarks_->Header();
  view_toggles_ = std::make_unique<ViewToggles>(std::move(toggles), *settings_, *entries_, state_, *status_);

  EntryDisplay::Parts display;
  display.pages = p.Stack();
  display.tree = tv_;
  display.search_results = search_results_->Tree();
  display.text = p.text;
  display.web = p.web;
  display.treetop_title = p.treetop_title;
  display.treetop_hint = p.treetop_hint;
  display.orphan_attributes = p.orphan_attributes;
  display.message = quickfind_->Message();
  display.status_buttons = {t.clock, t.user_name, t.row_count};
  display.text_buttons = {t.word_wrap, t.smaller_text, t.bigger_text};
  display.font_buttons = {t.smaller_text, t.bigger_text};
  // The entry display takes the folder page, so the folder page has to be built first.
  entry_display_ = std::make_unique<EntryDisplay>(std::move(display), *entries_, state_, dialogs_,
                                                  *folder_page_, *status_, PageDirectory());

  // QuickFind was created in BuildLayout for its bar; its parts and services are attached here,
  // once the entry display exists.
  quickfind_->Attach(QuickFind::Parts{tv_, p.Stack(), p.text, p.web, search_results_->Panel(), t.about},
                     *entries_, state_, *entry_display_);
  SearchResultsPane::Parts results;
  results.tree = tv_;
  results.pages = p.Stack();
  results.details = &pages_->details;
  results.text = p.text;
  results.message = quickfind_->Message();
  results.word_wrap_button = t.word_wrap;
  results.status_buttons = {t.clock, t.user_name, t.row_count};
  results.font_buttons = {t.smaller_text, t.bigger_text};
  results.popup_search = tree_popup_->Item(kPopupSearch);
  results.popup_search_in = tree_popup_->Item(kPopupSearchIn);
  results.images = images_.get();
  // The results pane was also created early for its panel. Its services, including the quick find,
  // are attached only now.
  search_results_->Attach(results, {*entries_, *settings_, state_, *status_, *entry_display_, *quickfind_});

  MenuCaptions::Parts captions;
  captions.popup_items = tree_popup_->Items();
  captions.buttons = t.MenuButtons();
  captions.pc = p.Stack();
  captions.tv = tv_;
  captions.search_results = search_results_->Panel();
  captions.word_wrap_button = t.word_wrap;
  captions.font_buttons = {t.smaller_text, t.bigger_text};
  // The caption updater takes the popup's items and the toolbar's menu buttons, and the quick
  // find, all of which exist by this point.
  menu_captions_ =
      std::make_unique<MenuCaptions>(std::move(captions), *entries_, state_, *status_, *quickfind_);

  edit_events_ = std::make_unique<EditEvents>();
  editing_ = std::make_unique<Editing>(EditContext{
      this, tv_, p.Stack(), p.text, images_.get(), *entries_, *settings_, state_, dialogs_, *status_,
      *data_tree_, *entry_display_, *edit_events_, quickfind_->Message(), *pump_, *this});

  Bookmarks::Parts favourites;
  favourites.panel = bookmarks_.get();
  favourites.tree = tv_;
  favourites.pages = p.Stack();
  favourites.show_button = t.bookmarks;
  favourites.add_button = t.bookmark_add;
  favourites.remove_button = t.bookmark_remove;
  favourites.images = images_.get();
  favourites_ = std::make_unique<Bookmarks>(std::move(favourites), *entries_, *settings_, state_, *status_,
                                            *entry_display_);

  printing_ = std::make_unique<Printing>(Printing::Parts{tv_, p.text}, *settings_, *status_, dialogs_);
  help_ = std::make_unique<HelpCommands>(HelpCommands::Parts{this, tv_, p.Stack()}, *settings_, dialogs_,
                                         *entry_display_);
  options_ = std::make_unique<OptionsPage>(
      OptionsPage::Parts{p.Stack()->widget(PageIndex(Page::Options)),
                         p.Stack(),
                         this,
                         tv_,
                         {t.clock, t.user_name, t.row_count},
                         {t.word_wrap, t.smaller_text, t.bigger_text}},
      OptionsPage::Services{*settings_, *entries_, state_, *status_, *pump_, *view_toggles_, *menu_captions_,
                            *entry_display_, *data_tree_, *favourites_, *search_results_});
  // The backups page lives on the options page's backups tab, so the options page is built first.
  // The schedule field and the status line are handed back to it afterwards.
  backups_page_ = std::make_unique<BackupsPage>(
      BackupsPage::Parts{options_->BackupsTab(), {t.clock, t.user_name, t.row_count}, images_.get()},
      *settings_, *entries_, dir_);
  backup_status_ = std::make_unique<BackupStatusLine>(dir_);
  options_->SetScheduleField(backups_page_->Schedule());
  options_->SetBackupStatus(backup_status_.get());
  maintenance_ = std::make_unique<Maintenance>(Maintenance::Parts{p.text, backups_page_.get()}, *entries_,
                                               *settings_, state_, *status_, *pump_, *data_tree_, dir_);
  integrity_ = std::make_unique<IntegrityCheck>(*entries_, *data_tree_, this);

  // Start-up takes references to almost every subsystem, so it is built after all of them.
  startup_ = std::make_unique<Startup>(
      Startup::Parts{*this, *toolbar_, *pages_, *status_, *quickfind_, *search_results_, *data_tree_,
                     *view_toggles_, *entry_display_, *menu_captions_, *favourites_, *app_exception_, *pump_,
                     *maintenance_},
      *settings_, *entries_, state_, dialogs_, dir_);
  hints_ = std::make_unique<Hints>(
      Hints::Parts{t.smaller_text, t.bigger_text, t.expand_collapse, t.clock, p.text});
  // FormKeys is given the search commands owned by the results pane, so Ctrl+S and the popup
  // shortcuts go through the same object as the Find button.
  form_keys_ = std::make_unique<FormKeys>(FormKeys::Parts{this, t.about, tv_}, *quickfind_,
                                          search_results_->Commands(), *data_tree_, *entry_display_);
}

void Tmainform::ConnectHandlers() {
  MainToolbar& t = *toolbar_;
  DataTree* tree = data_tree_.get();
  EntryDisplay* display = entry_display_.get();
  MenuCaptions* captions = menu_captions_.get();
  ViewToggles* toggles = view_toggles_.get();
  Bookmarks* favourites = favourites_.get();
  using C = ViewToggles::Caller;

  // Both the exit button and Ctrl+Q/Ctrl+X go through close(), so closeEvent runs FormClose either
  // way.
  connect(t.exit, &QToolButton::clicked, this, &Tmainform::exit_toolbuttonClick);
  connect(form_keys_.get(), &FormKeys::ExitWanted, this, &Tmainform::exit_toolbuttonClick);
  connect(t.refresh, &QToolButton::clicked, tree, &DataTree::refreshtreetoolbuttonClick);
  connect(tv_, &QTreeWidget::itemClicked, display, [display] { display->tvClick(Sender::DataTree); });
  connect(tv_, &QTreeWidget::itemExpanded, tv_->viewport(), qOverload<>(&QWidget::update));
  connect(tv_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { tree_popup_->Menu()->popup(tv_->viewport()->mapToGlobal(pos)); });
  // Captions are refreshed just before the popup opens, so its item texts reflect the state at
  // that moment.
  connect(tree_popup_->Menu(), &QMenu::aboutToShow, this, [captions] { captions->UpdateMenuCaptions(); });
  connect(pages_->display_folder, &QCheckBox::clicked, this, [this] { folder_page_->display_folderClick(); });
  connect(t.bookmarks, &QToolButton::clicked, favourites, &Bookmarks::bmtoolbuttonClick);
  // One handler, DoFavourites, serves the add button, the remove button and the popup's bookmark
  // item.
  connect(t.bookmark_add, &QToolButton::clicked, favourites, &Bookmarks::DoFavourites);
  connect(t.bookmark_remove, &QToolButton::clicked, favourites, &Bookmarks::DoFavourites);
  connect(tree_popup_->Item(kPopupBookmark), &QAction::triggered, favourites, &Bookmarks::DoFavourites);
  OptionsPage* options = options_.get();
  connect(t.options, &QToolButton::clicked, options, &OptionsPage::optionsbuttonClick);
  connect(form_keys_.get(), &FormKeys::OptionsWanted, options, &OptionsPage::optionsbuttonClick);
  // When the bookmarks get a new sort order, the options page is told.
  connect(favourites, &Bookmarks::SortOrderChosen, options, &OptionsPage::BookmarkOrderChosen);

  Editing* editing = editing_.get();
  // Each editing command is one lambda shared by a toolbar button and the matching popup item, so
  // both run the same call.
  const auto new_folder = [editing] { editing->newfoldertoolbuttonClick(); };
  const auto new_tip = [editing] { editing->newtiptoolbuttonClick(); };
  const auto modify = [editing] { editing->modifytoolbuttonClick(); };
  const auto remove = [editing] { editing->deletetoolbuttonClick(); };
  connect(t.new_folder, &QToolButton::clicked, this, new_folder);
  connect(t.new_tip, &QToolButton::clicked, this, new_tip);
  connect(t.modify, &QToolButton::clicked, this, modify);
  connect(t.remove, &QToolButton::clicked, this, remove);
  connect(tree_popup_->Item(kPopupNewFolder), &QAction::triggered, this, new_folder);
  connect(tree_popup_->Item(kPopupNewTip), &QAction::triggered, this, new_tip);
  connect(tree_popup_->Item(kPopupModify), &QAction::triggered, this, modify);
  connect(tree_popup_->Item(kPopupDelete), &QAction::triggered, this, remove);

  // What one subsystem tells the others.
  connect(tree, &DataTree::Collapsed, this, [toggles] { toggles->ClearTreeExpanded(); });
  // A rebuild emptied the bookmarks tree: load it again before the captions.
  connect(tree, &DataTree::TopPageShown, favourites, &Bookmarks::LoadUpFavourites);
  // This connection comes after LoadUpFavourites, so on the same signal the bookmarks are reloaded
  // before the page is shown again and the captions are updated.
  connect(tree, &DataTree::TopPageShown, display, [display, captions] {
    display->pcChange(Sender::Window);
    captions->UpdateMenuCaptions();
  });
  // After a refresh, the display treats it as a click from the refresh button.
  connect(tree, &DataTree::Refreshed, display, [display] { display->tvClick(Sender::RefreshButton); });
  connect(display, &EntryDisplay::CaptionsStale, this, [captions] { captions->UpdateMenuCaptions(); });
  connect(display, &EntryDisplay::OptionsShown, this, [captions] { captions->UpdateMenuCaptions(); });
  // One row-count refresh, made as the Display caller, serves the display, the edits and the
  // integrity check.
  const auto row_count = [toggles] { toggles->showrecordstoolbuttonClick(C::Display); };
  connect(display, &EntryDisplay::RowCountStale, this, row_count);
  // Each shown entry lets the bookmarks follow the selection.
  connect(display, &EntryDisplay::EntryShown, favourites, &Bookmarks::FollowSelection);
  connect(favourites, &Bookmarks::CaptionsStale, this, [captions] { captions->UpdateMenuCaptions(); });
  EditEvents* edits = edit_events_.get();
  connect(edits, &EditEvents::RowCountStale, this, row_count);
  connect(edits, &EditEvents::CaptionsStale, this, [captions] { captions->UpdateMenuCaptions(); });
  // A renamed entry's bookmark follows; a folder's rename re-sorts the
  // bookmarks in their chosen order, a tip's alphabetically.
  connect(edits, &EditEvents::FolderRenamed, favourites,
          [this, favourites](const QString& id, const QString& name) {
            favourites->Modify_favourite(id, name);
            favourites->sortbookmarks(FromAnsi(settings_->Flag(setting_field::kBsort)));
          });
  // A deleted entry's bookmark is deleted with it.
  connect(edits, &EditEvents::FavouriteDeleted, favourites, &Bookmarks::Delete_favourite);
  connect(edits, &EditEvents::TipRenamed, favourites, [favourites](const QString& id, const QString& name) {
    favourites->Modify_favourite(id, name);
    favourites->SortAlphabetically();
  });

  // The timer starts in the constructor, so the clock handler runs from the first second on.
  connect(clock_timer_, &QTimer::timeout, this, [toggles] { toggles->Timer2Timer(); });
  connect(t.clock, &QToolButton::clicked, this, [toggles] { toggles->Displaytheclock1Click(); });
  connect(t.user_name, &QToolButton::clicked, this,
          [toggles] { toggles->WhoamIloggedinas1Click(C::Button); });
  connect(t.row_count, &QToolButton::clicked, this,
          [toggles] { toggles->showrecordstoolbuttonClick(C::Button); });
  connect(t.word_wrap, &QToolButton::clicked, this, [toggles] { toggles->wordwraptoolbuttonClick(); });
  connect(t.smaller_text, &QToolButton::clicked, this, [toggles] { toggles->smallfontbuttonClick(); });
  connect(t.bigger_text, &QToolButton::clicked, this, [toggles] { toggles->bigfontbuttonClick(); });
  connect(t.expand_collapse, &QToolButton::clicked, this,
          [toggles] { toggles->expand_collapse_tree_toolbuttonClick(); });
  connect(tree_splitter_, &QSplitter::splitterMoved, this, [toggles] { toggles->Splitter1Moved(); });
  // Both handlers run on each move of Splitter1, the toggles first.
  connect(tree_splitter_, &QSplitter::splitterMoved, this, [this] { quickfind_->Splitter1Moved(); });

  // Searches.
  SearchCommands* search = &search_results_->Commands();
  connect(t.find, &QToolButton::clicked, this, [search] { search->findtoolbuttonClick(); });
  connect(tree_popup_->Item(kPopupSearch), &QAction::triggered, this,
          [search] { search->popup_searchClick(); });
  connect(tree_popup_->Item(kPopupSearchIn), &QAction::triggered, this,
          [search] { search->popup_search_in_categoryClick(); });
  connect(search_results_.get(), &SearchResultsPane::CaptionsStale, this,
          [captions] { captions->UpdateMenuCaptions(); });
  // Only the toggles follow moves of the bookmarks splitter.
  connect(bookmarks_splitter_, &QSplitter::splitterMoved, this, [toggles] { toggles->Splitter4Moved(); });

  // Printing, help and about.
  Printing* printing = printing_.get();
  HelpCommands* help = help_.get();
  connect(t.print, &QToolButton::clicked, this, [printing] { printing->printtoolbuttonClick(); });
  connect(tree_popup_->Item(kPopupPrint), &QAction::triggered, this,
          [printing] { printing->printtoolbuttonClick(); });
  // The help and about buttons go through this window's slots, which Ctrl+H and Ctrl+A also use.
  connect(t.help, &QToolButton::clicked, this, &Tmainform::helpbuttonClick);
  connect(tree_popup_->Item(kPopupHelp), &QAction::triggered, this, [help] { help->popup_helpClick(); });
  connect(t.about, &QToolButton::clicked, this, &Tmainform::aboutbuttonClick);
  connect(help, &HelpCommands::CaptionsStale, this, [captions] { captions->UpdateMenuCaptions(); });
  connect(form_keys_.get(), &FormKeys::HelpWanted, this, &Tmainform::helpbuttonClick);
  connect(form_keys_.get(), &FormKeys::AboutWanted, this, &Tmainform::aboutbuttonClick);
  // Options and maintenance.
  connect(options_.get(), &OptionsPage::BackupsShown, backups_page_.get(), &BackupsPage::Load);
  connect(backups_page_.get(), &BackupsPage::MaintenanceWanted, this,
          [this] { maintenance_->rundbmaintClick(Sender::DataFileMaint); });
  connect(display, &EntryDisplay::IntegrityCheckWanted, integrity_.get(), &IntegrityCheck::Run);
  connect(integrity_.get(), &IntegrityCheck::RowCountStale, this, row_count);
}

// ---- Handlers -------------------------------------------------------------------------

void Tmainform::exit_toolbuttonClick() {
  // close() sends closeEvent, which runs FormClose.
  close();
}

void Tmainform::helpbuttonClick() {
  help_->helpbuttonClick();
}

void Tmainform::aboutbuttonClick() {
  help_->aboutbuttonClick();
}

void Tmainform::SetEverythingEnabled(bool on) {
  toolbar_->SetEnabled(on);
  tv_->setEnabled(on);
  pages_->folder_contents->setEnabled(on);
  // The bookmarks panel and its splitter handle are changed only while the panel is visible.
  // handle(1) is the handle between the tree area and the bookmarks.
  if (bookmarks_->Visible()) {
    bookmarks_->Panel()->setEnabled(on);
    bookmarks_splitter_->handle(1)->setEnabled(on);
  }
}

void Tmainform::TurnOffEverything() {
  SetEverythingEnabled(false);
}

void Tmainform::TurnOnEverything() {
  SetEverythingEnabled(true);
}

// ---- Accessors --------------------------------------------------------------------------

QStackedWidget* Tmainform::pc() const {
  return pages_->Stack();
}
QPlainTextEdit* Tmainform::tzMemo1() const {
  return pages_->text;
}
QTreeWidget* Tmainform::tvtmp() const {
  return pages_->folder_contents;
}
QWidget* Tmainform::wb() const {
  return ShownWebView(pages_->web);
}
QString Tmainform::StatusText(int panel) const {
  return status_->Text(panel);
}

// ---- Events -----------------------------------------------------------------------------

bool Tmainform::event(QEvent* e) {
  // The base handler runs first. Every window activation, not only the first, then reaches
  // start-up.
  const bool result = QMainWindow::event(e);
  if (e->type() == QEvent::WindowActivate) startup_->FormActivate();
  return result;
}

void Tmainform::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Later show events, such as a restore after minimising, do not run FormShow again.
  if (shown_once_) return;
  shown_once_ = true;
  startup_->FormShow();
  // Ask for activation: the start-up sequence runs on the first one.
  activateWindow();
  // raise brings the window in front of the others.
  raise();
}

void Tmainform::closeEvent(QCloseEvent* e) {
  // FormClose runs before the event is accepted; the close is never refused here.
  startup_->FormClose();
  closed_ = true;
  e->accept();
}

}  // namespace tv
