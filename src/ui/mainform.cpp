#include "ui/mainform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/ansi.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/imagelist.h"
#include "store/appexception.h"
#include "store/entrytable.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "tree/treecache.h"
#include "ui/application.h"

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
  parts.show_page = [this](int page) { ShowPage(page); };
  parts.pump = [this] { Pump(); };
  data_tree_ = std::make_unique<DataTree>(std::move(parts), *entries_, state_, tipvault_cache_file(),
                                          ProgramFilePath());
  startup_ = std::make_unique<Startup>(static_cast<StartupView&>(*this), *settings_, *entries_, state_,
                                       dialogs_, dir_);
  app_exception_ = std::make_unique<AppExceptionHandler>(
      dialogs_,
      [this] { return settings_->Dbf().Active() ? FromAnsi(settings_->Text("apptitle")) : QString(); },
      [this] { close(); },
      [this] { state_.ShortDateFormat = QLocale::system().dateFormat(QLocale::ShortFormat); });
  ConnectHandlers();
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

void Tmainform::ConnectHandlers() {
  connect(exit_toolbutton_, &QToolButton::clicked, this, &Tmainform::exit_toolbuttonClick);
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

void Tmainform::ShowPage(int index) {
  pc_->setCurrentIndex(index);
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
  tzMemo1_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  wordwraptoolbutton_->setChecked(on);
  wordwraptoolbutton_->setToolTip(on ? QStringLiteral("WordWrap - ON") : QStringLiteral("WordWrap - OFF"));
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
  QCoreApplication::processEvents();
}

void Tmainform::Terminate() {
  QCoreApplication::quit();
}

}  // namespace tv
