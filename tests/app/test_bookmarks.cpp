// Bookmarks: adding and removing (the record's favourite and faccess on
// disk), loading at start-up and after a rebuild, opening a bookmark (today
// written into faccess), the access order and the colours by age, the access
// label, renaming and deleting bookmarked entries, the sort switch stored at
// once, and showing and hiding the panel.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

#include "app_fixture.h"
#include "bookmarks/accessorder.h"
#include "bookmarks/bookmarkdata.h"
#include "bookmarks/bookmarks.h"
#include "dbf/workarea.h"
#include "index/index_ops.h"
#include "store/page.h"
#include "tree/treewidget.h"
#include "ui/menuupdater.h"
#include "ui/treepopup.h"
#include "util/dates.h"

using namespace tv;
using namespace tvtest;

namespace {

const QDate kToday(2026, 3, 10);

// Writes `faccess` of the entries by node id, `days` before kToday (none:
// left blank), into the tables in `dir` while no window holds them.
void SetAccess(const QString& dir, const std::map<long, int>& days_ago) {
  EntryTable table;
  table.Dbf().SetDbfFileName((dir + QStringLiteral("/tips.dbf")).toStdString());
  table.Dbf().Open();
  for (const auto& [id, days] : days_ago) {
    QVERIFY(table.FindNode(id));
    const QDate d = kToday.addDays(-days);
    table.Dbf().ReplaceDate("faccess", DateText(d.year(), d.month(), d.day()));
    QVERIFY(table.Dbf().ReplaceRec());
  }
  QVERIFY(table.Dbf().FlushDbf());
  table.Dbf().Close();
}

struct Stored {
  std::string favourite;
  std::string faccess;  // YYYYMMDD, blanks when empty
};

// Closes the window, reads every entry back from the files and checks the
// index against the records.
void CloseAndReadBack(Started& w, const QString& dir, std::map<long, Stored>& out) {
  w->close();
  EntryTable table;
  table.Dbf().SetDbfFileName((dir + QStringLiteral("/tips.dbf")).toStdString());
  table.Dbf().Open();
  QVERIFY(Select(table.Dbf().Area()));
  std::vector<std::string> problems;
  QVERIFY(CheckIndex(problems));
  QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
  for (table.Dbf().GoTop(); !table.Dbf().Eof();) {
    out[table.Dbf().FieldGetInt("nodeid")] = {table.Dbf().FieldGet("favourite"),
                                              DToS(table.Dbf().FieldGet("faccess"))};
    if (!table.Dbf().Skip(1)) break;
  }
  table.Dbf().Close();
}

QStringList Texts(const QTreeWidgetItem* root) {
  QStringList texts;
  for (int i = 0; root && i < root->childCount(); ++i) texts << root->child(i)->text(0);
  return texts;
}

QTreeWidgetItem* Bookmark(Tmainform& w, const QString& text) {
  return Node(w.Favourites().Tree(), text);
}

// Shows the panel with the toolbar button and waits for the slide to end.
void ShowPanel(Tmainform& w) {
  QWidget* panel = w.findChild<QWidget*>(QStringLiteral("bm_panel"));
  QVERIFY(!panel->isVisible());
  QTest::mouseClick(Button(w, "bmtoolbutton"), Qt::LeftButton);
  QVERIFY(panel->isVisible());
  QTRY_VERIFY(panel->width() > 40);
  QTest::qWait(200);  // the rest of the slide
}

// Clicks a bookmark with the mouse.
void ClickBookmark(Tmainform& w, QTreeWidgetItem* item) {
  QTreeWidget* tree = w.Favourites().Tree();
  tree->setFocus();
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void SetClock(Tmainform& w) {
  w.Favourites().SetClock([] { return kToday; });
}

std::string TodayDToS() {
  return kToday.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

const char kHtml[] = "<html><body>page</body></html>";
const std::string kBlankDate(8, ' ');

}  // namespace

class BookmarksTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void addAndRemoveWriteTheRecord();
  void loadedAtStartAndAfterARebuild();
  void loadedAtAStartFromTheCacheFile();
  void openingABookmarkWritesToday();
  void accessOrder_data();
  void accessOrder();
  void accessOrderInThePanel();
  void coloursByAge();
  void accessLabel_data();
  void accessLabel();
  void renameAndDeleteFollowTheEntry();
  void sortSwitchStoredAtOnce();
  void panelShowsAndHides();
};

void BookmarksTest::initTestCase() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  qputenv("TMPDIR", QFile::encodeName(QDir::tempPath()));
}

void BookmarksTest::addAndRemoveWriteTheRecord() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"), Tip(2, 1, "Note", "plain"), Tip(3, 1, "Page", kHtml),
                                Tip(4, 1, "Mention", "see the html notes"), Tip(5, 1, "Odd", "x")};
  entries[4].favourite = "X";
  WriteEntries(dir.path(), entries);
  SetAccess(dir.path(), {{2, 30}});  // a date left from an earlier bookmark
  {
    Started w(dir.path());
    QTreeWidget* tv = w->tv();
    Click(*w, Node(tv, QStringLiteral("Docs")));
    QVERIFY(Button(*w, "bmaddspeedbutton")->isEnabled());
    QVERIFY(!Button(*w, "bmdeletespeedbutton")->isEnabled());
    // Added from the popup menu, a folder; from the button, three tips.
    w->findChild<QMenu*>(QStringLiteral("PopupMenu1"))->aboutToShow();
    w->findChild<QAction*>(QStringLiteral("popup_AddRemovefromBookmarks"))->trigger();
    QCOMPARE(w->StatusText(2), QStringLiteral("B"));
    for (const char* name : {"Note", "Page", "Mention"}) {
      Click(*w, Node(tv, QLatin1String(name)));
      QTest::mouseClick(Button(*w, "bmaddspeedbutton"), Qt::LeftButton);
    }
    QCOMPARE(w->StatusText(2), QStringLiteral("*B"));
    QVERIFY(!Button(*w, "bmaddspeedbutton")->isEnabled());
    QVERIFY(Button(*w, "bmdeletespeedbutton")->isEnabled());
    QCOMPARE(Button(*w, "bmdeletespeedbutton")->toolTip(), QStringLiteral("Remove Mention from bookmarks."));

    QTreeWidgetItem* root = w->Favourites().Root();
    QCOMPARE(Texts(root), QStringList({"Docs", "Mention", "Note", "Page"}));
    QCOMPARE(w->Favourites().Tree()->currentItem(), root);
    // Images: folder 1 (2 selected), HTML tip 4, other tips 3: a text that
    // only mentions "html" is no HTML page.
    const std::pair<const char*, int> images[] = {{"Docs", 1}, {"Note", 3}, {"Page", 4}, {"Mention", 3}};
    for (const auto& [name, image] : images) QCOMPARE(ItemImage(Bookmark(*w, QLatin1String(name))), image);
    QCOMPARE(ItemSelectedImage(Bookmark(*w, QStringLiteral("Docs"))), 2);
    const favourites_tvData note = favourites_tvData::Get(Bookmark(*w, QStringLiteral("Note")));
    QCOMPARE(note.node_id, QStringLiteral("2"));
    QCOMPARE(note.age, QStringLiteral("-1"));
    QVERIFY(IsEmptyDate(note.access_date.toStdString()));

    // Removed again: the record says so at once.
    Click(*w, Node(tv, QStringLiteral("Page")));
    QTest::mouseClick(Button(*w, "bmdeletespeedbutton"), Qt::LeftButton);
    QCOMPARE(Texts(root), QStringList({"Docs", "Mention", "Note"}));
    QCOMPARE(w->StatusText(2), QStringLiteral("*"));
    QVERIFY(Button(*w, "bmaddspeedbutton")->isEnabled());
    QCOMPARE(Button(*w, "bmaddspeedbutton")->toolTip(), QStringLiteral("Add Page to bookmarks."));
    QVERIFY(!Button(*w, "bmdeletespeedbutton")->isEnabled());

    // A favourite that is neither "Y", "N" nor blank is left alone.
    Click(*w, Node(tv, QStringLiteral("Odd")));
    w->Favourites().DoFavourites();
    QCOMPARE(Texts(root), QStringList({"Docs", "Mention", "Note"}));

    std::map<long, Stored> stored;
    CloseAndReadBack(w, dir.path(), stored);
    QCOMPARE(stored[1].favourite, std::string("Y"));
    QCOMPARE(stored[2].favourite, std::string("Y"));
    QCOMPARE(stored[2].faccess, kBlankDate);  // adding blanks the old date
    QCOMPARE(stored[3].favourite, std::string("N"));
    QCOMPARE(stored[3].faccess, kBlankDate);
    QCOMPARE(stored[5].favourite, std::string("X"));
    QVERIFY(!w.dialogs.messages.join(' ').contains(QLatin1String("Error")));
  }
}

void BookmarksTest::loadedAtStartAndAfterARebuild() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"), Tip(2, 1, "Note", "plain"), Tip(3, 1, "Page", kHtml),
                                Tip(4, 1, "Mention", "see the html notes")};
  for (Entry& e : entries) e.favourite = "Y";
  entries[0].favourite = "N";
  WriteEntries(dir.path(), entries);
  SetAccess(dir.path(), {{2, 3}});
  Started w(dir.path());
  const auto check = [&] {
    QTreeWidgetItem* root = w->Favourites().Root();
    QCOMPARE(w->Favourites().Tree()->topLevelItemCount(), 1);
    QCOMPARE(root->text(0), QStringLiteral("Bookmarks"));
    QCOMPARE(favourites_tvData::Get(root).node_id, QStringLiteral("myfavs"));
    QCOMPARE(ItemImage(root), 6);
    QVERIFY(root->isExpanded());
    QCOMPARE(Texts(root), QStringList({"Mention", "Note", "Page"}));
    // Loaded, the image follows the HTML test.
    QCOMPARE(ItemImage(Bookmark(*w, QStringLiteral("Mention"))), 3);
    QCOMPARE(ItemImage(Bookmark(*w, QStringLiteral("Page"))), 4);
  };
  check();
  SetClock(*w);
  w->Favourites().LoadUpFavourites();
  QCOMPARE(favourites_tvData::Get(Bookmark(*w, QStringLiteral("Note"))).age, QStringLiteral("3"));
  QCOMPARE(favourites_tvData::Get(Bookmark(*w, QStringLiteral("Page"))).age, QStringLiteral("-1"));
  // A rebuild of the data tree empties the bookmarks tree and loads it again.
  QTest::mouseClick(Button(*w, "refreshtreetoolbutton"), Qt::LeftButton);
  check();
}

void BookmarksTest::loadedAtAStartFromTheCacheFile() {
  // Enough entries for the tree to come from the cache file at the second
  // start, where no rebuild loads the bookmarks.
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs")};
  for (long id = 2; id <= 120; ++id) entries.push_back(Tip(id, 1, "T" + std::to_string(id), "text"));
  entries[5].favourite = "Y";
  WriteEntries(dir.path(), entries);
  { Started first(dir.path()); }
  Started w(dir.path());
  QVERIFY(w->StartUp().TreeFromCache());
  QCOMPARE(Texts(w->Favourites().Root()), QStringList({QString::fromStdString(entries[5].name)}));
}

void BookmarksTest::openingABookmarkWritesToday() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"),      Folder(2, 1, "Inner"),
                                Tip(3, 2, "Deep", "deep"), Tip(4, 1, "Note", "plain\r\ntext"),
                                Tip(5, 1, "Page", kHtml),  Tip(6, 1, "Other", "other")};
  for (Entry& e : entries) e.favourite = "Y";
  WriteEntries(dir.path(), entries);
  SetAccess(dir.path(), {{2, 9}, {4, 9}, {6, 9}});
  Started w(dir.path());
  SetClock(*w);
  w->Favourites().LoadUpFavourites();
  ShowPanel(*w);

  // A tip: today written, shown as the data tree shows it, selected there.
  QTreeWidgetItem* note = Bookmark(*w, QStringLiteral("Note"));
  ClickBookmark(*w, note);
  QCOMPARE(favourites_tvData::Get(note).age, QStringLiteral("0"));
  QCOMPARE(DToS(favourites_tvData::Get(note).access_date.toStdString()), TodayDToS());
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Note"));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("plain\ntext"));
  QCOMPARE(w->StatusText(2), QStringLiteral("*B"));
  QCOMPARE(w->Favourites().Tree()->currentItem(), note);

  // A folder: its attributes page, selected and expanded in the data tree.
  ClickBookmark(*w, Bookmark(*w, QStringLiteral("Inner")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::FolderAttributes));
  QTreeWidgetItem* inner = w->tv()->currentItem();
  QCOMPARE(inner->text(0), QStringLiteral("Inner"));
  QVERIFY(inner->isExpanded());
  QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("Folder : [Inner]"));

  // The root shows the bookmarks page.
  ClickBookmark(*w, w->Favourites().Root());
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Bookmarks));

  // The keys open the bookmark they move to: Down from the root to "Deep".
  QTreeWidget* tree = w->Favourites().Tree();
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Down);
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Deep"));
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Deep"));

  // A bookmark whose record is gone writes nothing and shows nothing.
  auto* lost = new QTreeWidgetItem(w->Favourites().Root(), QStringList(QStringLiteral("Lost")));
  favourites_tvData::Set(lost,
                         {QStringLiteral("99"), QString::fromStdString(EmptyDate()), QStringLiteral("-1")});
  ClickBookmark(*w, lost);
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Deep"));
  QCOMPARE(favourites_tvData::Get(lost).age, QStringLiteral("-1"));

  std::map<long, Stored> stored;
  CloseAndReadBack(w, dir.path(), stored);
  QCOMPARE(stored[4].faccess, TodayDToS());
  QCOMPARE(stored[2].faccess, TodayDToS());
  QCOMPARE(stored[3].faccess, TodayDToS());
  QCOMPARE(stored[6].faccess, std::string("20260301"));  // not opened: kept
  QCOMPARE(stored[5].faccess, kBlankDate);
  QCOMPARE(stored[4].favourite, std::string("Y"));
}

// Bookmarks given as age / "never" / "+n" (dated n days after today), named
// by their position; the access order expected.
void BookmarksTest::accessOrder_data() {
  QTest::addColumn<QStringList>("bookmarks");
  QTest::addColumn<QString>("order");
  QTest::newRow("youngest first, never last") << QStringList{"5", "never", "0", "2"} << "2 3 0 1";
  QTest::newRow("equal ages keep their order") << QStringList{"2", "0", "2", "0", "2"} << "1 3 0 2 4";
  QTest::newRow("never opened keep their order") << QStringList{"never", "1", "never"} << "1 0 2";
  // A clock set back: after the dated, before the never opened, also when
  // the age is -1 like a never-opened bookmark's.
  QTest::newRow("dated after today") << QStringList{"never", "+1", "9", "+5", "0"} << "4 2 1 3 0";
  QTest::newRow("none") << QStringList{} << "";
}

void BookmarksTest::accessOrder() {
  QFETCH(QStringList, bookmarks);
  QFETCH(QString, order);
  InitDateSettings("dd/MM/yyyy");
  std::vector<BookmarkAccess> access;
  for (const QString& b : bookmarks) {
    if (b == QLatin1String("never")) {
      access.push_back({EmptyDate(), kNeverOpened});
      continue;
    }
    const int age = b.startsWith(QLatin1Char('+')) ? -b.mid(1).toInt() : b.toInt();
    const QDate d = kToday.addDays(-age);
    access.push_back({DateText(d.year(), d.month(), d.day()), age});
  }
  QStringList got;
  for (int i : AccessOrder(access)) got << QString::number(i);
  QCOMPARE(got.join(QLatin1Char(' ')), order);
}

void BookmarksTest::accessOrderInThePanel() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"),    Tip(2, 1, "Alpha", "a"), Tip(3, 1, "Beta", "b"),
                                Tip(4, 1, "Gamma", "c"), Tip(5, 1, "Delta", "d"), Tip(6, 1, "Ahead", "e")};
  for (Entry& e : entries) e.favourite = "Y";
  WriteEntries(dir.path(), entries);
  SetAccess(dir.path(), {{2, 2}, {3, 2}, {4, 0}, {6, -1}});  // Delta never opened, Ahead tomorrow
  Started w(dir.path());
  SetClock(*w);
  w->Favourites().LoadUpFavourites();
  QTreeWidgetItem* root = w->Favourites().Root();
  QCOMPARE(Texts(root), QStringList({"Ahead", "Alpha", "Beta", "Delta", "Docs", "Gamma"}));
  w->Favourites().FavouritesSortByFrequency();
  QCOMPARE(Texts(root), QStringList({"Gamma", "Alpha", "Beta", "Ahead", "Delta", "Docs"}));
  // Opening Beta makes it as young as Gamma, which keeps its place before it;
  // the tree itself is re-ordered only when asked.
  ShowPanel(*w);
  ClickBookmark(*w, Bookmark(*w, QStringLiteral("Beta")));
  QCOMPARE(Texts(root), QStringList({"Gamma", "Alpha", "Beta", "Ahead", "Delta", "Docs"}));
  w->Favourites().FavouritesSortByFrequency();
  QCOMPARE(Texts(root), QStringList({"Gamma", "Beta", "Alpha", "Ahead", "Delta", "Docs"}));
  QCOMPARE(w->Favourites().Tree()->currentItem()->text(0), QStringLiteral("Beta"));
}

void BookmarksTest::coloursByAge() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"),    Tip(2, 1, "Age0", "a"), Tip(3, 1, "Age3", "a"),
                                Tip(4, 1, "Age4", "a"),  Tip(5, 1, "Age6", "a"), Tip(6, 1, "Age8", "a"),
                                Tip(7, 1, "Never", "a"), Tip(8, 1, "Ahead", "a")};
  for (Entry& e : entries) e.favourite = "Y";
  entries[0].favourite = "N";
  WriteEntries(dir.path(), entries);
  SetAccess(dir.path(), {{2, 0}, {3, 3}, {4, 4}, {5, 6}, {6, 8}, {8, -2}});
  Started w(dir.path());
  SetClock(*w);
  w->Favourites().LoadUpFavourites();
  const QColor green(0, 128, 0), navy(0, 0, 128), black(Qt::black), red(Qt::red);
  const std::pair<const char*, QColor> colours[] = {{"Age0", green}, {"Age3", green}, {"Age4", navy},
                                                    {"Age6", black}, {"Age8", red},   {"Never", red},
                                                    {"Ahead", red}};
  for (const auto& [name, colour] : colours) {
    QTreeWidgetItem* item = Bookmark(*w, QLatin1String(name));
    QVERIFY2(item->foreground(0).color() == colour, name);
  }
  QCOMPARE(w->Favourites().Root()->foreground(0).color(), black);
  // Opening a bookmark makes it green.
  ShowPanel(*w);
  QTreeWidgetItem* old = Bookmark(*w, QStringLiteral("Age8"));
  ClickBookmark(*w, old);
  QCOMPARE(old->foreground(0).color(), green);
}

void BookmarksTest::accessLabel_data() {
  QTest::addColumn<QString>("date");  // days before today, "never", "" (the root's)
  QTest::addColumn<QString>("text");
  QTest::newRow("today") << "0"
                         << "Access - today : Tuesday, March 10th, 2026";
  QTest::newRow("yesterday") << "1"
                             << "Access - yesterday : Monday, March 9th, 2026";
  QTest::newRow("2 days") << "2"
                          << "Access - 2 days ago : Sunday, March 8th, 2026";
  QTest::newRow("6 days") << "6"
                          << "Access - 6 days ago : Wednesday, March 4th, 2026";
  QTest::newRow("a week") << "7"
                          << "Access - Last week : Tuesday, March 3rd, 2026";
  QTest::newRow("older") << "8"
                         << "Access - > week ago : Monday, March 2nd, 2026";
  QTest::newRow("never") << "never"
                         << "Last Access - NEVER";
  QTest::newRow("root") << ""
                        << "";
  // A clock set back: the date, not a negative age.
  QTest::newRow("after today") << "-1"
                               << "Access - after today : Wednesday, March 11th, 2026";
}

void BookmarksTest::accessLabel() {
  QFETCH(QString, date);
  QFETCH(QString, text);
  InitDateSettings("dd/MM/yyyy");
  std::string access;
  if (date == QLatin1String("never")) {
    access = EmptyDate();
  } else if (!date.isEmpty()) {
    const QDate d = kToday.addDays(-date.toInt());
    access = DateText(d.year(), d.month(), d.day());
  }
  QCOMPARE(QString::fromStdString(AccessLabelText(access, DateText(2026, 3, 10))), text);
}

void BookmarksTest::renameAndDeleteFollowTheEntry() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"), Tip(2, 1, "Alpha", "a"), Tip(3, 1, "Beta", "b")};
  for (Entry& e : entries) e.favourite = "Y";
  WriteEntries(dir.path(), entries);
  Started w(dir.path());
  Bookmarks& b = w->Favourites();
  QTreeWidgetItem* root = b.Root();
  QCOMPARE(Texts(root), QStringList({"Alpha", "Beta", "Docs"}));
  // Renamed by node id (the ids given as the data tree holds them), then
  // sorted as the editing commands sort it.
  b.Modify_favourite(QStringLiteral("2"), QStringLiteral("Zulu"));
  b.Modify_favourite(QStringLiteral("1 "), QStringLiteral("Archive"));
  b.Modify_favourite(QStringLiteral("42"), QStringLiteral("Nothing"));
  b.SortAlphabetically();
  QCOMPARE(Texts(root), QStringList({"Archive", "Beta", "Zulu"}));
  b.Delete_favourite(QStringLiteral("3"));
  b.Delete_favourite(QStringLiteral("3"));
  QCOMPARE(Texts(root), QStringList({"Archive", "Zulu"}));
}

void BookmarksTest::sortSwitchStoredAtOnce() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"), Tip(2, 1, "Alpha", "a"), Tip(3, 1, "Beta", "b")};
  for (Entry& e : entries) e.favourite = "Y";
  WriteEntries(dir.path(), entries);
  SetAccess(dir.path(), {{3, 1}});
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  {
    Started w(dir.path());
    SetClock(*w);
    w->Favourites().LoadUpFavourites();
    auto* cb8 = w->findChild<QCheckBox*>(QStringLiteral("cb8"));
    QVERIFY(!cb8->isChecked());
    QCOMPARE(cb8->text(), QStringLiteral("Sort Order - Alpha"));
    QSignalSpy chosen(&w->Favourites(), &Bookmarks::SortOrderChosen);
    ShowPanel(*w);
    QTest::mouseClick(cb8, Qt::LeftButton);
    QCOMPARE(StoredField(sysvar, "bsort"), std::string("Y"));
    QVERIFY(cb8->isChecked());
    QCOMPARE(cb8->text(), QStringLiteral("Sort Order - Frequent Access"));
    QCOMPARE(Texts(w->Favourites().Root()), QStringList({"Beta", "Alpha", "Docs"}));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toBool(), true);
    QTest::mouseClick(cb8, Qt::LeftButton);
    QCOMPARE(StoredField(sysvar, "bsort"), std::string("N"));
    QCOMPARE(cb8->text(), QStringLiteral("Sort Order - Alpha"));
    QCOMPARE(Texts(w->Favourites().Root()), QStringList({"Alpha", "Beta", "Docs"}));
    QCOMPARE(chosen.at(1).at(0).toBool(), false);
    QTest::mouseClick(cb8, Qt::LeftButton);
    w->close();
  }
  // The next start applies the stored order.
  Started w(dir.path());
  QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("cb8"))->isChecked());
  QCOMPARE(Texts(w->Favourites().Root()).first(), QStringLiteral("Beta"));
}

void BookmarksTest::panelShowsAndHides() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs"), Tip(2, 1, "Alpha", "a"),
                                Tip(3, 1, "A rather long bookmark name to measure", "b")};
  entries[2].favourite = "Y";
  WriteEntries(dir.path(), entries);
  Started w(dir.path());
  QToolButton* show = Button(*w, "bmtoolbutton");
  QWidget* panel = w->findChild<QWidget*>(QStringLiteral("bm_panel"));
  QTreeWidget* tree = w->Favourites().Tree();
  auto* label = w->findChild<QLabel*>(QStringLiteral("Label22"));
  QTreeWidgetItem* longest = tree->topLevelItem(0)->child(0);

  // Shown with a bookmarked entry selected: its bookmark is selected.
  Click(*w, Node(w->tv(), longest->text(0)));
  ShowPanel(*w);
  QCOMPARE(show->toolTip(), QStringLiteral("Hide Bookmarks"));
  QCOMPARE(tree->currentItem(), longest);
  QTRY_VERIFY(panel->width() >= QFontMetrics(tree->font()).horizontalAdvance(longest->text(0)) + 20);
  QVERIFY(w->Favourites().Tree()->visualItemRect(longest).right() <= tree->viewport()->width());

  // The access label follows the mouse and is emptied when it leaves.
  QTest::mouseMove(tree->viewport(), tree->visualItemRect(longest).center());
  QTRY_COMPARE(label->text(), QStringLiteral("Last Access - NEVER"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tree->viewport(), &leave);
  QCOMPARE(label->text(), QString());

  // The data tree's selection is followed while the panel is up.
  Click(*w, Node(w->tv(), QStringLiteral("Alpha")));
  QCOMPARE(tree->currentItem(), w->Favourites().Root());

  QTest::mouseClick(show, Qt::LeftButton);
  QCOMPARE(show->toolTip(), QStringLiteral("Show Bookmarks"));
  QTRY_VERIFY(!panel->isVisible());
  Click(*w, Node(w->tv(), longest->text(0)));
  QCOMPARE(tree->currentItem(), w->Favourites().Root());  // hidden: not followed
}

QTEST_MAIN(BookmarksTest)
#include "test_bookmarks.moc"
