// Deleting entries as the user does: the toolbar button or the popup item
// on the selected node, the question answered through the scripted dialogs;
// afterwards the table and its memo file read back from disk and the index
// checked by tvdbf. The last case kills the program in the middle of a large
// deletion and opens what it left.

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

#include "app_fixture.h"
#include "editing/deletion.h"
#include "editing/editing.h"
#include "platform/application.h"
#include "store/fields.h"
#include "table_readback.h"
#include "tree/treewidget.h"
#include "util/text.h"

using namespace tv;
using namespace tvtest;

namespace {

std::map<long, std::string> NamesById(const std::vector<EntryRecord>& records) {
  std::map<long, std::string> names;
  for (const EntryRecord& r : records) names[r.nodeid] = RTrim(r.keywords);
  return names;
}

QByteArray MemoBytes(const QString& dir) {
  QFile f(dir + QStringLiteral("/tips.dbt"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QLabel* Message(Tmainform& w) {
  return w.findChild<QLabel*>(QStringLiteral("errmsg"));
}

QColor MessageColour(Tmainform& w) {
  return Message(w)->palette().color(QPalette::WindowText);
}

// A folder with 2 sub-folders of 3 tips each (one of them bookmarked, one an
// HTML page), beside a folder that must stay.
const std::vector<Entry> kFamily = {
    Folder(1, 0, "Projects"),
    Folder(2, 1, "Alpha"),
    Tip(3, 2, "a1", "alpha-one"),
    Tip(4, 2, "a2", "<html>alpha-two</html>"),
    Tip(5, 2, "a3", "alpha-three"),
    Folder(6, 1, "Beta"),
    Tip(7, 6, "b1", "beta-one"),
    {8, 6, "b2", false, "beta-two", "Y"},
    Tip(9, 6, "b3", "beta-three"),
    Folder(10, 0, "Keep"),
    {11, 10, "k1", false, "keep-one", "Y"},
    Folder(12, 10, "Empty"),
};

const char* const kFamilyTexts[] = {"alpha-one", "alpha-two", "alpha-three",
                                    "beta-one",  "beta-two",  "beta-three"};

void Delete(Started& w, QTreeWidgetItem* node, bool via_popup = false) {
  Click(*w, node);
  if (via_popup) {
    QAction* item = w->findChild<QAction*>(QStringLiteral("popup_delete"));
    QVERIFY(item->isEnabled());
    item->trigger();
  } else {
    auto* button = w->findChild<QToolButton*>(QStringLiteral("deletetoolbutton"));
    QVERIFY(button->isEnabled());
    button->click();
  }
}

}  // namespace

class DeletionTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void folderWithChildren_data();
  void folderWithChildren();
  void singleEntry_data();
  void singleEntry();
  void staleNodes();
  void killedDuringALargeDeletion();
};

void DeletionTest::folderWithChildren_data() {
  QTest::addColumn<bool>("confirm_setting");
  QTest::addColumn<bool>("yes");
  QTest::newRow("confirmation on, yes") << true << true;
  QTest::newRow("confirmation off, yes") << false << true;
  QTest::newRow("no") << true << false;
}

void DeletionTest::folderWithChildren() {
  QFETCH(bool, confirm_setting);
  QFETCH(bool, yes);
  QTemporaryDir dir;
  WriteEntries(dir.path(), kFamily);
  {
    Started w(dir.path());
    w->State().DeleteConfirmation = confirm_setting;
    QTreeWidgetItem* projects = Node(w->tv(), QStringLiteral("Projects"));
    std::map<QString, std::pair<int, int>> images;
    for (QTreeWidgetItemIterator it(w->tv()); *it; ++it)
      images[(*it)->text(0)] = {ItemImage(*it), ItemSelectedImage(*it)};
    QCOMPARE(images["Alpha"].first, static_cast<int>(kImageHtmlFolder));

    // What the question speaks of is marked: the folder and all 8 below it.
    int marked_at_question = 0;
    w.dialogs.on_show = [&] {
      for (QTreeWidgetItemIterator it(w->tv()); *it; ++it)
        if (ItemImage(*it) == kImageMarked && ItemSelectedImage(*it) == kImageMarked) ++marked_at_question;
      QVERIFY(Node(w->tv(), QStringLiteral("b3"))->parent()->isExpanded());
    };
    w.dialogs.answers = {yes ? Dialogs::Answer::Yes : Dialogs::Answer::No};
    QStringList progress;
    bool controls_off = false;
    QObject::connect(&w->EditSignals(), &EditEvents::FavouriteDeleted, [&](const QString& id) {
      progress << id + QLatin1Char('|') + Message(*w)->text();
      controls_off = !w->tv()->isEnabled() &&
                     !w->findChild<QToolButton*>(QStringLiteral("newfoldertoolbutton"))->isEnabled() &&
                     w->findChild<QWidget*>(QStringLiteral("deletion_form"))->isVisible();
    });
    Delete(w, projects);

    QCOMPARE(
        w.dialogs.messages,
        QStringList{QStringLiteral("Delete Folder Projects and all SUB Folder and detail entries (records) "
                                   "as marked?\r") +
                    (confirm_setting
                         ? QString()
                         : QStringLiteral("Confirmation required when deleting Multiple Entries!!\r")) +
                    QStringLiteral("Selecting YES will permanently remove all Entries.")});
    QCOMPARE(marked_at_question, 9);
    QCOMPARE(w->Edit().Deleting().MarkedCount(), 9);
    if (yes) {
      QCOMPARE(progress, QStringList{QStringLiteral("8|Deleting...9 entries...Standby")});
      QVERIFY(controls_off);
      QVERIFY(!Node(w->tv(), QStringLiteral("Projects")) && !Node(w->tv(), QStringLiteral("a1")));
      QVERIFY(Node(w->tv(), QStringLiteral("k1")));
      QCOMPARE(Message(*w)->text(), QString());
      QVERIFY(w->tv()->isEnabled());
      QVERIFY(!w->findChild<QWidget*>(QStringLiteral("deletion_form")));
    } else {
      QVERIFY(progress.isEmpty());
      for (QTreeWidgetItemIterator it(w->tv()); *it; ++it)
        QCOMPARE(std::make_pair(ItemImage(*it), ItemSelectedImage(*it)), images[(*it)->text(0)]);
    }
  }
  const auto names = NamesById(ReadBack(dir.path()));
  if (yes) {
    QCOMPARE(names, (std::map<long, std::string>{{10, "Keep"}, {11, "k1"}, {12, "Empty"}}));
    // The memo file was compacted: none of the texts is left in it.
    const QByteArray memo = MemoBytes(dir.path());
    QVERIFY(memo.contains("keep-one"));
    for (const char* text : kFamilyTexts) QVERIFY2(!memo.contains(text), text);
  } else {
    QCOMPARE(names.size(), kFamily.size());
  }
  QVERIFY(IndexSound(dir.path()));
}

void DeletionTest::singleEntry_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("confirm_setting");
  QTest::addColumn<bool>("via_popup");
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QStringList>("bookmarks_removed");
  const QString tip_question =
      QStringLiteral("Delete Entry k1 as marked?\rSelecting YES will permanently remove the Entry.");
  const QString folder_question =
      QStringLiteral("Delete Folder Empty as marked?\rSelecting YES will permanently remove this Entry.");
  QTest::newRow("tip, asked, yes") << "k1" << true << false << QStringList{tip_question} << true
                                   << QStringList{QStringLiteral("11")};
  QTest::newRow("tip, asked, no") << "k1" << true << true << QStringList{tip_question} << false
                                  << QStringList{};
  QTest::newRow("tip, not asked") << "k1" << false << true << QStringList{} << true
                                  << QStringList{QStringLiteral("11")};
  QTest::newRow("empty folder, asked")
      << "Empty" << true << true << QStringList{folder_question} << true << QStringList{};
  QTest::newRow("empty folder, not asked")
      << "Empty" << false << false << QStringList{} << true << QStringList{};
}

void DeletionTest::singleEntry() {
  QFETCH(QString, name);
  QFETCH(bool, confirm_setting);
  QFETCH(bool, via_popup);
  QFETCH(QStringList, asked);
  QFETCH(bool, yes);
  QFETCH(QStringList, bookmarks_removed);
  QTemporaryDir dir;
  WriteEntries(dir.path(), kFamily);
  {
    Started w(dir.path());
    w->State().DeleteConfirmation = confirm_setting;
    QTreeWidgetItem* node = Node(w->tv(), name);
    const int image = ItemImage(node);
    w.dialogs.answers = {yes ? Dialogs::Answer::Yes : Dialogs::Answer::No};
    int image_at_question = -1;
    w.dialogs.on_show = [&] { image_at_question = ItemImage(Node(w->tv(), name)); };
    QSignalSpy bookmarks(&w->EditSignals(), &EditEvents::FavouriteDeleted);
    Delete(w, node, via_popup);
    QCOMPARE(w.dialogs.messages, asked);
    if (!asked.isEmpty()) QCOMPARE(image_at_question, static_cast<int>(kImageMarked));
    QStringList removed;
    for (const QList<QVariant>& call : bookmarks) removed << call.at(0).toString();
    QCOMPARE(removed, bookmarks_removed);
    QCOMPARE(Node(w->tv(), name) != nullptr, !yes);
    if (!yes) QCOMPARE(ItemImage(Node(w->tv(), name)), image);
    QVERIFY(w->tv()->isEnabled());
  }
  const auto names = NamesById(ReadBack(dir.path()));
  QCOMPARE(names.size(), kFamily.size() - (yes ? 1 : 0));
  bool present = false;
  for (const auto& [id, n] : names) present = present || QString::fromStdString(n) == name;
  QCOMPARE(present, !yes);
  if (name == QLatin1String("k1")) QCOMPARE(MemoBytes(dir.path()).contains("keep-one"), !yes);
  QVERIFY(IndexSound(dir.path()));
}

void DeletionTest::staleNodes() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kFamily);
  {
    Started w(dir.path());
    w->State().DeleteConfirmation = false;
    // The record of a1 goes behind the tree's back; the button stays as
    // the last entry shown left it.
    QVERIFY(w->Entries().LocateNode(3));
    w->Entries().DeleteCurrent();
    Click(*w, Node(w->tv(), QStringLiteral("a2")));
    Click(*w, Node(w->tv(), QStringLiteral("a1")));  // the display tells of it in its own way
    w.dialogs.messages.clear();
    auto* button = w->findChild<QToolButton*>(QStringLiteral("deletetoolbutton"));
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY(w.dialogs.messages.isEmpty());
    QCOMPARE(Message(*w)->text(),
             QStringLiteral("Unable to locate Data. Run Data Integrity Check to remove."));
    QCOMPARE(MessageColour(*w), QColor(Qt::red));
    QVERIFY(Node(w->tv(), QStringLiteral("a1")));

    // A node whose text no longer names its record: the node goes, the
    // record stays (the next tree build shows it again).
    Node(w->tv(), QStringLiteral("a3"))->setText(0, QStringLiteral("renamed"));
    Delete(w, Node(w->tv(), QStringLiteral("renamed")));
    QVERIFY(!Node(w->tv(), QStringLiteral("renamed")));

    // Within a family the same rule holds for each entry.
    Node(w->tv(), QStringLiteral("b1"))->setText(0, QStringLiteral("other"));
    w.dialogs.answers = {Dialogs::Answer::Yes};
    Delete(w, Node(w->tv(), QStringLiteral("Beta")));
    QVERIFY(!Node(w->tv(), QStringLiteral("Beta")));
  }
  const auto names = NamesById(ReadBack(dir.path()));
  QCOMPARE(names.count(3), 0u);
  QCOMPARE(names.at(5), std::string("a3"));
  QCOMPARE(names.at(7), std::string("b1"));
  QVERIFY(!names.count(6) && !names.count(8) && !names.count(9));
  QVERIFY(IndexSound(dir.path()));
}

namespace {

constexpr int kLargeFolders = 4;
constexpr int kLargeTips = 300;

std::string LargeText(long id) {
  return "text of entry " + std::to_string(id) + " " +
         std::string(static_cast<std::size_t>(40 + id % 300), 'x');
}

// The child's part: start on `dir`, delete "Big" with Yes, and say when the
// question has been answered.
int DeleteBigFolder(const QString& dir) {
  Started w(dir);
  w->State().DeleteConfirmation = true;
  w.dialogs.answers = {Dialogs::Answer::Yes};
  w.dialogs.on_show = [] {
    fputs("deleting\n", stdout);
    fflush(stdout);
  };
  Click(*w, Node(w->tv(), QStringLiteral("Big")));
  w->Edit().deletetoolbuttonClick();
  fputs("done\n", stdout);
  fflush(stdout);
  return 0;
}

}  // namespace

void DeletionTest::killedDuringALargeDeletion() {
  // Kills at moments spread over the deletion, the last one most likely
  // after it (the pack and the memo pack come at the end).
  for (const int delay_ms : {0, 30, 150, 600, 2000}) {
    QTemporaryDir dir;
    std::vector<Entry> entries = {Folder(1, 0, "Big"), Folder(2, 0, "Stay"), Tip(3, 2, "s1", LargeText(3))};
    long id = 10;
    for (int f = 0; f < kLargeFolders; ++f) {
      const long folder = id++;
      entries.push_back(Folder(folder, 1, "F" + std::to_string(f)));
      for (int t = 0; t < kLargeTips; ++t, ++id)
        entries.push_back(Tip(id, folder, "T" + std::to_string(id), LargeText(id)));
    }
    WriteEntries(dir.path(), entries);

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--delete-big-folder"), dir.path()});
    child.start();
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 60000);
    QCOMPARE(child.readLine(), QByteArray("deleting\n"));
    QTest::qWait(delay_ms);
    // QProcess::kill is SIGKILL, sent only to a child still running (a
    // process id of 0 would reach the whole process group).
    // A deletion over before the kill is a case of its own: the tables are
    // checked all the same.
    if (child.state() != QProcess::NotRunning) {
      child.kill();
      QVERIFY(child.waitForFinished());
    }

    // As the next start finds them: the memo file under its temporary name
    // is taken back, the table opens and packs.
    if (!QFile::exists(dir.filePath(QStringLiteral("tips.dbt"))))
      QFile::rename(dir.filePath(QStringLiteral("tips.$$$")), dir.filePath(QStringLiteral("tips.dbt")));
    {
      EntryTable table;
      table.Dbf().SetDbfFileName(dir.filePath(QStringLiteral("tips.dbf")).toStdString());
      table.Dbf().Open();
      QVERIFY(table.Dbf().Pack());
      table.Dbf().Close();
    }
    const auto records = ReadBack(dir.path());
    std::map<long, int> seen;
    for (const EntryRecord& r : records) {
      ++seen[r.nodeid];
      if (r.is_tip) QCOMPARE(r.info, LargeText(r.nodeid));
    }
    for (const auto& [nodeid, times] : seen) QCOMPARE(times, 1);
    QVERIFY(seen.count(2) && seen.count(3));
    QVERIFY(IndexSound(dir.path()));
    qInfo("killed after %d ms: %zu of %zu entries left", delay_ms, records.size(), entries.size());
  }
}

int main(int argc, char** argv) {
  TvApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--delete-big-folder")
    return DeleteBigFolder(QString::fromLocal8Bit(argv[2]));
  DeletionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_deletion.moc"
