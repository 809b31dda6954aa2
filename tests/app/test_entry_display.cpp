// Showing the selected entry: the tree top, folders with their attributes
// page, plain and HTML tips (the page file and the view's URL), orphans, a
// node whose record is gone; the private page directory; the captions the
// window applies.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app_fixture.h"
#include "platform/application.h"
#include "platform/imagelist.h"
#include "platform/pagedir.h"
#include "platform/webview.h"
#include "store/page.h"
#include "store/settings.h"
#include "tree/entrydisplay.h"
#include "tree/folderpage.h"
#include "tree/treewidget.h"
#include "ui/menucaptions.h"
#include "ui/menuupdater.h"

using namespace tv;
using namespace tvtest;

namespace {

QString LabelText(Tmainform& w, const char* name) {
  return w.findChild<QLabel*>(QLatin1String(name))->text();
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The contents tree as one line: text/image{children}.
QString Dump(const QTreeWidgetItem* item) {
  QString s = item->text(0) + QLatin1Char('/') + QString::number(ItemImage(item));
  if (item->childCount() == 0) return s;
  QStringList children;
  for (int i = 0; i < item->childCount(); ++i) children << Dump(item->child(i));
  return s + QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
}

const char kHtml[] = "<HTML><BODY><H1>Hello World</H1></BODY></HTML>";

}  // namespace

class EntryDisplayTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void topNodeAndTips();
  void orphanAndMissingRecord();
  void folderAttributes();
  void folderListingLimit_data();
  void folderListingLimit();
  void displayFolderCheckBox();
  void captionsFollowTheSelection();
  void pageDirectory();
  void pageDirectoryRefusedReachesTheErrorHandler();

 private:
  std::unique_ptr<QTemporaryDir> tmp_;  // the page directory's parent ($TMPDIR)
};

void EntryDisplayTest::init() {
  tmp_ = std::make_unique<QTemporaryDir>();
  qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
}

void EntryDisplayTest::topNodeAndTips() {
  QTemporaryDir dir;
  WriteEntries(dir.path(),
               {Folder(1, 0, "Docs"), Tip(2, 1, "Page", kHtml), Tip(3, 1, "Note", "plain\r\ntext")});
  Started w(dir.path());
  QVERIFY(w->StartUp().Started());
  // Start-up shows the top node with the descriptor hint.
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::TreeTop));
  QCOMPARE(LabelText(*w, "treetoptitle"), QStringLiteral("My-Data"));
  QVERIFY(LabelText(*w, "loadinglabel").startsWith(QStringLiteral("This descriptor can be modified")));

  // An HTML tip: the page file holds its text in lower case, the view shows it.
  Click(*w, Node(w->tv(), QStringLiteral("Page")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Web));
  const QString page = w->EntryView().PageFile();
  QCOMPARE(page, QDir::tempPath() + QStringLiteral("/tipvault-%1/blah.htm").arg(::geteuid()));
  QCOMPARE(ReadFile(page), QByteArray("<html><body><h1>hello world</h1></body></html>\n"));
  QCOMPARE(WebViewUrl(w->wb()), QUrl::fromLocalFile(page));
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(w->EntryView().PageDirectory()).constData(), &st), 0);
  QCOMPARE(st.st_mode & 0777, 0700u);
  auto* wrap = w->findChild<QToolButton*>(QStringLiteral("wordwraptoolbutton"));
  auto* bigger = w->findChild<QToolButton*>(QStringLiteral("bigfontbutton"));
  QVERIFY(!wrap->isEnabled());
  QVERIFY(!bigger->isEnabled());
  QCOMPARE(w->StatusText(2), QStringLiteral("*"));

  // A plain tip after it: the text pane, the page file left as it was, and the
  // entry table on the tip's record.
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("plain\ntext"));
  QVERIFY(wrap->isEnabled() && bigger->isEnabled() && bigger->isVisibleTo(w.w.get()));
  QCOMPARE(ReadFile(page), QByteArray("<html><body><h1>hello world</h1></body></html>\n"));
  QCOMPARE(w->Entries().Dbf().FieldGetInt("nodeid"), 3);

  // Back to the top node, whatever was shown before.
  Click(*w, w->tv()->topLevelItem(0));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::TreeTop));
  QVERIFY(!wrap->isEnabled());
  // A click in the tree clears the status panels 0 and 1.
  QCOMPARE(w->StatusText(0), QString());

  // With no control focused (a click in the search results has moved it
  // there) the tree click does nothing.
  w->tv()->setCurrentItem(Node(w->tv(), QStringLiteral("Note")));
  w->tv()->clearFocus();
  w->EntryView().tvClick(Sender::DataTree);
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::TreeTop));
}

void EntryDisplayTest::orphanAndMissingRecord() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Kept", "a"), Tip(3, 1, "Gone", "b"),
                            Tip(4, 99, "Lost tip", "c")});
  Started w(dir.path());
  QTreeWidgetItem* orphan = Node(w->tv(), QStringLiteral("Lost tip - (4) - Orphan"));
  QVERIFY(orphan);
  Click(*w, orphan);
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Orphan));
  QCOMPARE(LabelText(*w, "Label15"),
           QStringLiteral("Attributes : Record of Detail (tip)\nName as stored on disk - Lost tip"));
  auto* remove = w->Captions().Item(kPopupDelete);
  QVERIFY(!remove->isEnabled());

  // A record deleted behind the tree's back: the question, and nothing else
  // when it is declined (the check that Yes starts: maintenance_test.cpp).
  Click(*w, Node(w->tv(), QStringLiteral("Kept")));
  QVERIFY(w->Entries().FindNode(3));
  QVERIFY(w->Entries().Dbf().DeleteRec());
  w.dialogs.answers = {Dialogs::Answer::No};
  w.dialogs.messages.clear();
  Click(*w, Node(w->tv(), QStringLiteral("Gone")));
  QCOMPARE(w.dialogs.messages,
           QStringList(QStringLiteral(
               "Unable to locate data for entry [ Gone ]\r\rClick YES to perform Data Integrity Check and "
               "Analysis.\rMay take several minutes to complete, however it can be cancelled at any time.")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("a"));
  // The popup names the entry it cannot find.
  w->Captions().UpdateMenuCaptions();
  QCOMPARE(remove->text(), QStringLiteral("Unable to locate Gone"));
}

void EntryDisplayTest::folderAttributes() {
  QTemporaryDir dir;
  Entry docs = Folder(1, 0, "Docs");
  docs.ctime = " ";
  WriteEntries(dir.path(), {docs, Folder(2, 1, "Web"), Tip(3, 2, "Page", kHtml), Folder(4, 1, "Empty"),
                            Tip(5, 1, "Note", "text"), Tip(6, 4, "Deep", "text"), Folder(7, 0, "Other")});
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Docs")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::FolderAttributes));
  // A selected folder is drawn open (image 2), an unselected one closed (1).
  const auto image = [](const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(QSize(16, 16), mode).toImage();
  };
  const QIcon docs_icon = Node(w->tv(), QStringLiteral("Docs"))->icon(0);
  QVERIFY(image(w->Images().Icon(1), QIcon::Normal) != image(w->Images().Icon(2), QIcon::Normal));
  QCOMPARE(image(docs_icon, QIcon::Selected), image(w->Images().Icon(2), QIcon::Normal));
  QCOMPARE(image(docs_icon, QIcon::Normal), image(w->Images().Icon(1), QIcon::Normal));
  QCOMPARE(LabelText(*w, "Label8"), QStringLiteral("Folder : [Docs]"));
  QCOMPARE(LabelText(*w, "Label9"), QStringLiteral("Folder creation date not available."));
  QCOMPARE(LabelText(*w, "Label10"), QStringLiteral("Total Entries :      5"));
  QCOMPARE(LabelText(*w, "Label11"), QStringLiteral("  Sub Folders :      2"));
  QCOMPARE(LabelText(*w, "Label12"), QStringLiteral("Text Entries  :      2"));
  QCOMPARE(LabelText(*w, "Label13"), QStringLiteral("HTML Entries  :      1"));
  QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("display_folder"))->isChecked());
  QCOMPARE(Dump(w->tvtmp()->topLevelItem(0)),
           QStringLiteral("Folder Docs Contents/1{Docs/1{Empty/1{Deep/3},Note/3,Web/5{Page/4}}}"));
  QCOMPARE(folder_cnt(Node(w->tv(), QStringLiteral("Docs"))), 2);
  // The record of the folder shown stays the current one.
  QCOMPARE(w->Entries().Dbf().FieldGetInt("nodeid"), 1);

  // A folder with a stamp, no children: zero counts, the root and the folder alone.
  Click(*w, Node(w->tv(), QStringLiteral("Other")));
  QCOMPARE(LabelText(*w, "Label9"), QStringLiteral("Created : 12/09/26 - 04:15:46 pm"));
  QCOMPARE(LabelText(*w, "Label10"), QStringLiteral("Total Entries :      0"));
  QCOMPARE(Dump(w->tvtmp()->topLevelItem(0)), QStringLiteral("Folder Other Contents/1{Other/1}"));

  // A descendant whose record is gone counts, but is not listed.
  QVERIFY(w->Entries().FindNode(5));
  QVERIFY(w->Entries().Dbf().DeleteRec());
  Click(*w, Node(w->tv(), QStringLiteral("Docs")));
  QCOMPARE(LabelText(*w, "Label10"), QStringLiteral("Total Entries :      5"));
  QCOMPARE(LabelText(*w, "Label12"), QStringLiteral("Text Entries  :      1"));
  QCOMPARE(Dump(w->tvtmp()->topLevelItem(0)),
           QStringLiteral("Folder Docs Contents/1{Docs/1{Empty/1{Deep/3},Web/5{Page/4}}}"));
}

void EntryDisplayTest::folderListingLimit_data() {
  QTest::addColumn<int>("folders");
  QTest::addColumn<QString>("sub_folders");
  QTest::newRow("100 below: listed") << 100 << QStringLiteral("  Sub Folders :    100");
  QTest::newRow("101 below: suspended") << 101 << QStringLiteral("  Sub Folders :    100+");
}

void EntryDisplayTest::folderListingLimit() {
  QFETCH(int, folders);
  QFETCH(QString, sub_folders);
  QTemporaryDir dir;
  // Half of the folders directly below, half one level deeper: all count.
  std::vector<Entry> entries = {Folder(1, 0, "Big"), Folder(2, 1, "Half")};
  for (int i = 0; i < folders - 1; ++i)
    entries.push_back(Folder(10 + i, i % 2 ? 1 : 2, "F" + std::to_string(i)));
  WriteEntries(dir.path(), entries);
  Started w(dir.path());
  QTreeWidgetItem* big = Node(w->tv(), QStringLiteral("Big"));
  QCOMPARE(folder_cnt(big), folders);
  Click(*w, big);
  QCOMPARE(LabelText(*w, "Label11"), sub_folders);
  const QTreeWidgetItem* self = w->tvtmp()->topLevelItem(0)->child(0);
  if (folders > FolderAttributesPage::kMaxListedFolders) {
    QCOMPARE(LabelText(*w, "Label10"), QStringLiteral("Total Entries :      0"));
    QCOMPARE(self->childCount(), 1);
    QCOMPARE(self->child(0)->text(0), QStringLiteral("Folder count greater than 100...Display suspended."));
  } else {
    QCOMPARE(LabelText(*w, "Label10"), QStringLiteral("Total Entries :    100"));
    QCOMPARE(self->childCount(), (folders - 1) / 2 + 1);
  }
}

void EntryDisplayTest::displayFolderCheckBox() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "A"), Tip(2, 1, "t", "x"), Folder(3, 0, "B"), Tip(4, 3, "u", "y")});
  Started w(dir.path());
  auto* box = w->findChild<QCheckBox*>(QStringLiteral("display_folder"));
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  Click(*w, Node(w->tv(), QStringLiteral("A")));
  QCOMPARE(w->tvtmp()->topLevelItemCount(), 1);
  box->click();  // untick
  QCOMPARE(StoredField(sysvar, "d_folders"), std::string("N"));
  QCOMPARE(w->tvtmp()->topLevelItemCount(), 0);
  QCOMPARE(LabelText(*w, "Label12"), QStringLiteral("Text Entries  :      0"));
  // The next folder keeps the empty contents tree and zero counts.
  Click(*w, Node(w->tv(), QStringLiteral("B")));
  QCOMPARE(w->tvtmp()->topLevelItemCount(), 0);
  QCOMPARE(LabelText(*w, "Label8"), QStringLiteral("Folder : [B]"));
  box->click();  // tick
  QCOMPARE(StoredField(sysvar, "d_folders"), std::string("Y"));
  QCOMPARE(Dump(w->tvtmp()->topLevelItem(0)), QStringLiteral("Folder B Contents/1{B/1{u/3}}"));
}

void EntryDisplayTest::captionsFollowTheSelection() {
  QTemporaryDir dir;
  Entry tip = Tip(2, 1, "Linux", "text");
  tip.favourite = "Y";
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), tip});
  Started w(dir.path());
  MenuCaptions& c = w->Captions();
  Click(*w, w->tv()->topLevelItem(0));
  QCOMPARE(c.Item(kPopupNewFolder)->text(), QStringLiteral("New Folder under My-Data"));
  QVERIFY(c.Button(kButtonRefresh)->isEnabled());

  Click(*w, Node(w->tv(), QStringLiteral("Linux")));
  QCOMPARE(c.Item(kPopupModify)->text(), QStringLiteral("Modify Entry Linux"));
  QCOMPARE(c.Item(kPopupPrint)->text(), QStringLiteral("Print Entry Linux"));
  QCOMPARE(c.Item(kPopupNewFolder)->text(), QStringLiteral("New Folder under Docs"));
  QVERIFY(!c.Item(kPopupNewFolder)->isEnabled());
  QCOMPARE(c.Button(kButtonDelete)->toolTip(), QStringLiteral("Delete Entry Linux"));
  QCOMPARE(c.Button(kButtonBookmarkRemove)->toolTip(), QStringLiteral("Remove Linux from Bookmarks"));
  QCOMPARE(w->StatusText(2), QStringLiteral("*B"));

  Click(*w, Node(w->tv(), QStringLiteral("Docs")));
  QCOMPARE(c.Item(kPopupSearchIn)->text(), QStringLiteral("Search in Group Docs"));
  QCOMPARE(c.Button(kButtonModify)->toolTip(), QStringLiteral("Rename Folder Docs"));
  QCOMPARE(w->StatusText(2), QString());

  // Opening the popup menu recomputes them: the results pane makes it case R.
  w->findChild<QWidget*>(QStringLiteral("stvPanel"))->show();
  Q_EMIT w->findChild<QMenu*>(QStringLiteral("PopupMenu1"))->aboutToShow();
  QCOMPARE(c.Item(kPopupNewTip)->text(), QStringLiteral("Not Available whilst Search Result Visible"));
  QVERIFY(!w->tv()->dragEnabled());
}

void EntryDisplayTest::pageDirectory() {
  QTemporaryDir base;
  const QString dir = base.filePath(QStringLiteral("pages"));
  QVERIFY(EnsurePrivateDirectory(dir));  // created
  QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
  QVERIFY(EnsurePrivateDirectory(dir));  // ours: the mode is put right
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
  QCOMPARE(st.st_mode & 0777, 0700u);

  const QString link = base.filePath(QStringLiteral("link"));
  QVERIFY(QFile::link(dir, link));
  QVERIFY(!EnsurePrivateDirectory(link));
  QFile plain(base.filePath(QStringLiteral("file")));
  QVERIFY(plain.open(QIODevice::WriteOnly));
  plain.close();
  QVERIFY(!EnsurePrivateDirectory(plain.fileName()));
  if (::geteuid() == 0) {  // another user's directory
    const QString theirs = base.filePath(QStringLiteral("theirs"));
    QVERIFY(QDir().mkdir(theirs));
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    QVERIFY(!EnsurePrivateDirectory(theirs));
  }
  // The page file is never written through a link in its place.
  const QString target = base.filePath(QStringLiteral("target"));
  QVERIFY(QFile::link(target, dir + QStringLiteral("/blah.htm")));
  QVERIFY(!WritePageFile(dir + QStringLiteral("/blah.htm"), "x"));
  QVERIFY(!QFile::exists(target));
}

void EntryDisplayTest::pageDirectoryRefusedReachesTheErrorHandler() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Tip(1, 0, "Page", kHtml)});
  Started w(dir.path());
  // Someone put a link where the page directory goes.
  QTemporaryDir elsewhere;
  QVERIFY(QFile::link(elsewhere.path(), w->EntryView().PageDirectory()));
  w.dialogs.answers = {Dialogs::Answer::Ignore};
  w.dialogs.messages.clear();
  w->tv()->setFocus();
  w->tv()->setCurrentItem(Node(w->tv(), QStringLiteral("Page")));
  QTreeWidgetItem* item = Node(w->tv(), QStringLiteral("Page"));
  QTest::mouseClick(w->tv()->viewport(), Qt::LeftButton, {}, w->tv()->visualItemRect(item).center());
  const QString report = w.dialogs.messages.join(QLatin1Char('|'));
  QVERIFY2(
      report.contains(QStringLiteral("Error Message   : Cannot create ") + w->EntryView().PageDirectory()),
      qPrintable(report));
  QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("blah.htm"))));
  QVERIFY(w->isVisible());  // Ignore keeps the program running
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TvApplication app(argc, argv);
  EntryDisplayTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_entry_display.moc"
