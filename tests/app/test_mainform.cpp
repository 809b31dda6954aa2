// The main window: its named parts, the report of uncaught errors and the
// start-up and shutdown on real tables in a temporary program directory.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <stdexcept>

#include "app_fixture.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/statuspanels.h"
#include "store/entrytable.h"
#include "store/page.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "tree/treebuild.h"
#include "tree/treecache.h"
#include "ui/mainform.h"
#include "util/dates.h"
#include "util/text.h"

using namespace tv;
using namespace tvtest;

namespace {

// An object whose event handler fails, to reach the application's notify.
class Thrower : public QObject {
 public:
  std::string message;
  // Only the User event throws; every other event goes to the base handler, so the object behaves
  // normally until the test sends that event.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error(message);
    return QObject::event(e);
  }
};

}  // namespace

class MainformTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void namedParts();
  void uncaughtErrors_data();
  void uncaughtErrors();
  void firstStartInEmptyDirectory();
  void treeSourceByRecordCount_data();
  void treeSourceByRecordCount();
  void interruptedFirstStart();
  void cacheFileThatCannotBeWritten();
  void blankTopNameRepairedBeforeTheTree();
  void memoUnderTemporaryName();
};

namespace {

// An absent file reads as "<missing>", so it never compares equal to real content, not even to an
// empty file.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY here returns from this helper only; the failure is still recorded for the running test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

void MainformTest::namedParts() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  // The window is built but never shown or activated, so only what construction makes is checked.
  Tmainform w(dir.path(), dialogs, PlainView);
  const char* names[] = {"newfoldertoolbutton",
                         "newtiptoolbutton",
                         "modifytoolbutton",
                         "deletetoolbutton",
                         "findtoolbutton",
                         "printtoolbutton",
                         "refreshtreetoolbutton",
                         "helpbutton",
                         "bmtoolbutton",
                         "bmaddspeedbutton",
                         "bmdeletespeedbutton",
                         "aboutbutton",
                         "optionsbutton",
                         "exit_toolbutton",
                         "smalltoolbarpanel",
                         "displayclocktoolbutton",
                         "showrecordstoolbutton",
                         "displayuidtoolbutton",
                         "expand_collapse_tree_toolbutton",
                         "wordwraptoolbutton",
                         "smallfontbutton",
                         "bigfontbutton",
                         "tv",
                         "stvPanel",
                         "stv",
                         "Label19",
                         "searchdeletebutton",
                         "search_delete_image_panel",
                         "Splitter1",
                         "Splitter3",
                         "Splitter4",
                         "bm_panel",
                         "Panel10",
                         "Label20",
                         "Label22",
                         "cb8",
                         "favourites_tv",
                         "errmsg",
                         "quickfind_label",
                         "quickfind_box",
                         "qt",
                         "pc",
                         "tzMemo1",
                         "wb",
                         "tvtmp",
                         "Label15",
                         "StatusBar1",
                         "PopupMenu1",
                         "PopupMenu2"};
  // Each name is also the failure message, so a missing part is named in the output.
  for (const char* name : names) QVERIFY2(w.findChild<QObject*>(QLatin1String(name)), name);
  const char* pages[] = {"textpage",   "wbpage",      "preferencespage",
                         "helppage",   "treetoppage", "folder_attributes_page",
                         "orphanpage", "fav_page",    "options_page"};
  // The nine pages must sit at indices 0 to 8 in this order; PageIndex(Page::TreeTop) below relies
  // on the same order.
  for (int i = 0; i < 9; ++i) QCOMPARE(w.pc()->widget(i)->objectName(), QLatin1String(pages[i]));
  QCOMPARE(w.pc()->currentIndex(), PageIndex(Page::TreeTop));
  const char* items[] = {"popup_newfolder",
                         "popup_newtip",
                         "popup_modify",
                         "popup_delete",
                         "popup_AddRemovefromBookmarks",
                         "popup_search",
                         "popup_search_in_category",
                         "popup_print",
                         "popup_help"};
  QStringList actual;
  // Separators carry no name and are skipped; the remaining actions must match the list in order.
  for (QAction* a : w.findChild<QMenu*>(QStringLiteral("PopupMenu1"))->actions())
    if (!a->isSeparator()) actual << a->objectName();
  QStringList wanted;
  for (const char* item : items) wanted << QLatin1String(item);
  QCOMPARE(actual, wanted);
  // Status labels are named statuspanel0 up to statuspanel(kCount - 1).
  for (int i = 0; i < StatusPanels::kCount; ++i)
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("statuspanel%1").arg(i)));
  // isVisibleTo(&w) judges visibility relative to the window, which works although the window
  // itself is never shown.
  QVERIFY(!w.findChild<QWidget*>(QStringLiteral("stvPanel"))->isVisibleTo(&w));
  QVERIFY(!w.findChild<QWidget*>(QStringLiteral("bm_panel"))->isVisibleTo(&w));
  QVERIFY(!w.findChild<QWidget*>(QStringLiteral("quickfind_box"))->isVisibleTo(&w));
  // Created: the toolbar and the tree wait for the start-up sequence.
  QVERIFY(!w.findChild<QWidget*>(QStringLiteral("toolbar"))->isEnabled());
  QVERIFY(!w.tv()->isEnabled());
}

void MainformTest::uncaughtErrors_data() {
  QTest::addColumn<std::string>("message");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QString>("notice");
  // Ignore keeps the window open; Abort and no answer close it; a sharing violation and error 1402
  // close it even when Ignore is chosen, each with its own notice.
  QTest::newRow("ignore") << std::string("Error # 212 (Request beyond range)\r\nrecord 132 [Go]")
                          << int(Dialogs::Answer::Ignore) << false << QString();
  QTest::newRow("abort") << std::string("boom") << int(Dialogs::Answer::Abort) << true << QString();
  QTest::newRow("no choice") << std::string("boom") << int(Dialogs::Answer::None) << true
                             << QStringLiteral("You did not select an option so exiting Application");
  QTest::newRow("sharing violation")
      << std::string("Dataset error: Error # 32 (File sharing violation)\r\nFailure to open tips.dbf")
      << int(Dialogs::Answer::Ignore) << true << QStringLiteral("File Sharing violation has occurred.");
  QTest::newRow("1402") << std::string("Dataset error: 1402") << int(Dialogs::Answer::Ignore) << true
                        << QStringLiteral("Internal Dataset error - 1402 has occurred. \r");
}

void MainformTest::uncaughtErrors() {
  QFETCH(std::string, message);
  QFETCH(int, answer);
  QFETCH(bool, closes);
  QFETCH(QString, notice);
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  Tmainform w(dir.path(), dialogs, PlainView);
  w.show();
  // Messages from construction are dropped so that only the boxes caused by the error are
  // examined.
  dialogs.messages.clear();
  // The single scripted answer goes to the first question the error report asks.
  dialogs.answers = {Dialogs::Answer(answer)};
  // Every box shows while the window is still there: closing it ends the
  // event loop, and a box shown after that would vanish at once.
  QList<bool> window_up;
  // Records, at each box shown, whether the window was still visible and not yet closed.
  dialogs.on_show = [&] { window_up << (w.isVisible() && !w.IsClosed()); };
  Thrower thrower;
  thrower.message = message;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &event);  // must not end the test program
  QCOMPARE(w.IsClosed(), closes);
  QCOMPARE(w.isVisible(), !closes);
  // The report is the message holding the "Error Message   : " line; value(0) yields an empty
  // string when none exists, so the checks below then fail.
  const QString report = dialogs.messages.filter(QStringLiteral("Error Message   : ")).value(0);
  QVERIFY2(report.contains(QStringLiteral("Error Class     : runtime_error")), qPrintable(report));
  QVERIFY(report.contains(QString::fromStdString("Error Message   : " + message)));
  if (!notice.isEmpty())
    QVERIFY2(dialogs.messages.join('|').contains(notice), qPrintable(dialogs.messages.join('|')));
  // At least one box must have been shown, otherwise the check that none saw a closed window
  // proves nothing.
  QVERIFY(!window_up.isEmpty());
  QVERIFY2(!window_up.contains(false), qPrintable(dialogs.messages.join('|')));
  // The report comes after the notice.
  if (!notice.isEmpty() && !notice.startsWith(QLatin1String("You did not")))
    QVERIFY(dialogs.messages.indexOf(report) > 0);
}

void MainformTest::firstStartInEmptyDirectory() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  {
    Tmainform w(dir.path(), dialogs, PlainView);
    w.show();
    // FormActivate runs the start-up sequence; until then the toolbar and tree stay disabled, as
    // namedParts shows.
    w.StartUp().FormActivate();
    QVERIFY2(w.StartUp().Started(), qPrintable(dialogs.messages.join('|')));
    // An empty directory gets the entry table, its memo and index files, and the settings table.
    for (const char* f : {"tips.dbf", "tips.dbt", "tips.mdx", "sysvar.dbf"})
      QVERIFY2(QFile::exists(dir.filePath(QLatin1String(f))), f);
    for (const char* tag : {"NODEID", "PARENTID", "LIST"})
      QVERIFY2(w.Entries().Dbf().SetOrderToTag(tag), tag);
    // A fresh tree holds only the top node "My-Data", with no children.
    QCOMPARE(w.tv()->topLevelItemCount(), 1);
    QCOMPARE(w.tv()->topLevelItem(0)->text(0), QStringLiteral("My-Data"));
    QCOMPARE(w.tv()->topLevelItem(0)->childCount(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("Change this under Preferences"));
    QCOMPARE(w.State().TreeTopName, QStringLiteral("My-Data"));
    QVERIFY(w.State().DeleteConfirmation);
    QCOMPARE(w.State().QuickFindSecs, 5);
    // The tree notice is replaced by the user-name setting, off at first start.
    QCOMPARE(w.StatusText(0), QString());
    QVERIFY(w.tv()->isEnabled());
    Settings& s = w.SettingsTable();
    QCOMPARE(s.Dbf().RecCount(), 1);
    QCOMPARE(s.Text("font_used"), std::string("Courier New"));
    // The maintenance date is compared as DToS strings and must be today's.
    QCOMPARE(DToS(s.Dbf().FieldGet("dbf_maint")), DToS(Today()));
    // The size set here is what the close writes to the settings read back below.
    w.resize(640, 480);
    w.close();
    QVERIFY(dialogs.messages.isEmpty());
  }
  // Either tipvault.XML or some other *.XML file must exist once the window is destroyed.
  QVERIFY(QFile::exists(dir.filePath(QStringLiteral("tipvault.XML"))) ||
          !QDir(dir.path()).entryList({QStringLiteral("*.XML")}).isEmpty());
  // The window size was written back.
  Settings again;
  // A separate Settings object reads the file from disk, so the values come from what the close
  // wrote.
  again.Dbf().SetDbfFileName(dir.filePath(QStringLiteral("sysvar.dbf")).toStdString());
  again.Dbf().Open();
  QCOMPARE(again.Int("frm_width"), 640);
  QCOMPARE(again.Int("frm_height"), 480);
}

void MainformTest::treeSourceByRecordCount_data() {
  QTest::addColumn<int>("records");
  QTest::addColumn<QString>("cache_top");
  QTest::addColumn<bool>("from_cache");
  // 100 records are still built from the table, 101 use the cache; a cache whose top name differs
  // from the setting is not used.
  QTest::newRow("100 records: built") << 100 << QStringLiteral("My-Data") << false;
  QTest::newRow("101 records: cache") << 101 << QStringLiteral("My-Data") << true;
  QTest::newRow("cache of another top name") << 101 << QStringLiteral("Old-Top") << false;
}

void MainformTest::treeSourceByRecordCount() {
  QFETCH(int, records);
  QFETCH(QString, cache_top);
  QFETCH(bool, from_cache);
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  QString cache;
  {
    Tmainform w(dir.path(), dialogs, PlainView);
    w.show();
    w.StartUp().FormActivate();
    QVERIFY2(w.StartUp().Started(), qPrintable(dialogs.messages.join('|')));
    // The cache path is taken while the window is alive, for writing the marked cache after it
    // closes.
    cache = w.Tree().CacheFile();
    TTzDbf& t = w.Entries().Dbf();
    // Each record is a folder under parent 0, so a tree built from the table shows all of them as
    // children of the top node.
    for (int i = 1; i <= records; ++i) {
      QVERIFY(t.AppendBlank());
      t.ReplaceInt("nodeid", i);
      t.ReplaceInt("parentid", 0);
      t.ReplaceStr("keywords", "Folder " + std::to_string(i));
      t.ReplaceBool("is_folder", true);
      QVERIFY(t.ReplaceRec());
    }
    // Flushed so the records are on disk before the second window opens the table.
    QVERIFY(t.FlushDbf());
    w.close();
  }
  // A cache that tells itself apart from a tree built from the table.
  NodeTree marked;
  // The top node carries data "0"; the single child "From the cache" shows up only when the tree
  // is read from this file.
  const int top = marked.Add(NodeTree::kNone, cache_top.toStdString(), 0, 0, "0");
  marked.Add(top, "From the cache", 1, 2, "1");
  // Overwrites the cache the first window wrote at close, so the second start sees the marked
  // tree.
  WriteTreeCache(marked, cache, QStringLiteral("app"));

  Tmainform w(dir.path(), dialogs, PlainView);
  w.show();
  w.StartUp().FormActivate();
  QVERIFY(w.StartUp().Started());
  QCOMPARE(w.StartUp().TreeFromCache(), from_cache);
  QTreeWidgetItem* root = w.tv()->topLevelItem(0);
  QVERIFY(root);
  // A tree from the cache has its one marked child; a built one has one child per appended record.
  QCOMPARE(root->childCount(), from_cache ? 1 : records);
  // The root reads "My-Data" in every row; the "Old-Top" cache is rejected, so its name never
  // shows.
  QCOMPARE(root->text(0), QStringLiteral("My-Data"));
  w.close();
}

void MainformTest::interruptedFirstStart() {
  QTemporaryDir dir;
  // Each call opens the settings file in a new Settings object, so it reads what is on disk at
  // that moment.
  const auto reopened = [&] {
    auto s = std::make_unique<Settings>();
    s->Dbf().SetDbfFileName(dir.filePath(QStringLiteral("sysvar.dbf")).toStdString());
    s->Dbf().Open();
    return s;
  };
  {
    // Closed before its first activation: the close makes no settings record.
    ScriptedDialogs dialogs;
    Tmainform w(dir.path(), dialogs, PlainView);
    w.close();
  }
  // No record at all, not even one holding the window size.
  QCOMPARE(reopened()->Dbf().RecCount(), 0);
  {
    Started w(dir.path());
    QVERIFY(w->StartUp().Started());
    QCOMPARE(w->State().TreeTopName, QStringLiteral("My-Data"));
    QVERIFY(w->State().DeleteConfirmation);
    w->close();
  }
  // A record holding only the window size, as an earlier version's close
  // left it, gets the first-run values at the next start.
  {
    auto s = reopened();
    // Every character field is blanked; the field name is the text before the first comma, and
    // ",C," marks a character field.
    for (const std::string& spec : Settings::FieldList()) {
      const std::string name = spec.substr(0, spec.find(','));
      if (spec.find(",C,") != std::string::npos) s->Dbf().ReplaceStr(name, "");
    }
    // The two numeric settings are zeroed as well, leaving a record with no first-run values.
    s->Dbf().ReplaceInt("qfindtime", 0);
    s->Dbf().ReplaceInt("bckup_hold", 0);
    QVERIFY(s->Dbf().ReplaceRec());
    QVERIFY(s->Dbf().FlushDbf());
  }
  Started w(dir.path());
  QVERIFY(w->StartUp().Started());
  QCOMPARE(w->State().TreeTopName, QStringLiteral("My-Data"));
  QVERIFY(w->State().DeleteConfirmation);
  QCOMPARE(w->State().QuickFindSecs, 5);
  // bckup_hold is back to 30 while the count stays 1, so the first-run values fill the existing
  // record instead of appending one.
  QCOMPARE(w->SettingsTable().Int("bckup_hold"), 30);
  QCOMPARE(w->SettingsTable().Dbf().RecCount(), 1);
  w->close();
}

void MainformTest::cacheFileThatCannotBeWritten() {
  // The cache file is written while the window goes on: a write that fails
  // is reported, and start-up is over all the same.
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  Tmainform w(dir.path(), dialogs, PlainView);
  // A directory made at the cache path makes writing the cache file fail.
  QVERIFY(QDir().mkpath(w.Tree().CacheFile()));  // a directory where the file goes
  w.show();
  w.StartUp().FormActivate();
  QVERIFY(w.StartUp().Started());
  QVERIFY(w.tv()->isEnabled());
  // QTRY_VERIFY keeps the event loop running and polls until the report arrives or the timeout
  // passes, since the write finishes after start-up.
  QTRY_VERIFY(!dialogs.messages.filter(QStringLiteral("Error Message   : Cannot write")).isEmpty());
  const QString report = dialogs.messages.filter(QStringLiteral("Error Message   : Cannot write")).first();
  QVERIFY2(report.contains(QStringLiteral("Error Class     : TreeCacheError")), qPrintable(report));
  // Unlike the uncaught errors above, this report leaves the window open.
  QVERIFY(!w.IsClosed());
}

void MainformTest::blankTopNameRepairedBeforeTheTree() {
  QTemporaryDir dir;
  QString cache;
  {
    Started w(dir.path());
    cache = w->Tree().CacheFile();
    // A blank top name is written to the settings; the next start must fix it before building the
    // tree.
    w->SettingsTable().WriteText("ttop_name", "");
    w->close();
  }
  Started w(dir.path());
  QVERIFY(w->StartUp().Started());
  // The blank name was replaced by "Tree Name" before the tree was built from it.
  QCOMPARE(w->tv()->topLevelItem(0)->text(0), QStringLiteral("Tree Name"));
  w->tv()->setCurrentItem(w->tv()->topLevelItem(0));
  // Clicking the repaired top node opens the tree-top page without any message.
  w->EntryView().tvClick(Sender::DataTree);
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::TreeTop));
  QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('|')));
  w->close();
  // The cache is written at close under the repaired name.
  QVERIFY(QFile::exists(cache));
}

void MainformTest::memoUnderTemporaryName() {
  // The entry table with one tip, its memo file under the temporary name.
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Tip(1, 0, "Note", "kept text")});
  // Only the temporary memo name remains, as though an earlier run stopped midway.
  QVERIFY(QFile::rename(dir.filePath(QStringLiteral("tips.dbt")), dir.filePath(QStringLiteral("tips.$$$"))));
  {
    // tips.dbt missing: the temporary name takes its place.
    Started w(dir.path());
    // The temporary file was renamed back to tips.dbt, and the memo text is readable through
    // record 1.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("tips.$$$"))));
    QVERIFY(w->Entries().FindNode(1));
    QCOMPARE(w->Entries().Dbf().FieldGet("info"), std::string("kept text"));
    w->close();
  }
  // Without tips.dbf, neither memo file is replaced: the temporary one stays
  // and tips.dbt is kept aside before the new table's empty memo file is made.
  const QByteArray memo = ReadBytes(dir.filePath(QStringLiteral("tips.dbt")));
  // Fresh content in the temporary file shows below that this file is left untouched.
  WriteBytes(dir.filePath(QStringLiteral("tips.$$$")), "temporary");
  QVERIFY(QFile::remove(dir.filePath(QStringLiteral("tips.dbf"))));
  Started w(dir.path());
  QVERIFY(w->StartUp().Started());
  QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("tips.$$$"))), QByteArray("temporary"));
  // tips.dbt was moved aside byte for byte before the new empty memo file was made.
  QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("tips.dbt.orphan"))), memo);
  // The user is told where the old memo went.
  QVERIFY(w.dialogs.messages.join('|').contains(QStringLiteral("kept as tips.dbt.orphan")));
  w->close();
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TvApplication app(argc, argv);
  MainformTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_mainform.moc"
