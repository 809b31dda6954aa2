// Start-up's pack of the entry table: run for a table left open by a session
// that did not end (a kill, a crash) or holding records marked deleted, and
// skipped for a table closed cleanly, whose files then stay as they are. The
// tree built from the table tests the tips' texts for HTML in pieces.
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"
#include "platform/application.h"
#include "table_readback.h"
#include "tree/treewidget.h"

using namespace tv;
using namespace tvtest;

namespace {

// What a pack or an index rebuild changes of a file: it is written anew and
// renamed over the old one.
struct FileState {
  ino_t inode = 0;
  off_t size = 0;
  qint64 mtime_ns = 0;
  bool operator==(const FileState& o) const {
    return inode == o.inode && size == o.size && mtime_ns == o.mtime_ns;
  }
};

FileState StateOf(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
  return {st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

char ByteAt(const QString& file, qint64 offset) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) return '?';
  char c = '?';
  f.getChar(&c);
  return c;
}

void SetByteAt(const QString& file, qint64 offset, char value) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.seek(offset));
  QVERIFY(f.putChar(value));
}

// The offset of record `n` (1-based) in a table file.
qint64 RecordOffset(const QString& dbf, int n) {
  QFile f(dbf);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray h = f.read(12);
  const int header = static_cast<unsigned char>(h[8]) | static_cast<unsigned char>(h[9]) << 8;
  const int reclen = static_cast<unsigned char>(h[10]) | static_cast<unsigned char>(h[11]) << 8;
  return header + qint64(n - 1) * reclen;
}

constexpr qint64 kOpenMark = 14;

}  // namespace

class StartupPackTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void packOnlyWhenNeeded_data();
  void packOnlyWhenNeeded();
  void htmlTestOverLongTexts();
};

void StartupPackTest::packOnlyWhenNeeded_data() {
  QTest::addColumn<bool>("left_open");
  QTest::addColumn<bool>("deleted_behind");
  QTest::addColumn<bool>("packed");
  QTest::newRow("closed cleanly") << false << false << false;
  QTest::newRow("left open by a killed session") << true << false << true;
  QTest::newRow("a record marked deleted by another program") << false << true << true;
}

void StartupPackTest::packOnlyWhenNeeded() {
  QFETCH(bool, left_open);
  QFETCH(bool, deleted_behind);
  QFETCH(bool, packed);
  QTemporaryDir dir;
  const QString dbf = dir.filePath(QStringLiteral("tips.dbf"));
  WriteEntries(dir.path(), {Folder(1, 0, "Notes"), Tip(2, 1, "first", "one"), Tip(3, 1, "second", "two")});
  QCOMPARE(ByteAt(dbf, kOpenMark), '\0');  // WriteEntries closed it cleanly
  { Started first(dir.path()); }           // the settings table and the cache file
  if (left_open) SetByteAt(dbf, kOpenMark, 1);
  if (deleted_behind) SetByteAt(dbf, RecordOffset(dbf, 3), '*');
  const FileState table = StateOf(dbf), memo = StateOf(dir.filePath(QStringLiteral("tips.dbt"))),
                  index = StateOf(dir.filePath(QStringLiteral("tips.mdx")));
  {
    Started w(dir.path());
    QVERIFY(w->StartUp().Started());
    QCOMPARE(ByteAt(dbf, kOpenMark), '\1');  // held open
    QVERIFY(Node(w->tv(), QStringLiteral("first")));
    QCOMPARE(Node(w->tv(), QStringLiteral("second")) != nullptr, !deleted_behind);
    w->close();
  }
  QCOMPARE(ByteAt(dbf, kOpenMark), '\0');  // closed cleanly
  const FileState table_after = StateOf(dbf);
  QCOMPARE(table_after.inode != table.inode, packed);
  QCOMPARE(StateOf(dir.filePath(QStringLiteral("tips.mdx"))) == index, !packed);
  QCOMPARE(StateOf(dir.filePath(QStringLiteral("tips.dbt"))) == memo, !packed);
  if (!packed) QCOMPARE(table_after.size, table.size);
  QCOMPARE(ReadBack(dir.path()).size(), std::size_t(deleted_behind ? 2 : 3));
  QVERIFY(IndexSound(dir.path()));
}

void StartupPackTest::htmlTestOverLongTexts() {
  // Texts longer than one piece of the read: a tag past the first piece, and
  // closing tags cut by the ends of the pieces a memo is read in (at most
  // 32767 bytes a read, 65536 a piece). The tree is built from the table (few
  // records) and shows each tip's image by the test on its whole text.
  const std::string filler(40000, 'x');
  const auto cut_at = [](std::size_t at) { return std::string(at - 3, 'y') + "</body></html>"; };
  QTemporaryDir dir;
  WriteEntries(
      dir.path(),
      {Folder(1, 0, "Docs"), Tip(2, 1, "late tag", filler + filler + "<HTML>"),
       Tip(3, 1, "cut at a read", cut_at(32767)), Tip(4, 1, "cut at a piece", cut_at(65536)),
       Tip(5, 1, "plain", filler + "</html>"), Folder(6, 0, "Plain folder"), Tip(7, 6, "short", "no tags")});
  Started w(dir.path());
  QVERIFY(!w->StartUp().TreeFromCache());
  const auto image = [&](const char* name) {
    QTreeWidgetItem* node = Node(w->tv(), QString::fromLatin1(name));
    return node ? ItemImage(node) : -1;
  };
  for (const char* html : {"late tag", "cut at a read", "cut at a piece"})
    QCOMPARE(image(html), int(kImageHtmlTip));
  QCOMPARE(image("plain"), int(kImageTextTip));
  QCOMPARE(image("short"), int(kImageTextTip));
  QCOMPARE(image("Docs"), int(kImageHtmlFolder));
  QCOMPARE(image("Plain folder"), int(kImageFolder));
}

int main(int argc, char** argv) {
  TvApplication app(argc, argv);
  StartupPackTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_startup_pack.moc"
