// Tree building from entry records and the tree cache file, without a window.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <random>

#include "store/entry.h"
#include "store/posinfile.h"
#include "tree/nodedata.h"
#include "tree/treebuild.h"
#include "tree/treecache.h"
#include "tree/treewidget.h"
#include "util/text.h"

using namespace tv;

namespace {

EntryRecord Folder(int recno, long id, long pid, const std::string& name) {
  EntryRecord r;
  r.recno = recno;
  r.nodeid = id;
  r.parentid = pid;
  r.keywords = name;
  r.is_folder = true;
  return r;
}

EntryRecord Tip(int recno, long id, long pid, const std::string& name, const std::string& info = "text") {
  EntryRecord r = Folder(recno, id, pid, name);
  r.is_folder = false;
  r.is_tip = true;
  r.info = info;
  r.html_text = is_html(info);
  return r;
}

NodeTree Build(std::vector<EntryRecord> records, const std::string& top = "My-Data") {
  SortByParentId(records);
  return BuildTree(records, top);
}

// The tree as one line: text/image/selected/data{children}.
std::string Dump(const NodeTree& t, int node) {
  const TreeNode& n = t[node];
  std::string s =
      n.text + "/" + std::to_string(n.image) + "/" + std::to_string(n.selected_image) + "/" + n.data;
  if (n.first_child == NodeTree::kNone) return s;
  s += "{";
  for (int c = n.first_child; c != NodeTree::kNone; c = t[c].next)
    s += Dump(t, c) + (t[c].next < 0 ? "" : ",");
  return s + "}";
}
std::string Dump(const NodeTree& t) {
  return t.empty() ? std::string() : Dump(t, t.first_root());
}

int Child(const NodeTree& t, int parent, const std::string& text) {
  for (int c = t[parent].first_child; c != NodeTree::kNone; c = t[c].next)
    if (t[c].text == text) return c;
  return -1;
}

// The two passes exactly as a walk over a live tree widget does them: every
// lookup walks the whole tree in display order. Quadratic; the reference
// that BuildTree must agree with.
std::string ReferenceBuild(std::vector<EntryRecord> records, const QString& top_name) {
  SortByParentId(records);
  QTreeWidget tree;
  auto* top = new QTreeWidgetItem(&tree, QStringList(top_name));
  TNodeData::Set(top, QStringLiteral("0"));
  SetItemImages(top, 0, 0, nullptr);
  for (const EntryRecord& r : records) {
    const QString name = QString::fromLatin1(RTrim(r.keywords).c_str());
    int image;
    if (r.parentid == 0 || r.is_folder)
      image = 1;
    else if (r.is_tip)
      image = is_html(r.info) ? 9 : 11;
    else
      continue;
    auto* item = new QTreeWidgetItem(top, QStringList(name));
    SetItemImages(item, image, image == 1 ? 2 : image, nullptr);
    TNodeData::Set(item, QString::number(r.nodeid));
  }
  for (const EntryRecord& r : records) {
    if (r.parentid == 0) continue;
    const QString name = QString::fromLatin1(RTrim(r.keywords).c_str());
    const EntryRecord* parent = nullptr;
    for (const EntryRecord& p : records)
      if (p.nodeid == r.parentid && (!parent || p.recno < parent->recno)) parent = &p;
    if (!parent) {
      for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        bool ok = false;
        const long id = TNodeData::Get(*it).toLong(&ok);
        if ((*it)->text(0).compare(name, Qt::CaseInsensitive) == 0 && ok && id == r.nodeid) {
          SetItemImages(*it, 36, 36, nullptr);
          (*it)->setText(0, name + QStringLiteral(" - (%1) - Orphan").arg(r.nodeid));
          TNodeData::Set(*it, QStringLiteral("orphan:%1").arg(r.nodeid));
          break;
        }
      }
      continue;
    }
    const QString parent_name = QString::fromLatin1(RTrim(parent->keywords).c_str());
    QTreeWidgetItem* c = GetNodeByTextandID(&tree, name, QString::number(r.nodeid));
    QTreeWidgetItem* p = GetNodeByTextandID(&tree, parent_name, QString::number(r.parentid));
    if (!c || !p) continue;
    bool inside = false;  // a node never goes below itself
    for (QTreeWidgetItem* a = p; a; a = a->parent()) inside = inside || a == c;
    if (inside) continue;
    (c->parent() ? c->parent() : tree.invisibleRootItem())->removeChild(c);
    p->addChild(c);
    if (ItemImage(c) == 9 && p->text(0) != top_name) SetItemImages(p, 3, 3, nullptr);
  }
  NodeTree t = ReadTreeWidget(&tree);
  t.SortAll();
  return Dump(t);
}

}  // namespace

class TreeBuildTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void emptyTableGivesTopNodeOnly();
  void kindsAndImages();
  void orphans();
  void orphanFolderKeepsEarlierChildrenOnly();
  void foldersOfOneNameToldApartById();
  void nodeNeverMovesBelowItself();
  void agreesWithWalkingBuild();
  void cacheTopOnly();
  void cacheRoundTrip();
  void cacheWithoutTopNameIsRefused();
  void brokenCacheThrows_data();
  void brokenCacheThrows();
};

void TreeBuildTest::emptyTableGivesTopNodeOnly() {
  QCOMPARE(QString::fromStdString(Dump(Build({}))), QStringLiteral("My-Data/0/0/0"));
}

void TreeBuildTest::kindsAndImages() {
  const NodeTree t = Build({
      Folder(1, 1, 0, "Linux   "),
      Tip(2, 2, 1, "Html page", "<HTML><p>x"),
      Tip(3, 3, 1, "Plain", "no tags"),
      Tip(4, 4, 0, "Top tip", "<html>"),  // parent 0: shown as a folder
      Folder(5, 5, 0, "Empty"),
      Tip(6, 6, 5, "Text only"),
  });
  const int top = t.first_root();
  QCOMPARE(t[top].image, int(kImageTop));
  const int linux = Child(t, top, "Linux");
  QVERIFY(linux >= 0);
  QCOMPARE(t[linux].image, int(kImageHtmlFolder));  // holds an HTML tip
  QCOMPARE(t[Child(t, linux, "Html page")].image, int(kImageHtmlTip));
  QCOMPARE(t[Child(t, linux, "Plain")].image, int(kImageTextTip));
  QCOMPARE(t[Child(t, top, "Top tip")].image, int(kImageFolder));
  QCOMPARE(t[Child(t, top, "Top tip")].selected_image, int(kImageFolderOpen));
  QCOMPARE(t[Child(t, top, "Empty")].image, int(kImageFolder));
  QCOMPARE(t[Child(t, linux, "Plain")].data, std::string("3"));
  // Sorted at every level, ignoring case.
  QCOMPARE(t[t[top].first_child].text, std::string("Empty"));
  QCOMPARE(t[t[top].last_child].text, std::string("Top tip"));
}

void TreeBuildTest::orphans() {
  EntryRecord neither = Folder(3, 3, 77, "Neither");
  neither.is_folder = false;  // neither folder nor tip below a folder: no node
  const NodeTree t = Build({Folder(1, 1, 0, "A"), Tip(2, 2, 99, "Lost tip"), neither});
  const int top = t.first_root();
  const int lost = Child(t, top, "Lost tip - (2) - Orphan");
  QVERIFY(lost >= 0);
  QCOMPARE(t[lost].image, int(kImageOrphan));
  QCOMPARE(t[lost].selected_image, int(kImageOrphan));
  QCOMPARE(t[lost].data, std::string("orphan:2"));
  QCOMPARE(t.ChildCount(top), 2);
}

void TreeBuildTest::orphanFolderKeepsEarlierChildrenOnly() {
  // Folder 10's parent 500 is missing. Its child with parent id 10 (< 500) is
  // moved in before the folder is marked; folder 600 (parent 550 missing) is
  // marked before its child (parent id 600 > 550) looks for it by name.
  const NodeTree t = Build({Folder(1, 10, 500, "Early"), Tip(2, 11, 10, "Inside"),
                            Folder(3, 600, 550, "Late"), Tip(4, 601, 600, "Outside")});
  const int top = t.first_root();
  const int early = Child(t, top, "Early - (10) - Orphan");
  QVERIFY(early >= 0);
  QVERIFY(Child(t, early, "Inside") >= 0);
  const int late = Child(t, top, "Late - (600) - Orphan");
  QVERIFY(late >= 0);
  QCOMPARE(t.ChildCount(late), 0);
  QVERIFY(Child(t, top, "Outside") >= 0);
}

void TreeBuildTest::foldersOfOneNameToldApartById() {
  const NodeTree t = Build({Folder(1, 1, 0, "A"), Folder(2, 2, 0, "B"), Folder(3, 3, 1, "Docs"),
                            Folder(4, 4, 2, "docs"), Tip(5, 5, 3, "under A"), Tip(6, 6, 4, "under B")});
  const int top = t.first_root();
  const int docs_a = Child(t, Child(t, top, "A"), "Docs");
  const int docs_b = Child(t, Child(t, top, "B"), "docs");
  QVERIFY(docs_a >= 0 && docs_b >= 0);
  QVERIFY(Child(t, docs_a, "under A") >= 0);
  QVERIFY(Child(t, docs_b, "under B") >= 0);
  QCOMPARE(t.ChildCount(docs_a), 1);
}

void TreeBuildTest::nodeNeverMovesBelowItself() {
  // 1 and 2 name each other as parent: the second move would put a node
  // below its own child, so it is not made and no node is lost.
  const NodeTree t = Build({Folder(1, 1, 2, "One"), Folder(2, 2, 1, "Two"), Folder(3, 3, 3, "Self")});
  int nodes = 0;
  t.ForEachInDisplayOrder([&](int) { ++nodes; });
  QCOMPARE(nodes, 4);
  QVERIFY(t.IsSelfOrDescendant(t.first_root(), t.first_root()));
}

void TreeBuildTest::agreesWithWalkingBuild() {
  std::mt19937 rng(20260209);
  const char* names[] = {"Alpha", "alpha", "Beta", "Gamma", "Delta", "My-Data"};
  for (int round = 0; round < 40; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<EntryRecord> records;
    for (int i = 1; i <= n; ++i) {
      // Ids repeat now and then, parents are often missing, 0 or earlier ids.
      const long id = rng() % 10 == 0 ? 1 + static_cast<long>(rng() % i) : i;
      const long pid = rng() % 4 == 0 ? 0 : static_cast<long>(rng() % (n + 8));
      const std::string name = names[rng() % 6];
      const unsigned kind = rng() % 5;
      if (kind < 2)
        records.push_back(Folder(i, id, pid, name));
      else if (kind < 4)
        records.push_back(Tip(i, id, pid, name, rng() % 2 ? "<html>" : "plain"));
      else {
        EntryRecord r = Folder(i, id, pid, name);
        r.is_folder = false;
        records.push_back(r);
      }
    }
    QCOMPARE(QString::fromStdString(Dump(Build(records))),
             QString::fromStdString(ReferenceBuild(records, QStringLiteral("My-Data"))));
  }
}

void TreeBuildTest::cacheTopOnly() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  WriteTreeCache(Build({}), file, QStringLiteral("/opt/tipvault/tipvault"));
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(f.readAll());
  QVERIFY(xml.contains(QStringLiteral("<tree2xml app=\"/opt/tipvault/tipvault\">")));
  const QRegularExpression item(
      QStringLiteral("<item text=\"My-Data\" imageIndex=\"0\" selectedIndex=\"0\" snodeinfo=\"0\"/>"));
  QVERIFY2(item.match(xml).hasMatch(), qPrintable(xml));
  QCOMPARE(xml.count(QStringLiteral("<item")), 1);
}

void TreeBuildTest::cacheRoundTrip() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  const NodeTree built = Build({Folder(1, 1, 0, "R&D <lab>"), Tip(2, 2, 1, "Caf\xE9 \"notes\"", "<html>"),
                                Tip(3, 3, 44, "Lost"), Folder(4, 4, 1, "Sub"), Tip(5, 5, 4, "Deep")},
                               "Top & \"name\"");
  // Through the widget and back, as the program writes it.
  QTreeWidget widget;
  FillTreeWidget(&widget, built, nullptr);
  WriteTreeCache(ReadTreeWidget(&widget), file, QStringLiteral("app"));
  QStringList loaded;
  const NodeTree read = ReadTreeCache(file, [&](const QString& text) { loaded << text; });
  QCOMPARE(QString::fromStdString(Dump(read)), QString::fromStdString(Dump(built)));
  QCOMPARE(loaded.size(), built.size());
  // The top name is found byte for byte even though XML escapes it.
  QVERIFY(PosInFile("Top & \"name\"", QFile::encodeName(file).toStdString()) >= 1);
  const std::string orphan_data = read[Child(read, read.first_root(), "Lost - (3) - Orphan")].data;
  QCOMPARE(orphan_data, std::string("orphan:3"));
}

void TreeBuildTest::cacheWithoutTopNameIsRefused() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  WriteTreeCache(Build({Folder(1, 1, 0, "A")}, "Old name"), file, QStringLiteral("app"));
  QVERIFY(PosInFile("Old name", QFile::encodeName(file).toStdString()) >= 1);
  QVERIFY(PosInFile("My-Data", QFile::encodeName(file).toStdString()) < 1);
}

void TreeBuildTest::brokenCacheThrows_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("not xml") << QByteArray("<tree2xml><item text=");
  QTest::newRow("no item") << QByteArray("<tree2xml app=\"x\"/>");
  QTest::newRow("image index missing")
      << QByteArray("<tree2xml><item text=\"a\" selectedIndex=\"1\"/></tree2xml>");
  QTest::newRow("empty file") << QByteArray();
}

void TreeBuildTest::brokenCacheThrows() {
  QFETCH(QByteArray, content);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
  f.close();
  QVERIFY_THROWS_EXCEPTION(TreeCacheError, ReadTreeCache(file));
}

QTEST_MAIN(TreeBuildTest)
#include "test_tree_build.moc"
