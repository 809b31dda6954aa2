// Quick find through the window: where "/" opens the box and where it says
// why not, Enter and N stepping through the tip's occurrences, the
// countdown, Escape, the highlight on the web page, N with the last search's
// term, and where the box sits.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app_fixture.h"
#include "platform/application.h"
#include "search/searchform.h"
#include "store/page.h"

using namespace tv;
using namespace tvtest;

namespace {

QLineEdit* Box(Tmainform& w) {
  return Child<QLineEdit>(&w, "quickfind_box");
}

// "/" pressed in the data tree.
void Slash(Tmainform& w) {
  QTest::keyClick(w.tv(), Qt::Key_Slash);
}

// The selection of the text pane as (start, text).
QPair<int, QString> Selection(Tmainform& w) {
  const QTextCursor c = w.tzMemo1()->textCursor();
  return {c.selectionStart(), c.selectedText()};
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const char kSteps[] = "cat at first, then a cat, another Cat\r\nand CAT";

}  // namespace

class QuickFindTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void whereItOpens();
  void enterAndN();
  void countdown();
  void escapeAndTheWebPage();
  void nWithTheLastSearch();
  void placement();

 private:
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<QTemporaryDir> dir_;
};

void QuickFindTest::init() {
  tmp_ = std::make_unique<QTemporaryDir>();
  qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
  dir_ = std::make_unique<QTemporaryDir>();
  WriteEntries(dir_->path(),
               {Folder(1, 0, "Docs"), Tip(2, 1, "Steps", kSteps), Tip(3, 1, "Start", "cat only"),
                Tip(4, 1, "Page", "<html><body>A Cat page</body></html>")});
}

void QuickFindTest::whereItOpens() {
  Started w(dir_->path());
  Click(*w, w->tv()->topLevelItem(0));
  Slash(*w);
  QVERIFY(!Box(*w)->isVisible());
  QCOMPARE(w->StatusText(1), QStringLiteral("Quickfind only available when a tip is selected"));
  Click(*w, Node(w->tv(), QStringLiteral("Docs")));
  Slash(*w);
  QCOMPARE(w->StatusText(1), QStringLiteral("Quickfind only available when a tip is selected."));
  Click(*w, Node(w->tv(), QStringLiteral("Page")));  // shown on the web page
  Slash(*w);
  QVERIFY(!Box(*w)->isVisible());
  QCOMPARE(w->StatusText(1), QStringLiteral("Quickfind only available when a tip is selected."));

  Click(*w, Node(w->tv(), QStringLiteral("Steps")));
  Slash(*w);
  QVERIFY(Box(*w)->isVisible() && Box(*w)->hasFocus());
  QVERIFY(Box(*w)->text().isEmpty());  // the "/" itself is not typed into it
  QCOMPARE(Child<QLabel>(w.w.get(), "qt")->text(), QStringLiteral("5"));
  QTest::keyClick(Box(*w), Qt::Key_Slash);  // open: the key is the box's
  QCOMPARE(Box(*w)->text(), QStringLiteral("/"));
  QTest::keyClick(Box(*w), Qt::Key_Escape);

  // Not while search results are shown.
  bool searched = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<Tsearchform*>(QApplication::activeModalWidget());
    QTest::keyClicks(Child<QLineEdit>(form, "searchbox"), QStringLiteral("cat"));
    Child<QPushButton>(form, "searchokbutton")->click();
    searched = !form->isVisible();
  });
  Child<QToolButton>(w.w.get(), "findtoolbutton")->click();
  QVERIFY(searched);
  Click(*w, Node(w->tv(), QStringLiteral("Steps")));
  Slash(*w);
  QVERIFY(!Box(*w)->isVisible());
}

void QuickFindTest::enterAndN() {
  Started w(dir_->path());
  // An occurrence only at the very first character is not found.
  Click(*w, Node(w->tv(), QStringLiteral("Start")));
  Slash(*w);
  QTest::keyClicks(Box(*w), QStringLiteral("cat"));
  QTest::keyClick(Box(*w), Qt::Key_Return);
  QVERIFY(!Box(*w)->isVisible());
  QCOMPARE(w->StatusText(1), QStringLiteral("Nothing found"));

  Click(*w, Node(w->tv(), QStringLiteral("Steps")));
  Slash(*w);
  QTest::keyClicks(Box(*w), QStringLiteral("CAT  "));
  QTest::keyClick(Box(*w), Qt::Key_Return);
  QCOMPARE(Selection(*w), qMakePair(21, QStringLiteral("cat")));
  QVERIFY(w->tzMemo1()->hasFocus());
  QCOMPARE(w->StatusText(1), QStringLiteral("CAT   ..Found... Nn key for next occurance."));

  // N steps on, starts over at the top after the last, and passes over the
  // first character each time.
  const QList<QPair<int, QString>> steps = {{34, QStringLiteral("Cat")},
                                            {42, QStringLiteral("CAT")},
                                            {0, QString()},
                                            {21, QStringLiteral("cat")},
                                            {34, QStringLiteral("Cat")}};
  for (const auto& step : steps) {
    QTest::keyClick(w->tzMemo1(), Qt::Key_N);
    QCOMPARE(Selection(*w), step);
  }
  QTest::keyClick(w->tzMemo1(), Qt::Key_N, Qt::ShiftModifier);
  QCOMPARE(Selection(*w).first, 42);
}

void QuickFindTest::countdown() {
  Started w(dir_->path());
  auto* timer = Child<QTimer>(w.w.get(), "Timer1");
  timer->setInterval(1);  // a tick a millisecond instead of a second
  w->State().QuickFindSecs = 2;
  QTreeWidgetItem* steps = Node(w->tv(), QStringLiteral("Steps"));
  Click(*w, steps);
  QStringList shown;
  QList<bool> reselected;
  connect(timer, &QTimer::timeout, this, [&] {
    shown << (Box(*w)->isVisible() ? Child<QLabel>(w.w.get(), "qt")->text() : QStringLiteral("closed"));
    reselected << (w->tv()->currentItem() == steps);
    w->tv()->setCurrentItem(w->tv()->topLevelItem(0));  // the next tick selects the tip again
  });
  Slash(*w);
  QCOMPARE(Child<QLabel>(w.w.get(), "qt")->text(), QStringLiteral("2"));
  QTRY_VERIFY(!Box(*w)->isVisible());
  QVERIFY(!timer->isActive());
  // The full time for two ticks, then one less; closed on tick time + 1.
  QCOMPARE(shown, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("closed")}));
  QCOMPARE(reselected, (QList<bool>{true, true, true}));
  disconnect(timer, nullptr, this, nullptr);

  // A time of 0 closes the box at once.
  Click(*w, steps);
  w->State().QuickFindSecs = 0;
  Slash(*w);
  QVERIFY(!Box(*w)->isVisible());
  QVERIFY(!timer->isActive());
}

void QuickFindTest::escapeAndTheWebPage() {
  Started w(dir_->path());
  Click(*w, Node(w->tv(), QStringLiteral("Steps")));
  Slash(*w);
  QTest::keyClick(Box(*w), Qt::Key_Escape);
  QVERIFY(!Box(*w)->isVisible());
  QVERIFY(!Child<QTimer>(w.w.get(), "Timer1")->isActive());
  QVERIFY(w->tzMemo1()->hasFocus());

  // Enter while the web page is shown: the page in lower case, the term in
  // white on red.
  Slash(*w);
  Click(*w, Node(w->tv(), QStringLiteral("Page")));
  QVERIFY(Box(*w)->isVisible());
  QTest::keyClicks(Box(*w), QStringLiteral("CAT"));
  QTest::keyClick(Box(*w), Qt::Key_Return);
  QCOMPARE(ReadFile(w->EntryView().PageFile()),
           QByteArray("<html><body>a <span style=\"color:white; background-color: red;\">CAT</span> "
                      "page</body></html>\n"));
}

void QuickFindTest::nWithTheLastSearch() {
  QTemporaryDir dir;
  WriteEntries(dir.path(),
               {Folder(1, 0, "Docs"), Tip(2, 1, "Words", "one cat in concatenate cat and cat. cat")});
  Started w(dir.path());
  // An exact-word search leaves its term and flags for N while the box is up.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<Tsearchform*>(QApplication::activeModalWidget());
    auto close = qScopeGuard([form] {
      if (form->isVisible()) form->reject();
    });
    Child<QCheckBox>(form, "showallcombinationscheckbox")->setChecked(false);
    QTest::keyClicks(Child<QLineEdit>(form, "searchbox"), QStringLiteral("CAT"));
    Child<QPushButton>(form, "searchokbutton")->click();
  });
  Child<QToolButton>(w.w.get(), "findtoolbutton")->click();
  Child<QToolButton>(w.w.get(), "searchdeletebutton")->click();
  Click(*w, Node(w->tv(), QStringLiteral("Words")));
  Slash(*w);
  QVERIFY(Box(*w)->isVisible());
  w->tzMemo1()->setFocus();
  // " cat " standing alone, the selection after the blank.
  QTest::keyClick(w->tzMemo1(), Qt::Key_N);
  QCOMPARE(Selection(*w), qMakePair(4, QStringLiteral("cat")));
  QTest::keyClick(w->tzMemo1(), Qt::Key_N);
  QCOMPARE(Selection(*w), qMakePair(23, QStringLiteral("cat")));
  QTest::keyClick(w->tzMemo1(), Qt::Key_N);
  QCOMPARE(Selection(*w), qMakePair(0, QString()));  // "cat." and the last one have no blank after
}

void QuickFindTest::placement() {
  Started w(dir_->path());
  Click(*w, Node(w->tv(), QStringLiteral("Steps")));
  Slash(*w);
  QWidget* bar = Child<QWidget>(w.w.get(), "quickfindbar");
  auto* label = Child<QLabel>(w.w.get(), "quickfind_label");
  auto* countdown = Child<QLabel>(w.w.get(), "qt");
  const int pages = w->pc()->mapTo(w.w.get(), QPoint()).x() - bar->mapTo(w.w.get(), QPoint()).x();
  QCOMPARE(label->x(), pages);
  QCOMPARE(countdown->x(), pages + 66);
  QCOMPARE(Box(*w)->x(), pages + 90);

  // The splitter moves: they follow it.
  auto* splitter = Child<QSplitter>(w.w.get(), "Splitter1");
  splitter->setSizes({splitter->sizes()[0] + 40, splitter->sizes()[1] - 40});
  Q_EMIT splitter->splitterMoved(splitter->sizes()[0], 1);
  const int moved = w->pc()->mapTo(w.w.get(), QPoint()).x() - bar->mapTo(w.w.get(), QPoint()).x();
  QCOMPARE(moved, pages + 40);
  QCOMPARE(label->x(), moved);

  // A resize while counting down: the box emptied and at the bar's bottom.
  QTest::keyClicks(Box(*w), QStringLiteral("ca"));
  w->resize(w->width() + 50, w->height());
  QCOMPARE(Box(*w)->text(), QString());
  QCOMPARE(Box(*w)->y(), bar->height() - 20);
  QCOMPARE(label->y(), bar->height() - 18);
  QCOMPARE(countdown->y(), bar->height() - 18);
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TvApplication app(argc, argv);
  QuickFindTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_search_quickfind.moc"
