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

#include "engine.h"
#include "platform/ansi.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "store/entrytable.h"
#include "store/posinfile.h"
#include "store/programstate.h"
#include "store/require.h"
#include "store/settings.h"
#include "ui/application.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {
namespace {

QString Q(const std::string& ansi) {
  return FromAnsi(ansi);
}

// Renames `from` to `to` unless `to` exists; 0 or the system's error number.
int RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray f = QFile::encodeName(from);
  const QByteArray t = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link refuses an existing name too.
  if (::link(f.constData(), t.constData()) != 0) return errno;
  ::unlink(f.constData());
  return 0;
}

}  // namespace

Startup::Startup(StartupView& view, Settings& settings, EntryTable& entries, ProgramState& state,
                 Dialogs& dialogs, QString program_dir)
    : view_(view),
      settings_(settings),
      entries_(entries),
      state_(state),
      dialogs_(dialogs),
      progress_(dialogs, view.Window()),
      dir_(std::move(program_dir)) {
  progress_.Attach(entries_.Dbf());
  progress_.Attach(settings_.Dbf());
}

QString Startup::File(const char* name) const {
  return dir_ + QLatin1Char('/') + QLatin1String(name);
}

void Startup::FormCreate() {
  view_.InstallAppException();
  view_.ShowPage(Page::TreeTop);
  view_.HideFontButtons();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Eng().errors.SetReportAtOnce(false);
  state_.MaintenanceRanAtStart = false;
  state_.ShortDateFormat = ShortDateFormat();
  InitDateSettings(state_.ShortDateFormat.toStdString());
  // The tables are always looked for in the program directory (a bare name
  // would depend on the directory the program was started from).
  entries_.Dbf().SetDbfFileName(File("tips.dbf").toStdString());
  settings_.Dbf().SetDbfFileName(File("sysvar.dbf").toStdString());
  view_.HideQuickFind();
  QApplication::restoreOverrideCursor();
  SetFormSize();
  view_.TurnOffEverything();
}

void Startup::SetFormSize() {
  progress_.Open(settings_.Dbf());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize(1024, 768);
  const int w = s.width(), h = s.height();
  const int frm_width = settings_.Int("frm_width");
  const int frm_height = settings_.Int("frm_height");
  const int width = frm_width != 0 && frm_width < w ? frm_width : Settings::FirstRunSize(w);
  int height = 0;
  if (frm_height != 0 && frm_height < h)
    height = frm_height;
  else if (frm_height != 0)
    height = static_cast<int>(std::lround(h * 95.0 / 100.0));
  else
    height = Settings::FirstRunSize(h);
  QWidget* window = view_.Window();
  window->resize(width, height);
  window->move((w - width) / 2, (h - height) / 2);
}

void Startup::FormShow() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() > 1) {
    const QRect second = screens.at(1)->geometry();
    view_.Window()->move(second.left(), second.top());
  }
  state_.LoggedInUser = LoggedInUserName();
}

void Startup::FormActivate() {
  if (activated_) return;  // the sequence runs on the first activation only
  activated_ = true;
  view_.HideSearchResults();
  SetUpEnvironment();
  view_.UpdateMenuCaptions();
  QTreeWidget* tv = view_.DataTreeWidget();
  if (QTreeWidgetItem* first = tv->topLevelItem(0)) tv->setCurrentItem(first);
  view_.SetLoadingText(QString());
  view_.PageChanged();
  view_.SetShortcutHints();
  if (entries_.Dbf().Active()) entries_.Dbf().GoTop();
  view_.TurnOnEverything();
  view_.SetBookmarkButtonsEnabled(false);
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) top->setExpanded(true);
  started_ = true;
  // The tree was disabled until now, so nothing could hold the focus: give it
  // to the tree, so that the click below and the menu captions see the
  // selected node as the user does. The click clears the first two status
  // panels; they keep what start-up put there (the user name, a notice about
  // the tree cache).
  tv->setFocus(Qt::OtherFocusReason);
  const QString user_panel = view_.StatusText(0), notice_panel = view_.StatusText(1);
  view_.ShowSelectedEntry();
  view_.SetStatus(0, user_panel);
  view_.SetStatus(1, notice_panel);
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
  view_.ShowStatusBar();
  state_.DeleteConfirmation = false;
  progress_.Open(settings_.Dbf());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize(1024, 768);
  // Today in the engine's date style, which start-up took from the user's
  // short date format: a locale format with month names ("d MMM yyyy") is no
  // date text the date field accepts.
  settings_.WriteFirstRunRecord(s.width(), s.height(), Today());
  progress_.Open(entries_.Dbf());
  // A pack that fails leaves the table as it was: it is reported, and the
  // start goes on with the records as they are.
  try {
    Require(entries_.Dbf().Pack());
  } catch (const DatasetError& e) {
    view_.ReportError(ExceptionClassName(e), QString::fromStdString(e.what()));
  }

  view_.Window()->setWindowTitle(Q(settings_.Text("apptitle")));
  // The repairs come before the tree, which is built under the top name. The
  // caption keeps what it was given above until the next start.
  settings_.RepairTitle();
  settings_.RepairTreeTopName();
  state_.TreeTopName = Q(settings_.Text("ttop_name"));
  LoadTreeFromSource();
  view_.ApplyClockSetting(settings_.Flag("show_clock"));
  view_.ApplyUserNameSetting();
  view_.ApplyRowCountSetting();

  state_.ConfirmationsOn = settings_.Text("confirmson") != "N";
  view_.ApplyWordWrap(settings_.Flag("word_rap") == "Y");
  state_.DeleteConfirmation = settings_.Flag("del_confir") == "Y";
  state_.QuickFindSecs = settings_.Int("qfindtime");
  if (const int width = settings_.Int("sp_width"); width != 0) view_.SetTreePaneWidth(width);
  state_.TreeTopName = Q(settings_.Text("ttop_name"));
  view_.HideDetailsPanels();
}

void Startup::LoadTreeFromSource() {
  tree_from_cache_ = false;
  if (entries_.Dbf().RecCount() <= kCacheThreshold) {
    view_.ReLoadTree();
    return;
  }
  const QString cache = view_.CacheFile();
  // The cache file is written in UTF-8: search for the top name's bytes there.
  const long pos = PosInFile(state_.TreeTopName.toStdString(), QFile::encodeName(cache).toStdString(),
                             [this] { view_.Pump(); });
  if (pos < 1) {
    QFile::remove(cache);
    view_.ReLoadTree();
    return;
  }
  if (!QFile::exists(cache)) {
    view_.ReLoadTree();
    return;
  }
  view_.SetStatus(1, QStringLiteral("Data Tree Loading.....standby."));
  view_.Pump();
  try {
    view_.XML2Tree();
    tree_from_cache_ = true;
    view_.SetStatus(1, QString());
  } catch (const std::exception&) {
    view_.SetStatus(1, QStringLiteral("Data Tree Exception....reloading"));
    view_.Pump();
    view_.ReLoadTree();
  }
}

void Startup::FormClose() {
  if (closed_) return;
  closed_ = true;
  SetDateStyle(2);
  // Nothing to cache when the tree was never built in this run (a start-up
  // that failed early must not overwrite a good cache with an empty tree).
  if (view_.TreePopulated()) {
    try {
      view_.Tree2XML();
    } catch (const std::exception& e) {
      view_.ReportError(QStringLiteral("TreeCacheError"), QString::fromStdString(e.what()));
    }
  }
  try {
    if (entries_.Dbf().Active()) entries_.Dbf().Close();
    if (settings_.Dbf().Active()) {
      if (state_.MaintenanceRanAtStart && DToS(settings_.Dbf().FieldGet("dbf_maint")) == DToS(Today()))
        QFile::remove(File("tips.mdx"));
      // Only an existing record takes the window size: a record made here
      // would hold nothing else and pass for the first-run values.
      if (settings_.Dbf().RecCount() > 0) {
        const QSize size = view_.Window()->size();
        settings_.Dbf().ReplaceInt("frm_width", size.width());
        settings_.Dbf().ReplaceInt("frm_height", size.height());
        Require(settings_.Dbf().ReplaceRec());
        Require(settings_.Dbf().FlushDbf());
      }
      settings_.Dbf().Close();
    }
  } catch (const std::exception& e) {
    view_.ReportError(QStringLiteral("DatasetError"), QString::fromStdString(e.what()));
  }
  view_.Terminate();
}

}  // namespace tv
