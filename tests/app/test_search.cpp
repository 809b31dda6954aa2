// The searches through the window: the forms opened by their commands and
// keys, what a search leaves in the results tree (nodes, images, summary,
// title), nothing found, Stop, the maximum number of searches, a group
// search kept inside its folder, opening a hit with its term highlighted,
// and hovering over, deleting and closing results.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app_fixture.h"
#include "platform/application.h"
#include "search/searchform.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/settings.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "ui/menuupdater.h"

using namespace tv;
using namespace tvtest;

namespace {

QTreeWidget* Results(Tmainform& w) {
  return Child<QTreeWidget>(&w, "stv");
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs `command`, which opens a search form, and `script` on the form while
// it is up; the form is closed afterwards if the script left it open.
bool WithForm(const std::function<void()>& command, const std::function<void(Tsearchform&)>& script) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<Tsearchform*>(QApplication::activeModalWidget());
    if (!form) return;
    auto close = qScopeGuard([form] {
      if (form->isVisible()) Child<QPushButton>(form, "searchclosebutton")->click();
    });
    ran = true;
    script(*form);
  });
  command();
  return ran;
}

// Types the term, sets the two options and presses OK.
void Search(Tsearchform& form, const QString& term, bool match_case = false, bool all = true) {
  Child<QCheckBox>(&form, "matchcasecheckbox")->setChecked(match_case);
  Child<QCheckBox>(&form, "showallcombinationscheckbox")->setChecked(all);
  QTest::keyClicks(Child<QLineEdit>(&form, "searchbox"), term);
  QTest::mouseClick(Child<QPushButton>(&form, "searchokbutton"), Qt::LeftButton);
}

// The toolbar's Search with `term`.
void GlobalSearch(Tmainform& w, const QString& term, bool match_case = false, bool all = true) {
  QVERIFY(WithForm([&] { Child<QToolButton>(&w, "findtoolbutton")->click(); },
                   [&](Tsearchform& f) { Search(f, term, match_case, all); }));
}

// A node and its children: text/image{children}.
QString Dump(const QTreeWidgetItem* item) {
  QString s = item->text(0) + QLatin1Char('/') + QString::number(ItemImage(item));
  if (item->childCount() == 0) return s;
  QStringList children;
  for (int i = 0; i < item->childCount(); ++i) children << Dump(item->child(i));
  return s + QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
}

void ClickResult(Tmainform& w, QTreeWidgetItem* node) {
  QTreeWidget* stv = Results(w);
  stv->scrollToItem(node);
  QTest::mouseClick(stv->viewport(), Qt::LeftButton, {}, stv->visualItemRect(node).center());
}

const char kPage[] = "<html><body>\r\nThe CAT sat on the Cat mat\r\n</body></html>";

}  // namespace

class SearchTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void globalSearchFillsTheResults();
  void nothingFoundAndTheLimits();
  void stopKeepsWhatWasFound();
  void groupSearchStaysInsideItsFolder();
  void openingAHitHighlightsTheTerm();
  void resultSetsSideBySide();

 private:
  std::unique_ptr<QTemporaryDir> tmp_;  // the page directory's parent ($TMPDIR)
};

void SearchTest::init() {
  tmp_ = std::make_unique<QTemporaryDir>();
  qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
}

void SearchTest::globalSearchFillsTheResults() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(5, 1, "Page", kPage), Tip(2, 1, "Cats", "a cat here"),
                            Tip(3, 1, "Concat", "concatenate"), Tip(4, 1, "Dogs", "dog")});
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Cats")));

  // The form as it opens: the title, the prompt, "Show ALL combinations".
  QVERIFY(WithForm([&] { Child<QToolButton>(w.w.get(), "findtoolbutton")->click(); },
                   [&](Tsearchform& f) {
                     QCOMPARE(f.objectName(), QStringLiteral("searchform"));
                     QCOMPARE(f.windowTitle(), QStringLiteral("Change this under Preferences"));
                     QCOMPARE(Child<QLabel>(&f, "Label1")->text(), QStringLiteral("Text to find :"));
                     QVERIFY(Child<QCheckBox>(&f, "showallcombinationscheckbox")->isChecked());
                     QVERIFY(!Child<QCheckBox>(&f, "matchcasecheckbox")->isChecked());
                     QVERIFY(Child<QLineEdit>(&f, "searchbox")->text().isEmpty());
                     Search(f, QStringLiteral("Cat  "), false, false);
                     QVERIFY(!f.isVisible());
                   }));
  QVERIFY(w->tzMemo1()->toPlainText().isEmpty());  // cleared by the search

  QTreeWidget* stv = Results(*w);
  QVERIFY(Child<QWidget>(w.w.get(), "stvPanel")->isVisible());
  QCOMPARE(stv->topLevelItemCount(), 1);
  QCOMPARE(Dump(stv->topLevelItem(0)),
           QStringLiteral("Search/24{Search Results Global (cat)/13{Cats/11,Page/9}}"));
  QTreeWidgetItem* results = stv->topLevelItem(0)->child(0);
  QCOMPARE(TNodeData::Get(stv->topLevelItem(0)), QStringLiteral("0"));
  QCOMPARE(TNodeData::Get(results->child(0)), QStringLiteral("2"));
  QCOMPARE(TNodeData::Get(results),
           QStringLiteral("Global Search - cat\rResults Returned : 2\rSearch Criteria  : cat\r"
                          "                 : Case InSensitive\r                 : Exact word on its own."));
  QCOMPARE(stv->currentItem(), stv->topLevelItem(0));
  QVERIFY(stv->topLevelItem(0)->isExpanded() && !results->isExpanded());
  QCOMPARE(Child<QLabel>(w.w.get(), "Label19")->text(), QStringLiteral("Search Results 1/3"));
  // The captions follow: no new entries while results are shown.
  QCOMPARE(w->findChild<QAction*>(QStringLiteral("popup_newfolder"))->text(),
           QStringLiteral("Not Available whilst Search Result Visible"));

  // Ctrl+S anywhere in the window opens the global form, and exact case
  // finds only its own letters.
  QVERIFY(WithForm([&] { QTest::keyClick(w->tzMemo1(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
                   [&](Tsearchform& f) { Search(f, QStringLiteral("CAT"), true, true); }));
  QCOMPARE(Dump(stv->topLevelItem(0)->child(1)), QStringLiteral("Search Results Global (CAT)/13{Page/9}"));
}

void SearchTest::nothingFoundAndTheLimits() {
  {
    QTemporaryDir empty;
    Started w(empty.path());
    Child<QToolButton>(w.w.get(), "findtoolbutton")->click();  // no form opens
    QCOMPARE(w->StatusText(1), QStringLiteral("NO data to search!!"));
  }
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Cats", "a cat"), Tip(3, 1, "Dogs", "a dog")});
  Started w(dir.path());
  w->SettingsTable().WriteInt(setting_field::kMaxSearch, 1);

  // A name is never searched; nothing found leaves the form open, in red.
  QVERIFY(WithForm([&] { Child<QToolButton>(w.w.get(), "findtoolbutton")->click(); },
                   [&](Tsearchform& f) {
                     Search(f, QStringLiteral("Docs"));
                     QVERIFY(f.isVisible());
                     QCOMPARE(f.StatusText(), QStringLiteral("Nothing found!!!!!!!"));
                     QVERIFY(Child<QWidget>(&f, "StatusBar1")->styleSheet().contains(QStringLiteral("red")));
                     QVERIFY(Child<QPushButton>(&f, "searchokbutton")->isEnabled());
                     // A click into the box clears it and the status for another try.
                     QTest::mouseClick(Child<QLineEdit>(&f, "searchbox"), Qt::LeftButton);
                     QVERIFY(Child<QLineEdit>(&f, "searchbox")->text().isEmpty());
                     QCOMPARE(f.StatusText(), QString());
                     Search(f, QStringLiteral("dog"));
                     QVERIFY(!f.isVisible());
                   }));
  QCOMPARE(Results(*w)->topLevelItem(0)->childCount(), 1);

  // The one search allowed is shown: another is refused before any form opens.
  QVERIFY(!WithForm([&] { Child<QToolButton>(w.w.get(), "findtoolbutton")->click(); }, [](Tsearchform&) {}));
  QCOMPARE(w->StatusText(1), QStringLiteral("Maximum No. Searches - 1 reached."));
}

void SearchTest::stopKeepsWhatWasFound() {
  QTemporaryDir dir;
  std::vector<Entry> entries = {Folder(1, 0, "Docs")};
  for (int i = 2; i <= 9; ++i) entries.push_back(Tip(i, 1, "Tip " + std::to_string(i), "a cat"));
  WriteEntries(dir.path(), entries);
  Started w(dir.path());
  QTreeWidget* stv = Results(*w);
  QString caption;
  QVERIFY(WithForm([&] { Child<QToolButton>(w.w.get(), "findtoolbutton")->click(); },
                   [&](Tsearchform& f) {
                     // Stop is pressed as the second tip comes in.
                     auto* stop = Child<QPushButton>(&f, "searchclosebutton");
                     connect(stv->model(), &QAbstractItemModel::rowsInserted, &f,
                             [&, stop](const QModelIndex& parent) {
                               if (!parent.parent().isValid() || stv->model()->rowCount(parent) != 2) return;
                               caption = stop->text();
                               QTest::mouseClick(stop, Qt::LeftButton);
                             });
                     Search(f, QStringLiteral("cat"));
                     QVERIFY(!f.isVisible());
                   }));
  QCOMPARE(caption, QStringLiteral("Stop"));
  QTreeWidgetItem* results = stv->topLevelItem(0)->child(0);
  QCOMPARE(Dump(results), QStringLiteral("Search Results Global (cat)/13{Tip 2/11,Tip 3/11}"));
  QVERIFY(TNodeData::Get(results).contains(QStringLiteral("Results Returned : 2")));
}

void SearchTest::groupSearchStaysInsideItsFolder() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Top"), Folder(2, 1, "A"), Tip(3, 2, "a1", "cat"), Folder(4, 1, "B"),
                            Tip(5, 4, "b1", "cat"), Folder(6, 4, "C"), Tip(7, 6, "c1", "cat"),
                            Tip(8, 1, "top tip", "cat"), Folder(9, 0, "Other"), Tip(10, 9, "o1", "cat")});
  Started w(dir.path());
  // B is the last sub-folder of Top: the walk ends where its subtree does.
  Click(*w, Node(w->tv(), QStringLiteral("B")));
  QAction* search_in = w->findChild<QAction*>(QStringLiteral("popup_search_in_category"));
  QCOMPARE(search_in->text(), QStringLiteral("Search in Group B"));
  QVERIFY(search_in->isEnabled());
  w->tv()->setFocus();
  QVERIFY(WithForm([&] { QTest::keyClick(w->tv(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier); },
                   [&](Tsearchform& f) {
                     QCOMPARE(f.objectName(), QStringLiteral("searchformingroup"));
                     QCOMPARE(Child<QLabel>(&f, "Label1")->text(),
                              QStringLiteral("Group [B] - Text to find :"));
                     Search(f, QStringLiteral("cat"));
                   }));
  QTreeWidgetItem* results = Results(*w)->topLevelItem(0)->child(0);
  QCOMPARE(Dump(results), QStringLiteral("Search Results - Group [B]/13{b1/11,c1/11}"));
  QVERIFY(TNodeData::Get(results).startsWith(QStringLiteral("Group Search - B\rResults Returned : 2\r")));
}

void SearchTest::openingAHitHighlightsTheTerm() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Same", "nothing here"),
                            Folder(3, 0, "Global (x)"), Tip(4, 3, "Same", "one Cat, two cats"),
                            Tip(5, 3, "Page", kPage), Tip(6, 3, "First", "cat only at the start")});
  Started w(dir.path());
  GlobalSearch(*w, QStringLiteral("cat"));
  QTreeWidgetItem* results = Results(*w)->topLevelItem(0)->child(0);
  QCOMPARE(Dump(results), QStringLiteral("Search Results Global (cat)/13{Same/11,Page/9,First/11}"));

  // Of two entries of that name, the one whose id the hit holds; the text
  // with the first occurrence (from the second character on) selected.
  ClickResult(*w, results->child(0));
  QCOMPARE(TNodeData::Get(w->tv()->currentItem()), QStringLiteral("4"));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
  QCOMPARE(w->tzMemo1()->textCursor().selectedText(), QStringLiteral("Cat"));
  QCOMPARE(w->tzMemo1()->textCursor().selectionStart(), 4);
  QCOMPARE(w->Entries().Dbf().FieldGetInt("nodeid"), 4);

  // Down opens the next hit: an HTML page in its stored case, every
  // occurrence in white on red.
  QTest::keyClick(Results(*w), Qt::Key_Down);
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Web));
  const QString span = QStringLiteral("<span style=\"color:white; background-color: red;\">cat</span>");
  QCOMPARE(QString::fromLatin1(ReadFile(w->EntryView().PageFile())),
           QStringLiteral("<html><body>\r\nThe %1 sat on the %1 mat\r\n</body></html>\n").arg(span));

  // Only at the very first character: shown without a selection.
  QTest::keyClick(Results(*w), Qt::Key_Down);
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("cat only at the start"));
  QVERIFY(!w->tzMemo1()->textCursor().hasSelection());

  // A group search's hits take the term from the summary, whatever the
  // folder is called.
  Click(*w, Node(w->tv(), QStringLiteral("Global (x)")));
  w->tv()->setFocus();
  QVERIFY(WithForm([&] { w->findChild<QAction*>(QStringLiteral("popup_search_in_category"))->trigger(); },
                   [&](Tsearchform& f) { Search(f, QStringLiteral("two")); }));
  QTreeWidgetItem* group = Results(*w)->topLevelItem(0)->child(1);
  QCOMPARE(group->text(0), QStringLiteral("Search Results - Group [Global (x)]"));
  group->setExpanded(true);
  ClickResult(*w, group->child(0));
  QCOMPARE(w->tzMemo1()->textCursor().selectedText(), QStringLiteral("two"));
}

void SearchTest::resultSetsSideBySide() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Cats", "a cat"), Tip(3, 1, "Dogs", "a dog")});
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Dogs")));
  GlobalSearch(*w, QStringLiteral("cat"));
  GlobalSearch(*w, QStringLiteral("dog"));
  QTreeWidget* stv = Results(*w);
  QTreeWidgetItem* root = stv->topLevelItem(0);
  QCOMPARE(Dump(root), QStringLiteral("Search/24{Search Results Global (cat)/13{Cats/11},"
                                      "Search Results Global (dog)/13{Dogs/11}}"));
  QCOMPARE(Child<QLabel>(w.w.get(), "Label19")->text(), QStringLiteral("Search Results 2/3"));

  // Over a results node: its summary as the hint and in the "Details :"
  // panels; over a hit, or leaving the tree, the panels go.
  auto* details = Child<QLabel>(w.w.get(), "detailslabel2");
  const QPoint over = stv->visualItemRect(root->child(0)).center();
  QMouseEvent move(QEvent::MouseMove, over, stv->viewport()->mapToGlobal(over), Qt::NoButton, {}, {});
  QApplication::sendEvent(stv->viewport(), &move);
  QVERIFY(details->isVisibleTo(w.w.get()));
  QCOMPARE(details->text(),
           QStringLiteral("Details :\n") + TNodeData::Get(root->child(0)).replace('\r', '\n'));
  QCOMPARE(root->child(0)->toolTip(0), TNodeData::Get(root->child(0)).replace('\r', '\n'));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(stv->viewport(), &leave);
  QCOMPARE(details->text(), QString());

  // The popup deletes the results node it opened on.
  QMenu* popup = Child<QMenu>(w.w.get(), "PopupMenu2");
  QContextMenuEvent menu(QContextMenuEvent::Mouse, over, stv->viewport()->mapToGlobal(over));
  QApplication::sendEvent(stv->viewport(), &menu);
  QAction* remove = popup->actions().front();
  QCOMPARE(remove->text(), QStringLiteral("Delete Search Result Search Results Global (cat)"));
  QVERIFY(remove->isEnabled());
  popup->hide();
  remove->trigger();
  QCOMPARE(Dump(stv->topLevelItem(0)), QStringLiteral("Search/24{Search Results Global (dog)/13{Dogs/11}}"));

  // Deleting the last one closes the pane, and the tip selected is shown again.
  const QPoint last = stv->visualItemRect(stv->topLevelItem(0)->child(0)).center();
  QContextMenuEvent again(QContextMenuEvent::Mouse, last, stv->viewport()->mapToGlobal(last));
  QApplication::sendEvent(stv->viewport(), &again);
  popup->hide();
  remove->trigger();
  QVERIFY(!Child<QWidget>(w.w.get(), "stvPanel")->isVisible());
  QCOMPARE(stv->topLevelItemCount(), 0);
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("a dog"));

  // The close button empties the results at once.
  GlobalSearch(*w, QStringLiteral("cat"));
  GlobalSearch(*w, QStringLiteral("dog"));
  Child<QToolButton>(w.w.get(), "searchdeletebutton")->click();
  QVERIFY(!Child<QWidget>(w.w.get(), "stvPanel")->isVisible());
  QCOMPARE(stv->topLevelItemCount(), 0);
  QCOMPARE(w->findChild<QAction*>(QStringLiteral("popup_newfolder"))->text(),
           QStringLiteral("New Folder under Docs"));
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TvApplication app(argc, argv);
  SearchTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_search.moc"
