#include "ui/mainform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/ansi.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/imagelist.h"
#include "platform/pagedir.h"
#include "store/entrytable.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "tree/entrydisplay.h"
#include "tree/folderpage.h"
#include "tree/nodedata.h"
#include "tree/treecache.h"
#include "ui/appexception.h"
#include "ui/application.h"
#include "ui/menuupdater.h"
#include "ui/viewtoggles.h"

namespace tv {
namespace {
// Pending window messages run at most this often during long loops.
constexpr qint64 kPumpIntervalMs = 40;
}  // namespace

Tmainform::Tmainform(const QString& program_dir, Dialogs& dialogs, WebViewFactory web_view, QWidget* parent)
    : QMainWindow(parent),
      dir_(program_dir),
      dialogs_(dialogs),
      images_(std::make_unique<ImageList>()),
      entries_(std::make_unique<EntryTable>()),
      settings_(std::make_unique<Settings>()) {
  BuildLayout(web_view);
  DataTree::Parts parts;
  parts.tv = tv_;
  parts.favourites_tv = favourites_tv_;
  parts.tzMemo1 = tzMemo1_;
  parts.images = images_.get();
  parts.set_status = [this](int panel, const QString& text) { SetStatus(panel, text); };
  parts.show_page = [this](Page page) { ShowPage(page); };
  parts.pump = [this] { Pump(); };
  parts.tree_collapsed = [this] { view_toggles_->ClearTreeExpanded(); };
  parts.page_shown = [this] {
    pcChange(this);
    UpdateMenuCaptions();
  };
  data_tree_ = std::make_unique<DataTree>(std::move(parts), *entries_, state_, tipvault_cache_file(),
                                          ProgramFilePath());
  BuildSubsystems();
  startup_ = std::make_unique<Startup>(static_cast<StartupView&>(*this), *settings_, *entries_, state_,
                                       dialogs_, dir_);
  app_exception_ = std::make_unique<AppExceptionHandler>(
      dialogs_,
      [this] { return settings_->Dbf().Active() ? FromAnsi(settings_->Text("apptitle")) : QString(); },
      [this] { close(); },
      [this] { state_.ShortDateFormat = QLocale::system().dateFormat(QLocale::ShortFormat); });
  ConnectHandlers();
  Timer2_->start();  // the clock runs from creation; start-up applies the setting
  FormCreate();
}

Tmainform::~Tmainform() {
  TvApplication::SetExceptionHandler({});
  if (entries_->Dbf().Active()) entries_->Dbf().Close();
  if (settings_->Dbf().Active()) settings_->Dbf().Close();
}

QString Tmainform::tipvault_cache_file() const {
  return CacheFileFor(ProgramFilePath(), dir_);
}

void Tmainform::BuildSubsystems() {
  const auto status = [this](int panel, const QString& text) { SetStatus(panel, text); };
  const auto focused = [this] { return FocusedControl(); };

  FolderAttributesPage::Parts folder;
  folder.tv = tv_;
  folder.favourites_tv = favourites_tv_;
  folder.tvtmp = tvtmp_;
  folder.Label8 = Label8_;
  folder.Label9 = Label9_;
  folder.counts = count_labels_;
  folder.display_folder = display_folder_;
  folder.text_buttons = {wordwraptoolbutton_, smallfontbutton_, bigfontbutton_};
  folder_page_ = std::make_unique<FolderAttributesPage>(std::move(folder), *entries_, *settings_);

  ViewToggles::Parts toggles;
  toggles.displayclocktoolbutton = displayclocktoolbutton_;
  toggles.showrecordstoolbutton = showrecordstoolbutton_;
  toggles.displayuidtoolbutton = displayuidtoolbutton_;
  toggles.expand_collapse_tree_toolbutton = expand_collapse_tree_toolbutton_;
  toggles.wordwraptoolbutton = wordwraptoolbutton_;
  toggles.tzMemo1 = tzMemo1_;
  toggles.tv = tv_;
  toggles.Timer2 = Timer2_;
  toggles.Splitter1 = Splitter1_;
  toggles.bm_header = bm_header_;
  toggles.set_status = status;
  view_toggles_ = std::make_unique<ViewToggles>(std::move(toggles), *settings_, *entries_, state_);

  EntryDisplay::Parts display;
  display.pc = pc_;
  display.tv = tv_;
  display.tzMemo1 = tzMemo1_;
  display.wb = wb_;
  display.treetop_title = treetop_title_;
  display.treetop_label = loading_label_;
  display.Label15 = Label15_;
  display.errmsg = errmsg_;
  display.status_buttons = {displayclocktoolbutton_, displayuidtoolbutton_, showrecordstoolbutton_};
  display.text_buttons = {wordwraptoolbutton_, smallfontbutton_, bigfontbutton_};
  display.font_buttons = {smallfontbutton_, bigfontbutton_};
  display.focused = focused;
  display.set_status = status;
  display.update_menu_captions = [this] { UpdateMenuCaptions(); };
  display.refresh_row_count = [this] {
    view_toggles_->showrecordstoolbuttonClick(ViewToggles::Caller::Display);
  };
  display.follow_bookmarks = [this](const QString& id, bool bookmarked) { FollowBookmarks(id, bookmarked); };
  // The data integrity check window is not part of the program yet: the
  // question is asked, and Yes changes nothing.
  display.integrity_check = [] {};
  display.options_shown = [this] { UpdateMenuCaptions(); };
  entry_display_ = std::make_unique<EntryDisplay>(std::move(display), *entries_, state_, dialogs_,
                                                  *folder_page_, PageDirectory());

  MenuCaptions::Parts captions;
  captions.window = this;
  captions.popup = PopupMenu1_;
  captions.pc = pc_;
  captions.tv = tv_;
  captions.search_results = stvPanel_;
  captions.wordwraptoolbutton = wordwraptoolbutton_;
  captions.font_buttons = {smallfontbutton_, bigfontbutton_};
  captions.focused = focused;
  captions.set_status = status;
  captions.quickfind_running = [this] { return Timer1_->isActive(); };
  captions.cancel_quickfind = [this] { CancelQuickFind(); };
  menu_captions_ = std::make_unique<MenuCaptions>(std::move(captions), *entries_, state_);
}

void Tmainform::ConnectHandlers() {
  connect(exit_toolbutton_, &QToolButton::clicked, this, &Tmainform::exit_toolbuttonClick);
  connect(tv_, &QTreeWidget::itemClicked, this, [this] { tvClick(tv_); });
  connect(tv_, &QTreeWidget::itemExpanded, this, &Tmainform::tvExpanded);
  connect(tv_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1_->popup(tv_->viewport()->mapToGlobal(pos)); });
  connect(PopupMenu1_, &QMenu::aboutToShow, this, &Tmainform::UpdateMenuCaptions);
  connect(refreshtreetoolbutton_, &QToolButton::clicked, this, &Tmainform::refreshtreetoolbuttonClick);
  connect(display_folder_, &QCheckBox::clicked, this, &Tmainform::display_folderClick);

  ViewToggles* t = view_toggles_.get();
  using C = ViewToggles::Caller;
  connect(Timer2_, &QTimer::timeout, this, [t] { t->Timer2Timer(); });
  connect(displayclocktoolbutton_, &QToolButton::clicked, this, [t] { t->Displaytheclock1Click(); });
  connect(displayuidtoolbutton_, &QToolButton::clicked, this, [t] { t->WhoamIloggedinas1Click(C::Button); });
  connect(showrecordstoolbutton_, &QToolButton::clicked, this,
          [t] { t->showrecordstoolbuttonClick(C::Button); });
  connect(wordwraptoolbutton_, &QToolButton::clicked, this, [t] { t->wordwraptoolbuttonClick(); });
  connect(smallfontbutton_, &QToolButton::clicked, this, [t] { t->smallfontbuttonClick(); });
  connect(bigfontbutton_, &QToolButton::clicked, this, [t] { t->bigfontbuttonClick(); });
  connect(expand_collapse_tree_toolbutton_, &QToolButton::clicked, this,
          [t] { t->expand_collapse_tree_toolbuttonClick(); });
  connect(Splitter1_, &QSplitter::splitterMoved, this, [t] { t->Splitter1Moved(); });
  connect(Splitter4_, &QSplitter::splitterMoved, this, [t] { t->Splitter4Moved(); });
}

// ---- Handlers -------------------------------------------------------------------------

void Tmainform::FormCreate() {
  try {
    startup_->FormCreate();
  } catch (const std::exception& e) {
    TvApplication::Report(this, e);
  }
}

void Tmainform::FormShow() {
  startup_->FormShow();
}

void Tmainform::FormActivate() {
  startup_->FormActivate();
}

void Tmainform::FormClose() {
  startup_->FormClose();
  closed_ = true;
}

void Tmainform::AppException(QObject* sender, const QString& class_name, const QString& message) {
  Q_UNUSED(sender);
  app_exception_->AppException(class_name, message);
}

void Tmainform::exit_toolbuttonClick() {
  close();
}

void Tmainform::tvClick(QObject* sender) {
  entry_display_->tvClick(sender);
}

void Tmainform::TzMemo1DblClick(QObject* sender) {
  entry_display_->TzMemo1DblClick(sender);
}

void Tmainform::pcChange(QObject* sender) {
  entry_display_->pcChange(sender);
}

void Tmainform::UpdateMenuCaptions() {
  menu_captions_->UpdateMenuCaptions();
}

void Tmainform::display_folderClick() {
  folder_page_->display_folderClick();
}

void Tmainform::tvExpanded() {
  tv_->viewport()->update();
}

void Tmainform::refreshtreetoolbuttonClick() {
  if (data_tree_->Busy()) return;  // a click let through by the rebuild's own message loop
  if (entries_->Dbf().RecCount() <= Startup::kCacheThreshold || !QFile::exists(data_tree_->CacheFile())) {
    data_tree_->ReLoadTree();
  } else {
    try {
      data_tree_->XML2Tree();
    } catch (const std::exception&) {
      data_tree_->ReLoadTree();  // an unreadable cache file never leaves the tree empty
    }
    if (QTreeWidgetItem* top = tv_->topLevelItem(0)) tv_->setCurrentItem(top);
  }
  view_toggles_->ClearTreeExpanded();
  if (QTreeWidgetItem* top = tv_->topLevelItem(0)) top->setExpanded(true);
  tvClick(refreshtreetoolbutton_);
}

QWidget* Tmainform::FocusedControl() const {
  QWidget* app_focus = QApplication::focusWidget();
  if (app_focus && app_focus->window()->objectName() == QLatin1String("searchform")) return app_focus;
  return focusWidget();
}

void Tmainform::FollowBookmarks(const QString& id, bool bookmarked) {
  if (!bm_panel_->isVisible()) return;
  if (bookmarked) {
    // move2fav: the first bookmark whose node id is this one.
    for (QTreeWidgetItemIterator it(favourites_tv_); *it; ++it)
      if (TNodeData::Get(*it).trimmed() == id) {
        favourites_tv_->setCurrentItem(*it);
        return;
      }
    return;
  }
  if (QTreeWidgetItem* first = favourites_tv_->topLevelItem(0)) favourites_tv_->setCurrentItem(first);
  Label22_->clear();
}

void Tmainform::CancelQuickFind() {
  HideQuickFind();
  SetStatus(1, QString());
}

void Tmainform::TurnOffEverything() {
  for (QWidget* w : {static_cast<QWidget*>(toolbar_), smalltoolbarpanel_, static_cast<QWidget*>(tv_),
                     static_cast<QWidget*>(tvtmp_)})
    w->setEnabled(false);
  if (bm_panel_->isVisible()) {
    bm_panel_->setEnabled(false);
    Splitter4_->handle(1)->setEnabled(false);
  }
}

void Tmainform::TurnOnEverything() {
  for (QWidget* w : {static_cast<QWidget*>(toolbar_), smalltoolbarpanel_, static_cast<QWidget*>(tv_),
                     static_cast<QWidget*>(tvtmp_)})
    w->setEnabled(true);
  if (bm_panel_->isVisible()) {
    bm_panel_->setEnabled(true);
    Splitter4_->handle(1)->setEnabled(true);
  }
}

// ---- Events -----------------------------------------------------------------------------

bool Tmainform::event(QEvent* e) {
  const bool result = QMainWindow::event(e);
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return result;
}

void Tmainform::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shown_once_) return;
  shown_once_ = true;
  FormShow();
  // Ask for activation: the start-up sequence runs on the first one.
  activateWindow();
  raise();
}

void Tmainform::closeEvent(QCloseEvent* e) {
  FormClose();
  e->accept();
}

// ---- What start-up asks of the window ------------------------------------------------

void Tmainform::InstallAppException() {
  TvApplication::SetExceptionHandler(
      [this](QObject* sender, const QString& class_name, const QString& message) {
        AppException(sender, class_name, message);
      });
}

void Tmainform::ShowPage(Page page) {
  pc_->setCurrentIndex(PageIndex(page));
}

void Tmainform::SetLoadingText(const QString& text) {
  loading_label_->setText(text);
}

QString Tmainform::StatusText(int panel) const {
  if (panel < 0 || panel >= kStatusPanels) return {};
  return status_panels_[static_cast<std::size_t>(panel)]->text();
}

void Tmainform::SetStatus(int panel, const QString& text) {
  if (panel < 0 || panel >= kStatusPanels) return;
  status_panels_[static_cast<std::size_t>(panel)]->setText(text);
}

void Tmainform::ShowStatusBar() {
  statusBar()->show();
}

void Tmainform::HideFontButtons() {
  smallfontbutton_->hide();
  bigfontbutton_->hide();
}

void Tmainform::HideQuickFind() {
  quickfind_box_->hide();
  quickfind_label_->hide();
  qt_->hide();
  Timer1_->stop();
}

void Tmainform::HideSearchResults() {
  stvPanel_->hide();
}

void Tmainform::HideDetailsPanels() {
  for (std::size_t i = 0; i < details_panels_.size(); ++i) {
    details_labels_[i]->clear();
    details_labels_[i]->hide();
    details_panels_[i]->hide();
  }
}

void Tmainform::ApplyWordWrap(bool on) {
  view_toggles_->ApplyWordWrap(on);
}

void Tmainform::ApplyClockSetting(const std::string& show_clock) {
  view_toggles_->ApplyClockSetting(show_clock);
}

void Tmainform::ApplyUserNameSetting() {
  view_toggles_->WhoamIloggedinas1Click(ViewToggles::Caller::Startup);
}

void Tmainform::ApplyRowCountSetting() {
  view_toggles_->showrecordstoolbuttonClick(ViewToggles::Caller::Startup);
}

void Tmainform::PageChanged() {
  pcChange(this);
}

void Tmainform::SetShortcutHints() {
  exit_toolbutton_->setToolTip(ToDisplayLines(QStringLiteral("Exit Program....\r\rCtrl + Q - Ctrl + X")));
  optionsbutton_->setToolTip(
      ToDisplayLines(QStringLiteral("Program Options/Preferences....\r\rCtrl + P - Ctrl + O")));
  aboutbutton_->setToolTip(ToDisplayLines(QStringLiteral("About....\r\rCtrl + A")));
  refreshtreetoolbutton_->setToolTip(ToDisplayLines(QStringLiteral("Refresh Data Tree....\r\rCtrl + R")));
  helpbutton_->setToolTip(ToDisplayLines(QStringLiteral("Display Program Help/OverView....\r\rCtrl + H")));
}

void Tmainform::ShowSelectedEntry() {
  tvClick(this);
}

void Tmainform::SetTreePaneWidth(int width) {
  QList<int> sizes = Splitter1_->sizes();
  if (sizes.size() < 2) return;
  const int total = sizes[0] + sizes[1];
  sizes[0] = width;
  sizes[1] = std::max(0, total - width);
  Splitter1_->setSizes(sizes);
}

void Tmainform::SetBookmarkButtonsEnabled(bool on) {
  bmaddspeedbutton_->setEnabled(on);
  bmdeletespeedbutton_->setEnabled(on);
}

void Tmainform::ReLoadTree() {
  data_tree_->ReLoadTree();
}
void Tmainform::XML2Tree() {
  data_tree_->XML2Tree();
}
void Tmainform::Tree2XML() {
  data_tree_->Tree2XML();
}
bool Tmainform::TreePopulated() {
  return data_tree_->Populated();
}
QString Tmainform::CacheFile() {
  return data_tree_->CacheFile();
}

void Tmainform::ReportError(const QString& class_name, const QString& message) {
  AppException(this, class_name, message);
}

void Tmainform::Pump() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - last_pump_ms_ < kPumpIntervalMs) return;
  last_pump_ms_ = now;
  // Repaints and timers run; the user's clicks and keys wait until the long
  // operation is over.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tmainform::Terminate() {
  QCoreApplication::quit();
}

}  // namespace tv
