#include "ui/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>
#include <cerrno>
#include <cstdio>

#include "bookmarks/bookmarks.h"
#include "engine.h"
#include "io/file.h"
#include "maintenance/maintenance.h"
#include "platform/ansi.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/eventpump.h"
#include "platform/statuspanels.h"
#include "search/quickfind.h"
#include "search/resultspane.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/posinfile.h"
#include "store/programstate.h"
#include "store/require.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "tree/entrydisplay.h"
#include "tree/phasetrace.h"
#include "ui/appexception.h"
#include "ui/menuupdater.h"
#include "ui/pages.h"
#include "ui/toolbar.h"
#include "ui/viewtoggles.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {
namespace {

QString Q(const std::string& ansi) {
  return FromAnsi(ansi);
}

// Renames `from` to `to` unless `to` exists, and flushes the directory so
// that the new name survives a power cut; 0 or the system's error number.
int RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray f = QFile::encodeName(from);
  const QByteArray t = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(f.constData(), t.constData()) != 0) return errno;
    ::unlink(f.constData());
  }
  return SyncDirectory(t.toStdString()) ? 0 : errno;
}

}  // namespace

Startup::Startup(Parts parts, Settings& settings, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
                 QString program_dir)
    : parts_(parts),
      settings_(settings),
      entries_(entries),
      state_(state),
      dialogs_(dialogs),
      progress_(dialogs, parts.window.Window()),
      dir_(std::move(program_dir)) {
  progress_.Attach(entries_.Dbf());
  progress_.Attach(settings_.Dbf());
}

QString Startup::File(const char* name) const {
  return dir_ + QLatin1Char('/') + QLatin1String(name);
}

void Startup::ReportError(const QString& class_name, const QString& message) {
  parts_.app_exception.AppException(class_name, message);
}

void Startup::FormCreate() {
  AppExceptionHandler& handler = parts_.app_exception;
  TvApplication::SetExceptionHandler([&handler](QObject*, const QString& class_name, const QString& message) {
    handler.AppException(class_name, message);
  });
  parts_.pages.Show(Page::TreeTop);
  parts_.toolbar.HideFontButtons();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Eng().errors.SetReportAtOnce(false);
  state_.MaintenanceRanAtStart = false;
  state_.ShortDateFormat = ShortDateFormat();
  InitDateSettings(state_.ShortDateFormat.toStdString());
  // The tables are always looked for in the program directory (a bare name
  // would depend on the directory the program was started from).
  entries_.Dbf().SetDbfFileName(File("tips.dbf").toStdString());
  settings_.Dbf().SetDbfFileName(File("sysvar.dbf").toStdString());
  parts_.quickfind.Hide();
  QApplication::restoreOverrideCursor();
  SetFormSize();
  parts_.window.TurnOffEverything();
}

void Startup::SetFormSize() {
  progress_.Open(settings_.Dbf());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize(1024, 768);
  const int w = s.width(), h = s.height();
  const int frm_width = settings_.Int(setting_field::kFrmWidth);
  const int frm_height = settings_.Int(setting_field::kFrmHeight);
  const int width = frm_width != 0 && frm_width < w ? frm_width : Settings::FirstRunSize(w);
  int height = 0;
  if (frm_height != 0 && frm_height < h)
    height = frm_height;
  else if (frm_height != 0)
    height = static_cast<int>(std::lround(h * 95.0 / 100.0));
  else
    height = Settings::FirstRunSize(h);
  QWidget* window = parts_.window.Window();
  window->resize(width, height);
  window->move((w - width) / 2, (h - height) / 2);
}

void Startup::FormShow() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() > 1) {
    const QRect second = screens.at(1)->geometry();
    parts_.window.Window()->move(second.left(), second.top());
  }
  state_.LoggedInUser = LoggedInUserName();
}

void Startup::FormActivate() {
  if (activated_) return;  // the sequence runs on the first activation only
  activated_ = true;
  phase_trace::Mark("shown");
  parts_.search_results.Hide();
  parts_.maintenance.RemoveOldBackups();
  SetUpEnvironment();
  try {
    parts_.maintenance.ScheduledCheck();
  } catch (const std::exception& e) {
    ReportError(ExceptionClassName(e), QString::fromStdString(e.what()));
  }
  parts_.captions.UpdateMenuCaptions();
  QTreeWidget* tv = parts_.tree.Widget();
  if (QTreeWidgetItem* first = tv->topLevelItem(0)) tv->setCurrentItem(first);
  parts_.pages.SetLoadingText(QString());
  parts_.display.pcChange(Sender::Window);
  parts_.toolbar.SetShortcutHints();
  if (entries_.Dbf().Active()) entries_.Dbf().GoTop();
  parts_.window.TurnOnEverything();
  parts_.toolbar.SetBookmarkButtonsEnabled(false);
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) top->setExpanded(true);
  started_ = true;
  // The tree was disabled until now, so nothing could hold the focus: give it
  // to the tree, so that the click below and the menu captions see the
  // selected node as the user does. The click clears the first two status
  // panels; they keep what start-up put there (the user name, a notice about
  // the tree cache).
  tv->setFocus(Qt::OtherFocusReason);
  const QString user_panel = parts_.status.Text(0), notice_panel = parts_.status.Text(1);
  parts_.display.tvClick(Sender::Window);
  parts_.status.Set(0, user_panel);
  parts_.status.Set(1, notice_panel);
  phase_trace::Mark("first entry shown");
}

void Startup::OpenDataFiles() {
  if (QFile::exists(File("tips.dbf"))) {
    // A memo file left under its temporary name takes the place of a missing
    // tips.dbt, and never replaces one that is there.
    if (!QFile::exists(File("tips.dbt")) && QFile::exists(File("tips.$$$"))) {
      const int error = RenameNoReplace(File("tips.$$$"), File("tips.dbt"));
      if (error != 0) {
        dialogs_.ShowMessage(
            QStringLiteral("Data File *.DBT not found...\rUnable to rename *.$$$ to *.DBT\rError : ") +
            QString::number(error));
        return;  // opening the tables proceeds below
      }
    }
  } else if (QFile::exists(File("tips.dbt"))) {
    KeepOrphanMemo();
  }
  progress_.Open(entries_.Dbf());
  progress_.Open(settings_.Dbf());
}

void Startup::KeepOrphanMemo() {
  // Creating tips.dbf creates its memo file afresh: the texts of a memo file
  // without its table are moved aside first, under a name nothing else uses.
  const QString base = File("tips.dbt.orphan");
  for (int n = 0; n < 1000; ++n) {
    const QString name = n == 0 ? base : base + QString::number(n);
    const int error = RenameNoReplace(File("tips.dbt"), name);
    if (error == EEXIST) continue;
    if (error == 0)
      dialogs_.ShowMessage(
          QStringLiteral("Data File tips.dbf not found...\rThe memo file tips.dbt was kept as ") +
          QFileInfo(name).fileName());
    else
      dialogs_.ShowMessage(
          QStringLiteral("Data File tips.dbf not found...\rUnable to keep tips.dbt\rError : ") +
          QString::number(error));
    return;
  }
}

void Startup::SetUpEnvironment() {
  OpenDataFiles();
  phase_trace::Mark("tables opened");
  parts_.status.Show();
  state_.DeleteConfirmation = false;
  progress_.Open(settings_.Dbf());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize(1024, 768);
  // Today in the engine's date style, which start-up took from the user's
  // short date format: a locale format with month names ("d MMM yyyy") is no
  // date text the date field accepts.
  settings_.WriteFirstRunRecord(s.width(), s.height(), Today());
  progress_.Open(entries_.Dbf());
  // The pack (with the memo file and the index rebuilt) runs when it has
  // something to do: records marked deleted, or a table the last session
  // did not close cleanly, whose writes may be half done. A pack that fails
  // leaves the table as it was: it is reported, and the start goes on with
  // the records as they are.
  try {
    if (PackWanted()) Require(entries_.Dbf().Pack());
  } catch (const DatasetError& e) {
    ReportError(ExceptionClassName(e), QString::fromStdString(e.what()));
  }
  phase_trace::Mark("pack");

  parts_.window.Window()->setWindowTitle(Q(settings_.Text(setting_field::kAppTitle)));
  // The repairs come before the tree, which is built under the top name. The
  // caption keeps what it was given above until the next start.
  settings_.RepairTitle();
  settings_.RepairTreeTopName();
  state_.TreeTopName = Q(settings_.Text(setting_field::kTtopName));
  // The stored order first: the bookmarks are loaded in it, by a rebuild of
  // the tree (which loads them with it) or, for a tree from the cache file,
  // here.
  parts_.bookmarks.sortbookmarks(Q(settings_.Flag(setting_field::kBsort)));
  LoadTreeFromSource();
  if (tree_from_cache_) parts_.bookmarks.LoadUpFavourites();
  phase_trace::Mark("bookmarks");
  parts_.toggles.ApplyClockSetting(settings_.Flag(setting_field::kShowClock));
  parts_.toggles.WhoamIloggedinas1Click(ViewToggles::Caller::Startup);
  parts_.toggles.showrecordstoolbuttonClick(ViewToggles::Caller::Startup);

  state_.ConfirmationsOn = settings_.Text(setting_field::kConfirmsOn) != "N";
  parts_.toggles.ApplyWordWrap(settings_.Flag(setting_field::kWordRap) == "Y");
  state_.DeleteConfirmation = settings_.Flag(setting_field::kDelConfir) == "Y";
  state_.QuickFindSecs = settings_.Int(setting_field::kQfindTime);
  if (const int width = settings_.Int(setting_field::kSpWidth); width != 0)
    parts_.toggles.SetTreePaneWidth(width);
  state_.TreeTopName = Q(settings_.Text(setting_field::kTtopName));
  parts_.pages.HideDetailsPanels();
  phase_trace::Mark("view settings");
}

bool Startup::PackWanted() {
  TTzDbf& dbf = entries_.Dbf();
  if (!dbf.Active()) return true;  // Pack reports the table that did not open
  return dbf.OpenMarkFound() || entries_.AnyDeleted();
}

void Startup::LoadTreeFromSource() {
  tree_from_cache_ = false;
  if (entries_.Dbf().RecCount() <= DataTree::kCacheThreshold) {
    parts_.tree.ReLoadTree();
    return;
  }
  const QString cache = parts_.tree.CacheFile();
  // The cache file is written in UTF-8: search for the top name's bytes there.
  const long pos = PosInFile(state_.TreeTopName.toStdString(), QFile::encodeName(cache).toStdString(),
                             [this] { parts_.pump.Pump(); });
  if (pos < 1) {
    QFile::remove(cache);
    parts_.tree.ReLoadTree();
    return;
  }
  if (!QFile::exists(cache)) {
    parts_.tree.ReLoadTree();
    return;
  }
  phase_trace::Mark("cache file found");
  parts_.status.Set(1, QStringLiteral("Data Tree Loading.....standby."));
  parts_.pump.Pump();
  try {
    parts_.tree.XML2Tree();
    tree_from_cache_ = true;
    parts_.status.Set(1, QString());
  } catch (const std::exception&) {
    parts_.status.Set(1, QStringLiteral("Data Tree Exception....reloading"));
    parts_.pump.Pump();
    parts_.tree.ReLoadTree();
  }
}

void Startup::FormClose() {
  if (closed_) return;
  closed_ = true;
  SetDateStyle(2);
  // Nothing to cache when the tree was never built in this run (a start-up
  // that failed early must not overwrite a good cache with an empty tree).
  if (parts_.tree.Populated()) {
    try {
      parts_.tree.Tree2XML();
    } catch (const std::exception& e) {
      ReportError(QStringLiteral("TreeCacheError"), QString::fromStdString(e.what()));
    }
  }
  try {
    if (entries_.Dbf().Active()) entries_.Dbf().Close();
    if (settings_.Dbf().Active()) {
      if (state_.MaintenanceRanAtStart &&
          DToS(settings_.Dbf().FieldGet(setting_field::kDbfMaint)) == DToS(Today()))
        QFile::remove(File("tips.mdx"));
      // Only an existing record takes the window size: a record made here
      // would hold nothing else and pass for the first-run values.
      if (settings_.Dbf().RecCount() > 0) {
        const QSize size = parts_.window.Window()->size();
        settings_.Dbf().ReplaceInt(setting_field::kFrmWidth, size.width());
        settings_.Dbf().ReplaceInt(setting_field::kFrmHeight, size.height());
        Require(settings_.Dbf().ReplaceRec());
        Require(settings_.Dbf().FlushDbf());
      }
      settings_.Dbf().Close();
    }
  } catch (const std::exception& e) {
    ReportError(QStringLiteral("DatasetError"), QString::fromStdString(e.what()));
  }
  QCoreApplication::quit();
}

}  // namespace tv
