// Tree building from entry records and the tree cache file, without a window.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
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

// Fills only the fields the builds read; Tip starts from this record and switches the kind flags,
// so a field set here also reaches every tip.
EntryRecord Folder(int recno, long id, long pid, const std::string& name) {
  EntryRecord r;
  r.recno = recno;
  r.nodeid = id;
  r.parentid = pid;
  r.keywords = name;
  r.is_folder = true;
  return r;
}

// html_text comes from the same is_html test that ReferenceBuild applies to info, so the flag and
// the text always agree; the default info "text" holds no tag and gives a text tip.
EntryRecord Tip(int recno, long id, long pid, const std::string& name, const std::string& info = "text") {
  EntryRecord r = Folder(recno, id, pid, name);
  r.is_folder = false;
  r.is_tip = true;
  r.info = info;
  r.html_text = is_html(info);
  return r;
}

// Records come by value, so the sort never reorders the caller's vector; ReferenceBuild sorts its
// copy the same way, so both builds see one record order.
NodeTree Build(std::vector<EntryRecord> records, const std::string& top = "My-Data") {
  SortByParentId(records);
  return BuildTree(records, top);
}

// The tree as one line: text/image/selected/data{children}.
std::string Dump(const NodeTree& t, int node) {
  const TreeNode& n = t[node];
  std::string s =
      n.text + "/" + std::to_string(n.image) + "/" + std::to_string(n.selected_image) + "/" + n.data;
  // A leaf dumps without braces, so an empty top dumps as "My-Data/0/0/0".
  if (n.first_child == NodeTree::kNone) return s;
  s += "{";
  // Children follow their next links in sibling order, with a comma after each but the last: a top
  // holding A gives "Top/0/0/0{A/1/2/1}".
  for (int c = n.first_child; c != NodeTree::kNone; c = t[c].next)
    s += Dump(t, c) + (t[c].next < 0 ? "" : ",");
  return s + "}";
}
// An empty tree has no first root to index, so it dumps as the empty string.
std::string Dump(const NodeTree& t) {
  return t.empty() ? std::string() : Dump(t, t.first_root());
}

// Compares text exactly, case included, and returns the first match in sibling order, or -1 when
// no child has that text.
int Child(const NodeTree& t, int parent, const std::string& text) {
  for (int c = t[parent].first_child; c != NodeTree::kNone; c = t[c].next)
    if (t[c].text == text) return c;
  return -1;
}

// The two passes exactly as a walk over a live tree widget does them: every
// lookup walks the whole tree in display order. Quadratic; the reference
// that BuildTree must agree with.
std::string ReferenceBuild(std::vector<EntryRecord> records, const QString& top_name) {
  // Sorting first matters: a move in the second pass depends on which records have already been
  // moved or marked.
  SortByParentId(records);
  QTreeWidget tree;
  auto* top = new QTreeWidgetItem(&tree, QStringList(top_name));
  TNodeData::Set(top, QStringLiteral("0"));
  SetItemImages(top, 0, 0, nullptr);
  // First pass: each record that makes a node is added flat under the top, in record order; the
  // second pass moves them.
  for (const EntryRecord& r : records) {
    const QString name = QString::fromLatin1(RTrim(r.keywords).c_str());
    int image;
    // A record with parent 0 gets the folder images 1 and 2 even when it is a tip; any other
    // record that is neither folder nor tip makes no node at all.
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
  // Second pass: records whose parent is 0 stay under the top.
  for (const EntryRecord& r : records) {
    if (r.parentid == 0) continue;
    const QString name = QString::fromLatin1(RTrim(r.keywords).c_str());
    // With repeated ids, the parent is the record of that id with the lowest recno.
    const EntryRecord* parent = nullptr;
    for (const EntryRecord& p : records)
      if (p.nodeid == r.parentid && (!parent || p.recno < parent->recno)) parent = &p;
    // No record carries the parent id: the first item in display order whose text matches
    // case-insensitively and whose data parses to this id is marked as an orphan, e.g. tip 2 "Lost
    // tip" with parent 99 becomes "Lost tip - (2) - Orphan" with data "orphan:2".
    if (!parent) {
      for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        bool ok = false;
        const long id = TNodeData::Get(*it).toLong(&ok);
        if ((*it)->text(0).compare(name, Qt::CaseInsensitive) == 0 && ok && id == r.nodeid) {
          SetItemImages(*it, 36, 36, nullptr);
          (*it)->setText(0, name + QStringLiteral(" - (%1) - Orphan").arg(r.nodeid));
          TNodeData::Set(*it, QStringLiteral("orphan:%1").arg(r.nodeid));
          // Only the first matching item is marked; once renamed, a later lookup by the old text
          // and id no longer finds it.
          break;
        }
      }
      continue;
    }
    const QString parent_name = QString::fromLatin1(RTrim(parent->keywords).c_str());
    QTreeWidgetItem* c = GetNodeByTextandID(&tree, name, QString::number(r.nodeid));
    QTreeWidgetItem* p = GetNodeByTextandID(&tree, parent_name, QString::number(r.parentid));
    // A parent record that made no node, or an item already renamed as an orphan, is not found,
    // and the child stays where it is.
    if (!c || !p) continue;
    bool inside = false;  // a node never goes below itself
    // Walks from the new parent up to the root; if the child is met, the move would make a cycle.
    // For One (parent 2) and Two (parent 1), One moves under Two first, then Two's move under One
    // is skipped; Self (parent 3) meets itself at once.
    for (QTreeWidgetItem* a = p; a; a = a->parent()) inside = inside || a == c;
    if (inside) continue;
    (c->parent() ? c->parent() : tree.invisibleRootItem())->removeChild(c);
    p->addChild(c);
    // An HTML tip (image 9) marks its new parent with image 3, except when the parent's text
    // equals the top name, so a folder named like the top stays unmarked too.
    if (ItemImage(c) == 9 && p->text(0) != top_name) SetItemImages(p, 3, 3, nullptr);
  }
  // Reading back and sorting every level makes the dump independent of insertion order, so only
  // the shape is compared.
  NodeTree t = ReadTreeWidget(&tree);
  t.SortAll();
  return Dump(t);
}

// Everything a reading of the cache file hands out, in order, then its error
// if it throws. The sink's handles are its own numbers, not item positions.
// `at_first_item` runs when the first item is handed out.
QStringList Transcript(void (*read)(const QString&, const std::function<void(const QString&)>&,
                                    const CacheItemSink&),
                       const QString& file, const std::function<void()>& at_first_item = {}) {
  QStringList events;
  try {
    read(
        file,
        [&](const QString& text) {
          // The hook runs only while no event has been recorded, so at most once, and only when an
          // item callback comes before any add.
          if (events.isEmpty() && at_first_item) at_first_item();
          events << QStringLiteral("item ") + text;
        },
        [&](int parent, QString text, int image, int selected, QString data) {
          // Each add becomes one line, such as "add|101|Tip|11|11|2" for a child of the add that
          // got handle 101.
          events << QStringList{QStringLiteral("add"),  QString::number(parent),   text,
                                QString::number(image), QString::number(selected), data}
                        .join(QLatin1Char('|'));
          // The handle is 100 plus the event count including this add, so the first add returns
          // 101; a reader passing anything other than these handles as parent shows a different
          // transcript.
          return 100 + static_cast<int>(events.size());
        });
  } catch (const TreeCacheError& e) {
    // The error goes last, so two readings agree only if they fail with the same text after the
    // same events.
    events << QStringLiteral("error ") + QString::fromStdString(e.what());
  }
  return events;
}

// The bytes WriteTreeCache writes for `tree`, followed by enough plain items
// below the top that a reading from the file cannot have it all in its
// buffer when it hands out the first item.
QByteArray Written(NodeTree tree, const QString& app = QStringLiteral("/opt/tipvault/tipvault")) {
  // 3000 fillers, image 11 and data "7", follow the real children; an empty tree gets none and
  // stays empty.
  if (!tree.empty())
    for (int i = 0; i < 3000; ++i) tree.Add(tree.first_root(), "Filler " + std::to_string(i), 11, 11, "7");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  WriteTreeCache(tree, file, app);
  QFile f(file);
  // qFatal ends the whole run rather than letting a row carry unreadable content.
  if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read back %s", qPrintable(file));
  return f.readAll();
}

// A top node and, below it, a folder for each name.
NodeTree Named(const std::string& top, const std::vector<std::string>& names) {
  NodeTree t;
  // The top has images 0 and 0 and data "0"; each folder gets images 1 and 2 and data name|n
  // counting from 1, so {"A"} gives "A|1".
  const int root = t.Add(NodeTree::kNone, top, 0, 0, "0");
  int n = 0;
  for (const std::string& name : names) t.Add(root, name, 1, 2, name + "|" + std::to_string(++n));
  return t;
}

// A small cache file as the program writes it; hand-written so that each
// variant below changes one thing.
const QByteArray kHandWritten =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tree2xml app=\"/opt/tv\">\n"
    " <!-- Top & x -->\n"
    " <item text=\"Top &amp; x\" imageIndex=\"0\" selectedIndex=\"0\" snodeinfo=\"0\">\n"
    "  <item text=\"Caf\xC3\xA9\" imageIndex=\"1\" selectedIndex=\"2\" snodeinfo=\"1\">\n"
    "   <item text=\"Tip\" imageIndex=\"11\" selectedIndex=\"11\" snodeinfo=\"2\"/>\n"
    "  </item>\n"
    "  <item text=\"Last\" imageIndex=\"9\" selectedIndex=\"9\" snodeinfo=\"orphan:3\"/>\n"
    " </item>\n"
    "</tree2xml>\n";

// kHandWritten with the first `from` replaced.
QByteArray HandWritten(const char* from, const QByteArray& to) {
  QByteArray b = kHandWritten;
  // Only the first occurrence is replaced; for "Tip" that is the text attribute of the innermost
  // item.
  const qsizetype at = b.indexOf(from);
  // A `from` missing from the file stops the run, so a mistyped row never tests the unchanged
  // file.
  if (at < 0) qFatal("'%s' is not in the file", from);
  return b.replace(at, qstrlen(from), to);
}

}  // namespace

// Each slot builds its own records or files in a fresh temporary directory, so no slot depends on
// another's state.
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
  void cacheReadingAgreesWithGeneralReading_data();
  void cacheReadingAgreesWithGeneralReading();
};

void TreeBuildTest::emptyTableGivesTopNodeOnly() {
  // Even with no records the top node exists, with images 0 and 0 and data "0".
  QCOMPARE(QString::fromStdString(Dump(Build({}))), QStringLiteral("My-Data/0/0/0"));
}

void TreeBuildTest::kindsAndImages() {
  // "Linux   " is found later as "Linux": names lose trailing spaces.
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
  // Tip 4 has parent 0, so it gets the folder images despite its HTML text.
  QCOMPARE(t[Child(t, top, "Top tip")].image, int(kImageFolder));
  QCOMPARE(t[Child(t, top, "Top tip")].selected_image, int(kImageFolderOpen));
  QCOMPARE(t[Child(t, top, "Empty")].image, int(kImageFolder));
  // A node's data is its node id written as a decimal string.
  QCOMPARE(t[Child(t, linux, "Plain")].data, std::string("3"));
  // Sorted at every level, ignoring case.
  QCOMPARE(t[t[top].first_child].text, std::string("Empty"));
  // Case-insensitive order puts Empty, Linux and Top tip at the top level, so Top tip is last.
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
  // Two children: A and the orphan; "Neither" has parent 77 and is neither folder nor tip, so it
  // makes no node.
  QCOMPARE(t.ChildCount(top), 2);
}

void TreeBuildTest::orphanFolderKeepsEarlierChildrenOnly() {
  // Folder 10's parent 500 is missing. Its child with parent id 10 (< 500) is
  // moved in before the folder is marked; folder 600 (parent 550 missing) is
  // marked before its child (parent id 600 > 550) looks for it by name.
  const NodeTree t = Build({Folder(1, 10, 500, "Early"), Tip(2, 11, 10, "Inside"),
                            Folder(3, 600, 550, "Late"), Tip(4, 601, 600, "Outside")});
  const int top = t.first_root();
  // Sorted by parent id the order is Inside (10), Early (500), Late (550), Outside (600), which
  // fixes which child moves before its folder is renamed.
  const int early = Child(t, top, "Early - (10) - Orphan");
  QVERIFY(early >= 0);
  QVERIFY(Child(t, early, "Inside") >= 0);
  const int late = Child(t, top, "Late - (600) - Orphan");
  QVERIFY(late >= 0);
  QCOMPARE(t.ChildCount(late), 0);
  // Outside's lookup of "Late" misses the renamed item, so it stays under the top.
  QVERIFY(Child(t, top, "Outside") >= 0);
}

void TreeBuildTest::foldersOfOneNameToldApartById() {
  // The two folders differ only in case, so only their ids, 3 and 4, send each tip to the right
  // one.
  const NodeTree t = Build({Folder(1, 1, 0, "A"), Folder(2, 2, 0, "B"), Folder(3, 3, 1, "Docs"),
                            Folder(4, 4, 2, "docs"), Tip(5, 5, 3, "under A"), Tip(6, 6, 4, "under B")});
  const int top = t.first_root();
  const int docs_a = Child(t, Child(t, top, "A"), "Docs");
  const int docs_b = Child(t, Child(t, top, "B"), "docs");
  QVERIFY(docs_a >= 0 && docs_b >= 0);
  QVERIFY(Child(t, docs_a, "under A") >= 0);
  QVERIFY(Child(t, docs_b, "under B") >= 0);
  // Exactly one child shows that "under B" was not also put below Docs.
  QCOMPARE(t.ChildCount(docs_a), 1);
}

void TreeBuildTest::nodeNeverMovesBelowItself() {
  // 1 and 2 name each other as parent: the second move would put a node
  // below its own child, so it is not made and no node is lost.
  const NodeTree t = Build({Folder(1, 1, 2, "One"), Folder(2, 2, 1, "Two"), Folder(3, 3, 3, "Self")});
  int nodes = 0;
  t.ForEachInDisplayOrder([&](int) { ++nodes; });
  // Four nodes: the top and all three records, none dropped by the skipped moves.
  QCOMPARE(nodes, 4);
  // A node counts as its own descendant.
  QVERIFY(t.IsSelfOrDescendant(t.first_root(), t.first_root()));
}

void TreeBuildTest::agreesWithWalkingBuild() {
  // A fixed seed makes every run build the same 40 tables.
  std::mt19937 rng(20260209);
  const char* names[] = {"Alpha", "alpha", "Beta", "Gamma", "Delta", "My-Data"};
  for (int round = 0; round < 40; ++round) {
    // Each table has 1 to 60 records.
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<EntryRecord> records;
    for (int i = 1; i <= n; ++i) {
      // Ids repeat now and then, parents are often missing, 0 or earlier ids.
      const long id = rng() % 10 == 0 ? 1 + static_cast<long>(rng() % i) : i;
      // A quarter of records have parent 0; the others draw from 0 to n+7, so some parents are
      // missing.
      const long pid = rng() % 4 == 0 ? 0 : static_cast<long>(rng() % (n + 8));
      // The names hold case twins and the top name itself, which the image rule for parents treats
      // specially.
      const std::string name = names[rng() % 6];
      // Kinds 0 and 1 give folders, 2 and 3 tips (half of them HTML), 4 a record that is neither.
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
  // The program path is written as the app attribute of the document element.
  QVERIFY(xml.contains(QStringLiteral("<tree2xml app=\"/opt/tipvault/tipvault\">")));
  const QRegularExpression item(
      QStringLiteral("<item text=\"My-Data\" imageIndex=\"0\" selectedIndex=\"0\" snodeinfo=\"0\"/>"));
  QVERIFY2(item.match(xml).hasMatch(), qPrintable(xml));
  // One item tag in the whole file: the top alone, as an empty element.
  QCOMPARE(xml.count(QStringLiteral("<item")), 1);
}

void TreeBuildTest::cacheRoundTrip() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  // Names hold XML specials, quotes and the Latin-1 byte 0xE9; tip 3 names the missing parent 44
  // and becomes an orphan.
  const NodeTree built = Build({Folder(1, 1, 0, "R&D <lab>"), Tip(2, 2, 1, "Caf\xE9 \"notes\"", "<html>"),
                                Tip(3, 3, 44, "Lost"), Folder(4, 4, 1, "Sub"), Tip(5, 5, 4, "Deep")},
                               "Top & \"name\"");
  // Through the widget and back, as the program writes it.
  QTreeWidget widget;
  // Going through a QTreeWidget before writing shows that filling and reading the widget lose
  // nothing.
  FillTreeWidget(&widget, built, nullptr);
  WriteTreeCache(ReadTreeWidget(&widget), file, QStringLiteral("app"));
  QStringList loaded;
  const NodeTree read = ReadTreeCache(file, [&](const QString& text) { loaded << text; });
  QCOMPARE(QString::fromStdString(Dump(read)), QString::fromStdString(Dump(built)));
  // The item callback runs once per node, top included.
  QCOMPARE(loaded.size(), built.size());
  // The top name is found byte for byte even though XML escapes it.
  QVERIFY(PosInFile("Top & \"name\"", QFile::encodeName(file).toStdString()) >= 1);
  // The orphan marking survives writing and reading.
  const std::string orphan_data = read[Child(read, read.first_root(), "Lost - (3) - Orphan")].data;
  QCOMPARE(orphan_data, std::string("orphan:3"));
}

void TreeBuildTest::cacheWithoutTopNameIsRefused() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  WriteTreeCache(Build({Folder(1, 1, 0, "A")}, "Old name"), file, QStringLiteral("app"));
  // PosInFile returns 1 or more where the name is in the file and less than 1 where it is not;
  // only "Old name" is written.
  QVERIFY(PosInFile("Old name", QFile::encodeName(file).toStdString()) >= 1);
  QVERIFY(PosInFile("My-Data", QFile::encodeName(file).toStdString()) < 1);
}

void TreeBuildTest::brokenCacheThrows_data() {
  // Each row holds content that ReadTreeCache must reject with TreeCacheError.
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
  // The reading throws whether the content is cut, has no item, lacks an image index or is empty.
  QVERIFY_THROWS_EXCEPTION(TreeCacheError, ReadTreeCache(file));
}

void TreeBuildTest::cacheReadingAgreesWithGeneralReading_data() {
  // written: the file comes from WriteTreeCache, so it must be read whole
  // before its first item is handed out.
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("written");

  // Names hold XML specials, Latin-1 and C1 bytes, leading and trailing spaces, "--" and "-" that
  // matter inside a comment, the empty name, text that looks like references, the CDATA end and
  // control characters.
  const std::vector<std::string> awkward = {"R&D <lab> \"quoted\" 'single'",
                                            "Caf\xE9 \x80 \xFC\xDF",
                                            "  leading",
                                            "trailing  ",
                                            " ",
                                            "a--b",
                                            "ends-",
                                            "",
                                            "&amp; as text",
                                            "&#65;",
                                            "]]>",
                                            "Tab\tCR\rLF\n",
                                            "a\x01z\x0B",
                                            "\x7F",
                                            "\x81\x8D\xA0\xFF"};
  // Written appends the fillers, so these names come first in a file too large for one buffer.
  QTest::newRow("awkward names") << Written(Named("My-Data", awkward)) << true;
  // Each top name is written both into an attribute and into the comment, so "--", a trailing "-"
  // and specials are checked in both places.
  for (const char* top : {"My-Data", "Top & name", "Top <&> -- name", "Top & name-", "\"Top\"",
                          "Caf\xE9 & \x80", "Tab\t&\r\n", "-", ""})
    QTest::addRow("top name '%s'", QByteArray(top).toPercentEncoding(" &<>\"-").constData())
        << Written(Named(top, {"A"})) << true;
  QTest::newRow("awkward program path")
      << Written(Named("My-Data", {"A"}), QStringLiteral("/opt/t&v <\"x\">/caf\u00e9\tx")) << true;
  NodeTree deep = Named("My-Data", {});
  // A chain 400 levels deep, images alternating 3 and 1, each data its level number.
  for (int level = 0, parent = deep.first_root(); level < 400; ++level)
    parent = deep.Add(parent, "Level " + std::to_string(level), level % 2 ? 1 : 3, 2, std::to_string(level));
  // An item after the chain checks that a reading returns to the top after 400 end tags.
  deep.Add(deep.first_root(), "After", 11, 11, "orphan:9");
  QTest::newRow("deep nesting") << Written(deep) << true;
  // The writer leaves control characters out of attributes, but not out of
  // the comment: such a top name makes a file that no reading accepts.
  QTest::newRow("top name with control characters") << Written(Named("Top \x01& \x1F", {"A"})) << false;
  // With no node Written adds no fillers, and the row only asks both readings to agree.
  QTest::newRow("empty tree") << Written(NodeTree()) << false;

  // Each variant changes one spot of kHandWritten; whether the file is accepted or not, both
  // readings must hand out the same events and error.
  const struct {
    const char* name;
    const char* from;
    QByteArray to;
  } variants[] = {
      {"as written", "Tip", "Tip"},
      {"references", "Tip", "T&#105;p &#x20AC;&#x20ac; &#x1F600; &#0065; &apos;' &gt;> &lt;&quot;&amp;"},
      {"white space references", "Tip", "&#9;&#10;&#13;&#x20;"},
      {"reference to NUL", "Tip", "&#0;"},
      {"reference to a surrogate", "Tip", "&#xD800;"},
      {"reference to U+FFFE", "Tip", "&#xFFFE;"},
      {"reference beyond Unicode", "Tip", "&#x110000;"},
      {"huge reference", "Tip", "&#99999999999999999999;"},
      {"upper-case hex reference", "Tip", "&#X41;"},
      {"empty reference", "Tip", "&#;"},
      {"unknown entity", "Tip", "&nbsp;"},
      {"reference without semicolon", "Tip", "&amp x"},
      {"lone ampersand", "Tip", "a & b"},
      {"literal tab", "Tip", "T\tp"},
      {"literal CR", "Tip", "T\rp"},
      {"literal LF", "Tip", "T\np"},
      {"literal CR LF", "Tip", "T\r\np"},
      {"control character in a value", "Tip", "T\x01p"},
      {"less-than in a value", "Tip", "a<b"},
      {"four-byte character", "Tip", "\xF0\x9F\x98\x80"},
      {"U+FFFE", "Tip", "\xEF\xBF\xBE"},
      {"U+FFFF", "Tip", "\xEF\xBF\xBF"},
      {"other noncharacters", "Tip", "\xEF\xB7\x90\xF0\x9F\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"DEL and C1 controls", "Tip", "\x7F\xC2\x80\xC2\x9F"},
      {"stray continuation byte", "Tip", "T\x80p"},
      {"Latin-1 byte", "Tip", "Caf\xE9"},
      {"overlong encoding", "Tip", "\xC0\xAF"},
      {"overlong three bytes", "Tip", "\xE0\x80\xAF"},
      {"encoded surrogate", "Tip", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "Tip", "\xF4\x90\x80\x80"},
      {"cut sequence", "Tip", "Caf\xC3"},
      {"invalid UTF-8 in the comment", "Top & x -->", "Top \xE9 x -->"},
      {"invalid UTF-8 in the program path", "/opt/tv", "/opt/\xFF"},
      {"version only prolog", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>"},
      {"lower-case encoding", "encoding=\"UTF-8\"", "encoding=\"utf-8\""},
      {"Latin-1 file", "encoding=\"UTF-8\"?>", "encoding=\"ISO-8859-1\"?>"},
      {"single-quoted prolog", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
       "<?xml version='1.0' encoding='UTF-8'?>"},
      {"no prolog", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", ""},
      {"byte order mark", "<?xml", "\xEF\xBB\xBF<?xml"},
      {"white space before the prolog", "<?xml", " <?xml"},
      {"single-quoted attribute", "text=\"Tip\"", "text='Tip'"},
      {"attributes reordered", "imageIndex=\"11\" selectedIndex=\"11\"",
       "selectedIndex=\"11\" imageIndex=\"11\""},
      {"node data missing", " snodeinfo=\"2\"", ""},
      {"text missing", "text=\"Tip\" ", ""},
      {"image index missing", "imageIndex=\"11\" ", ""},
      {"attribute repeated", "snodeinfo=\"2\"", "snodeinfo=\"2\" snodeinfo=\"3\""},
      {"extra attribute", "snodeinfo=\"2\"", "snodeinfo=\"2\" checked=\"1\""},
      {"space around equals", "text=\"Tip\"", "text = \"Tip\""},
      {"two spaces between attributes", " imageIndex=\"11\"", "  imageIndex=\"11\""},
      {"space before the tag end", "snodeinfo=\"2\"/>", "snodeinfo=\"2\" />"},
      {"another element", "  <item text=\"Last\"", "  <other/>\n  <item text=\"Last\""},
      {"item inside another element", "  <item text=\"Last\"",
       "  <other><item text=\"Hidden\" imageIndex=\"1\" selectedIndex=\"1\" snodeinfo=\"5\"/></other>\n"
       "  <item text=\"Last\""},
      {"text between elements", "  <item text=\"Last\"", "  words\n  <item text=\"Last\""},
      {"entity between elements", "  <item text=\"Last\"", "&amp;<item text=\"Last\""},
      {"CDATA", "  <item text=\"Last\"", "<![CDATA[x]]><item text=\"Last\""},
      {"processing instruction", "  <item text=\"Last\"", "<?pi x?><item text=\"Last\""},
      {"comment between items", "  <item text=\"Last\"", "<!-- note --><item text=\"Last\""},
      {"comment before the document element", "<tree2xml", "<!-- x -->\n<tree2xml"},
      {"comment after the document element", "</tree2xml>\n", "</tree2xml>\n<!-- x -->\n"},
      {"two comments", " <!-- Top & x -->", " <!-- a --><!-- b -->"},
      {"empty comment", " <!-- Top & x -->", " <!---->"},
      {"no comment", " <!-- Top & x -->\n", ""},
      {"comment holding --", "Top & x -->", "Top -- x -->"},
      {"comment ending in -", "Top & x -->", "Top & x--->"},
      {"comment holding a tab", "Top & x -->", "Top\tx -->"},
      {"document element start tag renamed", "<tree2xml app=\"/opt/tv\">", "<tree app=\"/opt/tv\">"},
      {"document element without program path", "<tree2xml app=\"/opt/tv\">", "<tree2xml>"},
      {"document element with another attribute", "app=\"/opt/tv\"", "app=\"/opt/tv\" v=\"2\""},
      {"DOCTYPE", "<tree2xml", "<!DOCTYPE tree2xml>\n<tree2xml"},
      {"cut in a tag", "   <item text=\"Tip\" imageIndex=\"11\" selectedIndex=\"11\" snodeinfo=\"2\"/>",
       "   <item text=\"Tip\" imageIndex=\"11\" selectedIndex=\"11\" snodeinfo=\"2\"/>\n  "
       "</item>\n</tree2xml>\n"
       "<item"},
      {"extra end tag", "  </item>\n", "  </item>\n  </item>\n"},
      {"missing end tag", "  </item>\n", ""},
      {"end tag with space", "  </item>", "  </item >"},
      {"mismatched end tag", "</tree2xml>", "</item>"},
      {"content after the document element", "</tree2xml>\n", "</tree2xml>\nx"},
      {"second document element", "</tree2xml>\n", "</tree2xml>\n<tree2xml app=\"y\"/>\n"},
      {"tabs in the layout", "  <item text=\"Last\"", "\t<item text=\"Last\""},
      {"CR LF layout", "  <item text=\"Last\"", "\r\n  <item text=\"Last\""},
      {"no layout", "\n  <item text=\"Last\"", "<item text=\"Last\""},
      {"negative index", "imageIndex=\"11\"", "imageIndex=\"-7\""},
      {"smallest index", "imageIndex=\"11\"", "imageIndex=\"-2147483648\""},
      {"largest index", "imageIndex=\"11\"", "imageIndex=\"2147483647\""},
      {"index too large", "imageIndex=\"11\"", "imageIndex=\"2147483648\""},
      {"index too small", "imageIndex=\"11\"", "imageIndex=\"-2147483649\""},
      {"index far too large", "imageIndex=\"11\"", "imageIndex=\"99999999999999\""},
      {"index with plus", "imageIndex=\"11\"", "imageIndex=\"+11\""},
      {"index with spaces", "imageIndex=\"11\"", "imageIndex=\" 11 \""},
      {"index with leading zero", "imageIndex=\"11\"", "imageIndex=\"011\""},
      {"index minus zero", "imageIndex=\"11\"", "imageIndex=\"-0\""},
      {"index as decimal", "selectedIndex=\"11\"", "selectedIndex=\"11.0\""},
      {"index as reference", "selectedIndex=\"11\"", "selectedIndex=\"&#49;1\""},
      {"index not a number", "selectedIndex=\"11\"", "selectedIndex=\"x\""},
      {"index empty", "selectedIndex=\"11\"", "selectedIndex=\"\""},
  };
  for (const auto& v : variants) QTest::newRow(v.name) << HandWritten(v.from, v.to) << false;
  // Every occurrence is renamed, so start and end tags still match.
  QTest::newRow("document element renamed") << QByteArray(kHandWritten).replace("tree2xml", "tree") << false;
  // The file ends just before the last item, inside the open elements.
  QTest::newRow("cut short") << kHandWritten.left(kHandWritten.indexOf("  <item text=\"Last\"")) << false;
  // The cut falls just after the opening quote of the value "Café".
  QTest::newRow("cut in a value") << kHandWritten.left(kHandWritten.indexOf("Caf")) << false;
  QTest::newRow("no item") << QByteArray(
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tree2xml app=\"x\"/>\n")
                           << false;
  QTest::newRow("no item, open and closed")
      << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tree2xml app=\"x\">\n</tree2xml>\n")
      << false;
  QTest::newRow("prolog only") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") << false;
  QTest::newRow("empty file") << QByteArray() << false;
}

void TreeBuildTest::cacheReadingAgreesWithGeneralReading() {
  QFETCH(QByteArray, content);
  QFETCH(bool, written);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  // The file is rewritten, truncated, before each reading, since the hook below empties it.
  const auto put = [&] {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
  };
  put();
  const QStringList general = Transcript(&ReadTreeCacheItemsXml, file);
  // A reading always yields at least one event: an item, an add or an error.
  QVERIFY(!general.isEmpty());
  // The dedicated reading must match the general XML reading event for event, error text included.
  QCOMPARE(Transcript(&ReadTreeCacheItems, file), general);
  // Only rows from WriteTreeCache go on to the check on a file changed under the reading.
  if (!written) return;
  // A file from WriteTreeCache must read without error; the last event is printed when it does
  // not.
  QVERIFY2(!general.last().startsWith(QStringLiteral("error")), qPrintable(general.last()));

  // Emptying the file when the first item comes out cuts the general reading
  // short, but not a reading that took the whole file first.
  const auto empty_file = [&] { QVERIFY(QFile::resize(file, 0)); };
  // The previous reading left the file empty if the hook ran, so it is written again.
  put();
  QVERIFY(Transcript(&ReadTreeCacheItemsXml, file, empty_file).last().startsWith(QStringLiteral("error")));
  put();
  // A reading that took the whole file before its first item gives the transcript of the untouched
  // file, which the fillers make impossible from one buffer.
  QCOMPARE(Transcript(&ReadTreeCacheItems, file, empty_file), general);
}

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TreeBuildTest)
#include "test_tree_build.moc"
