// The entry model's rules, the start-up text search and the error report,
// without a window.
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "store/entry.h"
#include "store/errorreport.h"
#include "store/posinfile.h"
#include "tree/nodedata.h"
#include "tree/nodetree.h"

using namespace tv;

class EntryModelTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void htmlTest_data();
  void htmlTest();
  void nodeIdRule_data();
  void nodeIdRule();
  void duplicateRule();
  void nodeLookupsInDisplayOrder();
  void nodeTextOrder();
  void posInFile_data();
  void posInFile();
  void errorReport();
  void fatalErrors_data();
  void fatalErrors();
};

// Each row states whether the text counts as HTML: an opening html tag in any letter case is
// enough on its own, while closing tags count only when both the body and the html closer appear,
// in any case and any distance apart.
void EntryModelTest::htmlTest_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("html");
  QTest::newRow("upper-case opening tag only") << "<HTML>hello" << true;
  QTest::newRow("closing html without body") << "text </html> more" << false;
  QTest::newRow("both closing tags") << "x</BODY>y</Html>" << true;
  QTest::newRow("plain") << "just a note about <b>bold</b>" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("tag cut off by the end") << "x</body> and </htm" << false;
  QTest::newRow("tag right after a stray <") << "a <<html> b" << true;
  QTest::newRow("many < before the tag") << "<<<<<<<</body></html>" << true;
  QTest::newRow("tags far apart") << "</body>" + QString(40, QLatin1Char('.')) + "</HTML>" << true;
}

// Every row is checked twice: once over the whole string and once through the incremental
// HtmlTest, so the two must agree.
void EntryModelTest::htmlTest() {
  QFETCH(QString, text);
  QFETCH(bool, html);
  const std::string bytes = text.toStdString();
  QCOMPARE(is_html(bytes), html);
  // The same answer for the text read in pieces, cut anywhere: in two, in
  // three, and a byte at a time.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    // Every pair of cut points is tried, including empty pieces at the start and end, so HtmlTest
    // must carry a partly read tag across Feed calls; an 11-byte row such as "<HTML>hello" runs 78
    // splits.
    for (std::size_t second = cut; second <= bytes.size(); ++second) {
      HtmlTest test;
      test.Feed(std::string_view(bytes).substr(0, cut));
      test.Feed(std::string_view(bytes).substr(cut, second - cut));
      test.Feed(std::string_view(bytes).substr(second));
      QVERIFY2(test.Html() == html, qPrintable(QStringLiteral("cut at %1 and %2").arg(cut).arg(second)));
    }
  }
  HtmlTest bytewise;
  // Each Feed gets a one-byte view of the loop variable, which is the hardest split for tag state
  // kept between calls.
  for (const char c : bytes) bytewise.Feed(std::string_view(&c, 1));
  QCOMPARE(bytewise.Html(), html);
}

// Node data is either a decimal id or "orphan:" followed by one; anything else, including an empty
// string or a second colon, gives no value, and the id column is then ignored.
void EntryModelTest::nodeIdRule_data() {
  QTest::addColumn<QString>("data");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("id");
  QTest::newRow("plain id") << "42" << true << 42;
  QTest::newRow("top") << "0" << true << 0;
  QTest::newRow("orphan") << "orphan:17" << true << 17;
  QTest::newRow("orphan with more colons") << "orphan:5:x" << false << 0;
  QTest::newRow("not a number") << "abc" << false << 0;
  QTest::newRow("empty") << "" << false << 0;
}

void EntryModelTest::nodeIdRule() {
  QFETCH(QString, data);
  QFETCH(bool, valid);
  QFETCH(int, id);
  const auto got = NodeIdFromData(data.toStdString());
  QCOMPARE(got.has_value(), valid);
  if (valid) QCOMPARE(*got, static_cast<long>(id));
}

// The records are padded with 20 blanks like stored keywords, so a match must ignore trailing
// blanks as well as letter case.
void EntryModelTest::duplicateRule() {
  auto rec = [](long id, const char* name, bool folder) {
    EntryRecord r;
    r.nodeid = id;
    r.keywords = std::string(name) + std::string(20, ' ');
    r.is_folder = folder;
    r.is_tip = !folder;
    return r;
  };
  const std::vector<EntryRecord> siblings = {rec(1, "Linux", true), rec(2, "Kernel notes", false),
                                             rec(3, "\xC9t\xE9", true)};
  // A folder may share a tip's name; another folder of the name in other letter case is refused.
  QVERIFY(!IsDuplicate(siblings, "Kernel notes", EntryKind::Folder));
  QVERIFY(IsDuplicate(siblings, "LINUX  ", EntryKind::Folder));
  QVERIFY(IsDuplicate(siblings, "kernel NOTES", EntryKind::Tip));
  // Accented capitals of the code page fold too.
  QVERIFY(IsDuplicate(siblings, "\xE9T\xC9", EntryKind::Folder));
  // The entry being modified never counts against itself.
  QVERIFY(!IsDuplicate(siblings, "Kernel Notes", EntryKind::Tip, 2L));
  // Passing an id excludes only the sibling with that id; 9 matches no record, so the clash with
  // record 2 still counts.
  QVERIFY(IsDuplicate(siblings, "Kernel Notes", EntryKind::Tip, 9L));
}

// The tree is built by hand with node data strings, so the lookups run without a store or window.
void EntryModelTest::nodeLookupsInDisplayOrder() {
  QTreeWidget tree;
  auto add = [](QTreeWidgetItem* parent, const QString& text, const QString& data) {
    auto* item = new QTreeWidgetItem(parent, QStringList(text));
    TNodeData::Set(item, data);
    return item;
  };
  auto* top = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("My-Data")));
  TNodeData::Set(top, QStringLiteral("0"));
  auto* a = add(top, QStringLiteral("Docs"), QStringLiteral("1"));
  auto* deep = add(a, QStringLiteral("docs"), QStringLiteral("3"));
  auto* b = add(top, QStringLiteral("DOCS"), QStringLiteral("2"));
  auto* orphan = add(top, QStringLiteral("x - (9) - Orphan"), QStringLiteral("orphan:9"));

  // The text matches regardless of case, but the id is compared as text: "2" finds the second
  // top-level node, while "02" finds nothing.
  QCOMPARE(GetNodeByTextandID(&tree, QStringLiteral("docs"), QStringLiteral("2")), b);
  QCOMPARE(GetNodeByTextandID(&tree, QStringLiteral("docs"), QStringLiteral("3")), deep);
  QCOMPARE(GetNodeByTextandID(&tree, QStringLiteral("docs"), QStringLiteral("02")), nullptr);
  // The first in display order: a node's children come before its next sibling.
  QCOMPARE(GetNodeByText(&tree, QStringLiteral("DOCS")), a);
  // GetNodeByText also makes the found node the tree's current item.
  QCOMPARE(tree.currentItem(), a);
  QCOMPARE(NodeIdOf(orphan).value(), 9L);
  QVERIFY(IsOrphanNode(orphan));
  QVERIFY(IsTreeTop(top, QStringLiteral("My-Data")));
  // The tree top is recognised only by its exact caption, so a case difference fails.
  QVERIFY(!IsTreeTop(top, QStringLiteral("my-data")));
}

// The expected order shows how CompareNodeText ranks: case-insensitive first, a shorter prefix
// before a longer text ("apple" before "Apple pie"), and on a case-only tie the capital form first
// ("Banana" before "banana").
void EntryModelTest::nodeTextOrder() {
  std::vector<std::string> texts = {"cherry", "banana", "Banana", "apple", "Apple pie", "apple"};
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& a, const std::string& b) { return CompareNodeText(a, b) < 0; });
  const std::vector<std::string> want = {"apple", "apple", "Apple pie", "Banana", "banana", "cherry"};
  QCOMPARE(texts, want);
}

// The result is the byte offset where the text first starts, and -1 when it is absent.
void EntryModelTest::posInFile_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("result");
  QTest::newRow("after one byte") << QByteArray("xab") << "ab" << 1;
  QTest::newRow("at the start reads as 0") << QByteArray("abc") << "ab" << 0;
  QTest::newRow("absent") << QByteArray("xyz") << "ab" << -1;
  // The byte that breaks a partial match is not compared with the first character again.
  QTest::newRow("overlap missed") << QByteArray("aab") << "ab" << -1;
  QTest::newRow("sum of indexes") << QByteArray("axyab") << "ab" << 3;
  QByteArray across(1023, 'z');
  across += "My-Data";
  // 1023 filler bytes put the match at offset 1023, so "My-Data" runs over byte 1024 and must be
  // found across the row's block boundary.
  QTest::newRow("across a block boundary") << across << "My-Data" << 1023;
}

void EntryModelTest::posInFile() {
  QFETCH(QByteArray, content);
  QFETCH(QString, text);
  QFETCH(int, result);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.XML"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
  f.close();
  int pumps = 0;
  // The callback is counted to show the scan calls it at least once even for a three-byte file.
  QCOMPARE(PosInFile(text.toStdString(), path.toStdString(), [&] { ++pumps; }), static_cast<long>(result));
  QVERIFY(pumps >= 1);
  // A missing file gives -1, and the callback argument may be left out.
  QCOMPARE(PosInFile("x", dir.filePath(QStringLiteral("missing")).toStdString()), -1L);
}

// The report's lines are joined with a bare carriage return, and it ends at the empty "Error
// method" field.
void EntryModelTest::errorReport() {
  const std::string report =
      ErrorReportText("App", "Wednesday, December 9th, 2026 04:15 pm", "DatasetError", "Dataset error: 1403");
  // The underline takes its length from the caption with its exclamation mark, so it is one
  // character longer than the title line above it.
  const std::string want = "App - Error Detected\r" +
                           std::string(std::string("App - Error Detected!").size(), '=') +
                           "\r"
                           "\r"
                           "Time Date Stamp : Wednesday, December 9th, 2026 04:15 pm\r"
                           "Error Class     : DatasetError\r"
                           "Error Message   : Dataset error: 1403\r"
                           "Error method    : ";
  QCOMPARE(QString::fromStdString(report), QString::fromStdString(want));
  // ErrorCaption must return exactly the length the underline was built from.
  QCOMPARE(ErrorCaption("App").size(), std::string("App - Error Detected!").size());
}

// Only code 1402 and a sharing violation reported as error number 32 are fatal; 1403, a "32"
// inside a record number, and code 320 are ordinary errors.
void EntryModelTest::fatalErrors_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("kind");
  QTest::newRow("1402") << "Dataset error: 1402" << int(FatalError::Internal1402);
  QTest::newRow("1403 is not") << "Dataset error: 1403" << int(FatalError::None);
  QTest::newRow("sharing violation")
      << "Dataset error: Error # 32 (File sharing violation)\r\nFailure to open /x/tips.dbf [USE/OpenDbf]"
      << int(FatalError::SharingViolation);
  // A "32" that is no error code (a record number) is an ordinary error.
  QTest::newRow("record 132") << "Error # 212 (Request beyond range)\r\nRecord 132 [Go]"
                              << int(FatalError::None);
  QTest::newRow("code 320") << "Error # 320 (Undefined error)" << int(FatalError::None);
}

void EntryModelTest::fatalErrors() {
  QFETCH(QString, message);
  QFETCH(int, kind);
  // The enum is compared as int because the data table stores the kind as an int column.
  QCOMPARE(int(ClassifyError(message.toStdString())), kind);
}

QTEST_MAIN(EntryModelTest)
#include "test_entry_model.moc"
