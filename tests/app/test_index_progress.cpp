// The progress window of index builds and the message boxes of the table
// component's notices: a build at open on real tables, one that fails, and
// the start-up of a table whose index is missing.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app_fixture.h"
#include "component/tzdbf.h"
#include "platform/application.h"
#include "platform/notice.h"
#include "ui/indexprogress.h"

using namespace tv;
using tvtest::Folder;
using tvtest::Tip;

namespace {

// Watches the progress windows: the title of each one shown, how often
// window messages ran while one was up, and whether one is still around.
class ProgressWatch : public QObject {
 public:
  // Window titles in the order their Show events arrive, so one entry per time a progress window
  // appears.
  QStringList titles;
  // Counts timer ticks that found a progress window visible; the timer only ticks when the event
  // loop runs, so a count above zero shows the build let window messages through.
  int pumped_while_up = 0;

  ProgressWatch() {
    // The filter sits on the application object, so it sees the Show event of every object,
    // including windows created later; the destructor removes it again.
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (Visible()) ++pumped_while_up;
    });
    // A zero-interval timer fires each time the event loop gets control, which is what makes the
    // tick count a measure of message pumping.
    timer_.start(0);
  }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }

  // Scans all top-level widgets, hidden ones included, so an empty result means every progress
  // window was destroyed and not just hidden.
  static QList<TTzProgress100*> Windows() {
    QList<TTzProgress100*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TTzProgress100*>(w)) found << p;
    return found;
  }
  static bool Visible() {
    for (TTzProgress100* p : Windows())
      if (p->isVisible()) return true;
    return false;
  }

 protected:
  // Only records titles; returning false lets every event go on to its target unchanged.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* p = qobject_cast<TTzProgress100*>(o)) titles << p->windowTitle();
    return false;
  }

 private:
  QTimer timer_;
};

// One folder with id 1 under parent 0, then tips with ids 2 to count under that folder;
// SomeEntries(250) gives 1 folder and 249 tips.
std::vector<tvtest::Entry> SomeEntries(int count) {
  std::vector<tvtest::Entry> entries = {Folder(1, 0, "Linux")};
  for (int id = 2; id <= count; ++id) entries.push_back(Tip(id, 1, "tip " + std::to_string(id), "text"));
  return entries;
}

}  // namespace

class IndexProgressTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void buildAtOpen_data();
  void buildAtOpen();
  void noticesAreMessages();
  void startupBuildsMissingIndex();
};

void IndexProgressTest::buildAtOpen_data() {
  QTest::addColumn<QStringList>("tags");
  QTest::addColumn<bool>("opens");
  QTest::addColumn<int>("steps");
  // Each tag line is followed by an empty line in the index list; three tags at 100 steps each
  // give the 300 expected.
  const QStringList entry_tags = {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "",
                                  "LIST,F,F,keywords", ""};
  // Every tag runs its 100 steps, also one that fails; the build then fails
  // and so does the open.
  QTest::newRow("the entry table's three tags") << entry_tags << true << 300;
  // The first tag builds its 100 steps and the bad one runs its 100 as well, giving 200 before the
  // open fails.
  QTest::newRow("a tag that fails") << QStringList{"NODEID,F,F,nodeid", "", "BAD,F,F,nosuchfield", ""}
                                    << false << 200;
}

void IndexProgressTest::buildAtOpen() {
  QFETCH(QStringList, tags);
  QFETCH(bool, opens);
  QFETCH(int, steps);
  QTemporaryDir dir;
  tvtest::WriteEntries(dir.path(), SomeEntries(250));
  // Removing the index file forces the open to build the tags.
  QVERIFY(QFile::remove(dir.filePath(QStringLiteral("tips.mdx"))));

  tvtest::ScriptedDialogs dialogs;
  EntryTable table;
  table.Dbf().SetDbfFileName(dir.filePath(QStringLiteral("tips.dbf")).toStdString());
  // The default tag list is cleared so only the row's tags are built.
  table.Dbf().IndexList.clear();
  for (const QString& line : tags) table.Dbf().IndexList.push_back(line.toStdString());
  // Created before the progress object so the filter is already in place when the window is shown.
  ProgressWatch watch;
  {
    // The inner block destroys the progress object before the windows are counted below.
    IndexProgress progress(dialogs, nullptr);
    progress.Attach(table.Dbf());
    bool opened = true;
    try {
      progress.Open(table.Dbf());
    } catch (const std::exception&) {
      opened = false;
    }
    QCOMPARE(opened, opens);
    QCOMPARE(progress.Steps(), steps);
  }
  // Exactly one title: one window serves the whole build, not one per tag, and also when the build
  // fails.
  QCOMPARE(watch.titles, QStringList{QStringLiteral("Indexing ") + dir.filePath(QStringLiteral("tips.mdx")) +
                                     QStringLiteral("...")});
  QVERIFY2(watch.pumped_while_up > 0, "no window message ran during the build");
  QVERIFY(ProgressWatch::Windows().isEmpty());
  if (opens) {
    // Under the PARENTID order, Find("1") lands on the first record whose parent is folder 1,
    // which is the first tip, id 2.
    QVERIFY(table.Dbf().SetOrderToTag("PARENTID"));
    QVERIFY(table.Dbf().Find("1"));
    QCOMPARE(table.Dbf().FieldGetInt("nodeid"), 2);
  }
}

void IndexProgressTest::noticesAreMessages() {
  QTemporaryDir dir;
  tvtest::ScriptedDialogs dialogs;
  TTzDbf table("odd");
  table.SetDbfFileName(dir.filePath(QStringLiteral("odd.dbf")).toStdString());
  table.DbfFields = {"name,C,255,0"};  // corrected to 254 characters, with a notice
  IndexProgress progress(dialogs, nullptr);
  progress.Attach(table);
  progress.Open(table);
  QVERIFY(table.Active());
  // The field notice reaches the scripted dialogs as a message box, and it is the only one.
  QCOMPARE(dialogs.messages.size(), 1);
  QVERIFY2(dialogs.messages.first().startsWith(QStringLiteral("Invalid field definition for")),
           qPrintable(dialogs.messages.first()));
  QVERIFY(ProgressWatch::Windows().isEmpty());  // no index, no build
}

void IndexProgressTest::startupBuildsMissingIndex() {
  QTemporaryDir dir;
  // With 20 entries, "tip 20" is the last tip written, so finding it in the tree shows the rebuilt
  // index covers the whole table.
  tvtest::WriteEntries(dir.path(), SomeEntries(20));
  const QString mdx = dir.filePath(QStringLiteral("tips.mdx"));
  QVERIFY(QFile::remove(mdx));
  ProgressWatch watch;
  tvtest::Started w(dir.path());
  // On failure the collected messages, joined by '|', become the failure text.
  QVERIFY2(w->StartUp().Started(), qPrintable(w.dialogs.messages.join('|')));
  QCOMPARE(watch.titles, QStringList{QStringLiteral("Indexing ") + mdx + QStringLiteral("...")});
  QVERIFY(ProgressWatch::Windows().isEmpty());
  QVERIFY(QFile::exists(mdx));
  QVERIFY(w->Entries().Dbf().SetOrderToTag("NODEID"));
  QVERIFY(tvtest::Node(w->tv(), QStringLiteral("tip 20")) != nullptr);
  // The index is rebuilt without any message box; only the progress window appears.
  QVERIFY(w.dialogs.messages.isEmpty());
}

int main(int argc, char** argv) {
  // The offscreen platform lets the windows be created and shown without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TvApplication app(argc, argv);
  IndexProgressTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_index_progress.moc"
