// The editing commands as the user meets them: the toolbar buttons, the
// input box (scripted), the real tip dialogs typed into and clicked; after
// each, the table read back from disk and its index checked by tvdbf.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app_fixture.h"
#include "common/io_fault.h"
#include "editing/editing.h"
#include "editing/edittext.h"
#include "editing/tipdialog.h"
#include "platform/application.h"
#include "platform/statuspanels.h"
#include "store/fields.h"
#include "store/page.h"
#include "table_readback.h"
#include "tree/treewidget.h"
#include "util/text.h"

using namespace tv;
using namespace tvtest;

namespace {

// Every entry of tips.dbf, read once the window has closed the table.
const EntryRecord* Named(const std::vector<EntryRecord>& records, const std::string& name) {
  // The first record whose trimmed name equals name exactly, case included; nullptr when there is
  // none.
  for (const EntryRecord& r : records)
    if (RTrim(r.keywords) == name) return &r;
  return nullptr;
}

template <typename T>
T* In(QWidget* dialog, const char* name) {
  T* child = dialog->findChild<T*>(QLatin1String(name));
  // A missing control is named in the log, so a failure shows which object name was wanted; the
  // caller still gets null.
  if (!child) qWarning("no control %s", name);
  return child;
}

// Runs `act` on the tip dialog that `open` brings up, while it is up.
void WithDialog(const std::function<void()>& open, const std::function<void(TipDialog*)>& act) {
  bool ran = false;
  // A zero-delay timer runs once open() has entered the dialog's modal loop, so act works on the
  // dialog while it is up.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TipDialog*>(QApplication::activeModalWidget());
    ran = dialog != nullptr;
    // If nothing modal is up, ran stays false and the check below fails.
    if (!dialog) return;
    act(dialog);
    // act may already have closed the dialog by saving; otherwise it is rejected so open() can
    // return.
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  QVERIFY2(ran, "no tip dialog came up");
}

void WithDialog(QToolButton* opener, const std::function<void(TipDialog*)>& act) {
  // A disabled button would not open the dialog, so that is reported with the button's object
  // name.
  QVERIFY2(opener->isEnabled(), qPrintable(opener->objectName()));
  WithDialog([opener] { opener->click(); }, act);
}

void Type(QWidget* box, const QString& text) {
  // Focus first, then real key clicks, so the dialog's handlers for typed text run, such as the
  // keyword counter and enabling the save button.
  box->setFocus();
  QTest::keyClicks(box, text);
}

// The highest id is 5, so the first new entry gets id 6. Docs holds tip Note, folder Sub and tip
// Clash, which the name clash cases rely on.
const std::vector<Entry> kEntries = {
    Folder(1, 0, "Docs"),        Tip(2, 1, "Note", "plain text"), Folder(3, 1, "Sub"),
    Tip(4, 1, "Clash", "a tip"), Folder(5, 0, "Other"),
};

}  // namespace

class EditingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void newFolderUnderTheTopNode();
  void newFolderRefusalsAskAgainWithTheEntryKept();
  void newFolderWithATipSelectedGoesToItsFolder();
  void renameFolder_data();
  void renameFolder();
  void renamedEntriesKeepTheirBookmarks();
  void modifyOnTheTopNodeDoesNothing();
  void keywordCounter_data();
  void keywordCounter();
  void addTipRefusals();
  void addTipBesideASelectedTip();
  void addTipKindAndLineEnds_data();
  void addTipKindAndLineEnds();
  void modifyTip();
  void modifyTipRefusesASiblingsName();
  void aFailedWriteLosesNothing();
};

void EditingTest::newFolderUnderTheTopNode() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  {
    Started w(dir.path());
    // The scripted answer to the input box the button opens.
    w.dialogs.inputs = {QStringLiteral("Recipes")};
    Click(*w, w->tv()->topLevelItem(0));
    Button(*w, "newfoldertoolbutton")->click();
    QCOMPARE(w.dialogs.asked.size(), 1u);
    QCOMPARE(w.dialogs.asked[0].title, QStringLiteral("Create New Folder"));
    QCOMPARE(w.dialogs.asked[0].prompt,
             QStringLiteral("Create New Folder under Node : ") + w->State().TreeTopName);
    QTreeWidgetItem* node = w->tv()->currentItem();
    QVERIFY(node);
    QCOMPARE(node->text(0), QStringLiteral("Recipes"));
    QCOMPARE(ItemImage(node), static_cast<int>(kImageFolder));
    QCOMPARE(node->parent(), w->tv()->topLevelItem(0));
    // Sorted in among its siblings.
    QCOMPARE(w->tv()->topLevelItem(0)->child(2), node);
    QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::FolderAttributes));
  }
  const auto records = ReadBack(dir.path());
  const EntryRecord* r = Named(records, "Recipes");
  QVERIFY(r);
  QCOMPARE(r->parentid, 0L);
  // The next id after the highest, 5.
  QCOMPARE(r->nodeid, 6L);
  QVERIFY(r->is_folder && !r->is_tip && !r->is_html);
  // "<date> - <time> am|pm"
  QVERIFY2(QRegularExpression(QStringLiteral("^\\S+ - \\d\\d:\\d\\d:\\d\\d [ap]m\\s*$"))
               .match(QString::fromStdString(r->ctime))
               .hasMatch(),
           r->ctime.c_str());
  QVERIFY(IndexSound(dir.path()));
}

void EditingTest::newFolderRefusalsAskAgainWithTheEntryKept() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  const QString long_name(61, QLatin1Char('x'));
  {
    Started w(dir.path());
    QStringList status;
    // Records status panel 1 at each prompt; the first entry comes before any refusal, so it is
    // skipped below.
    w.dialogs.on_show = [&] { status << w->StatusText(1); };
    // Empty; a sibling folder in other case and with trailing blanks; a
    // character the files cannot hold; then a name only a sibling tip has,
    // which does not count; then 61 characters, kept as 60.
    w.dialogs.inputs = {QString(), QStringLiteral("sub  "), QStringLiteral("Sub \u20ac\u4e2d"),
                        QStringLiteral("clash")};
    Click(*w, Node(w->tv(), QStringLiteral("Docs")));
    Button(*w, "newfoldertoolbutton")->click();
    QCOMPARE(w.dialogs.asked.size(), 4u);
    // One refusal for each of the first three inputs. The euro sign passes and only the CJK
    // character is named, since the files use Windows-1252.
    QCOMPARE(status.mid(1), QStringList({QStringLiteral("You must enter a folder name to continue."),
                                         QStringLiteral("Unable to create folder....Duplicate found"),
                                         UnstorableMessage(QStringLiteral("\u4e2d"))}));
    // After a refusal the box opens again holding the refused entry.
    QCOMPARE(w.dialogs.asked[2].initial, QStringLiteral("sub  "));  // the previous entry
    QCOMPARE(w->StatusText(1), QString());
    // "clash" is accepted though tip Clash exists, since only sibling folders count.
    QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("clash"));

    // A second round on a cleared record, with one name one character too long.
    w.dialogs.asked.clear();
    w.dialogs.inputs = {long_name};
    Click(*w, Node(w->tv(), QStringLiteral("Docs")));
    Button(*w, "newfoldertoolbutton")->click();
    // Longer names are cut to 60 characters, not refused.
    QCOMPARE(w->tv()->currentItem()->text(0), long_name.left(60));
  }
  const auto records = ReadBack(dir.path());
  QVERIFY(Named(records, "clash") && Named(records, "clash")->parentid == 1);
  QVERIFY(Named(records, long_name.left(60).toStdString()));
  // One folder from each round.
  QCOMPARE(records.size(), kEntries.size() + 2);
  QVERIFY(IndexSound(dir.path()));
}

void EditingTest::newFolderWithATipSelectedGoesToItsFolder() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  Started w(dir.path());
  // The toolbar offers no new folder while a tip is selected; the command
  // itself still takes the tip's folder.
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  QVERIFY(!Button(*w, "newfoldertoolbutton")->isEnabled());
  // No scripted input, so the box is cancelled; the prompt still names Docs and the selection has
  // moved to it.
  w->Edit().newfoldertoolbuttonClick();  // cancelled
  QCOMPARE(w.dialogs.asked.at(0).prompt, QStringLiteral("Create New Folder under Node : Docs"));
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Docs"));
  w.dialogs.inputs = {QStringLiteral("Inner")};
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  w->Edit().newfoldertoolbuttonClick();
  // With an input the folder is created under Docs, the tip's folder.
  QCOMPARE(w->tv()->currentItem()->parent()->text(0), QStringLiteral("Docs"));
}

void EditingTest::renameFolder_data() {
  // typed holds the inputs in the order they are asked for; refusals holds the status shown at
  // each re-ask.
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QStringList>("refusals");
  // A folder's own name in other case is not a clash.
  QTest::newRow("own name in other case") << QStringList{QStringLiteral("SUB")} << "SUB" << QStringList{};
  QTest::newRow("a sibling folder's name")
      << QStringList{QStringLiteral("docs"), QStringLiteral("Renamed")} << "Renamed"
      << QStringList{QStringLiteral("Unable to rename folder....Duplicate found")};
  QTest::newRow("a sibling tip's name") << QStringList{QStringLiteral("Note")} << "Note" << QStringList{};
  // Renaming refuses 61 characters and asks again, unlike a new folder, which truncates.
  QTest::newRow("61 characters") << QStringList{QString(61, QLatin1Char('y')), QString(60, QLatin1Char('y'))}
                                 << QString(60, QLatin1Char('y'))
                                 << QStringList{QStringLiteral("Maximum - 60 characters exceeded")};
  // No input cancels, and the name stays Sub.
  QTest::newRow("cancelled") << QStringList{} << "Sub" << QStringList{};
}

void EditingTest::renameFolder() {
  QFETCH(QStringList, typed);
  QFETCH(QString, stored);
  QFETCH(QStringList, refusals);
  QTemporaryDir dir;
  WriteEntries(dir.path(),
               {Folder(1, 0, "Top"), Folder(2, 1, "Sub"), Folder(3, 1, "docs"), Tip(4, 1, "Note", "t")});
  {
    Started w(dir.path());
    QStringList status;
    w.dialogs.on_show = [&] { status << w->StatusText(1); };
    for (const QString& t : typed) w.dialogs.inputs.push_back(t);
    Click(*w, Node(w->tv(), QStringLiteral("Sub")));
    Button(*w, "modifytoolbutton")->click();
    QCOMPARE(w.dialogs.asked.at(0).title, QStringLiteral("Rename Folder Name [Sub]"));
    QCOMPARE(w.dialogs.asked.at(0).prompt, QStringLiteral("Current Name is - Sub"));
    QCOMPARE(status.mid(1), refusals);
    QVERIFY(Node(w->tv(), stored));
    // The saved message shows only after a rename; the cancelled row has none.
    if (!typed.isEmpty())
      QCOMPARE(w->StatusText(1), QStringLiteral("Folder Name Altered and Saved to Disk."));
  }
  const auto records = ReadBack(dir.path());
  const EntryRecord* r = Named(records, stored.toStdString());
  // Renaming keeps the node id and the folder flag.
  QVERIFY(r && r->nodeid == 2 && r->is_folder);
  QVERIFY(IndexSound(dir.path()));
}

void EditingTest::renamedEntriesKeepTheirBookmarks() {
  QTemporaryDir dir;
  Entry folder = Folder(1, 0, "Docs");
  // favourite "Y" puts the entry into the bookmarks tree at start.
  folder.favourite = "Y";
  Entry tip = Tip(2, 1, "Note", "text");
  tip.favourite = "Y";
  WriteEntries(dir.path(), {folder, tip});
  Started w(dir.path());
  auto* bookmarks = w->findChild<QTreeWidget*>(QStringLiteral("favourites_tv"));
  QVERIFY(Node(bookmarks, QStringLiteral("Docs")) && Node(bookmarks, QStringLiteral("Note")));
  w.dialogs.inputs = {QStringLiteral("Papers")};
  Click(*w, Node(w->tv(), QStringLiteral("Docs")));
  Button(*w, "modifytoolbutton")->click();
  w->tv()->expandAll();
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  WithDialog(Button(*w, "modifytoolbutton"), [&](TipDialog* d) {
    In<QLineEdit>(d, "editkeyword")->setText(QStringLiteral("Memo"));
    In<QPushButton>(d, "saveeditbutton")->click();
  });
  // Renaming either entry renames its bookmark, and no bookmark keeps the old name.
  QVERIFY(Node(bookmarks, QStringLiteral("Papers")));
  QVERIFY(Node(bookmarks, QStringLiteral("Memo")));
  QVERIFY(!Node(bookmarks, QStringLiteral("Docs")) && !Node(bookmarks, QStringLiteral("Note")));
}

void EditingTest::modifyOnTheTopNodeDoesNothing() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  Started w(dir.path());
  Click(*w, w->tv()->topLevelItem(0));
  Button(*w, "modifytoolbutton")->click();
  // On the root neither the input box nor a tip dialog opens.
  QVERIFY(w.dialogs.asked.empty());
  QVERIFY(!QApplication::activeModalWidget());
}

void EditingTest::keywordCounter_data() {
  QTest::addColumn<QString>("keyword");
  QTest::addColumn<QString>("label");
  // The number is 60 minus the trimmed length, and "Keyword" is singular for lengths 0 and 1; 62
  // characters gives -2.
  QTest::newRow("empty") << ""
                         << "Keyword : (60)";
  QTest::newRow("one") << "a"
                       << "Keyword : (59)";
  QTest::newRow("two") << "ab"
                       << "Keywords : (58)";
  QTest::newRow("blanks trimmed") << "  a  "
                                  << "Keyword : (59)";
  QTest::newRow("over the field") << QString(62, QLatin1Char('z')) << "Keywords : (-2)";
}

void EditingTest::keywordCounter() {
  QFETCH(QString, keyword);
  QFETCH(QString, label);
  QCOMPARE(KeywordCounter(keyword), label);
}

void EditingTest::addTipRefusals() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  {
    Started w(dir.path());
    Click(*w, Node(w->tv(), QStringLiteral("Docs")));
    // On a folder the new tip dialog offers that folder as its category.
    WithDialog(Button(*w, "newtiptoolbutton"), [&](TipDialog* d) {
      auto* keyword = In<QLineEdit>(d, "addkeyword");
      auto* text = In<QPlainTextEdit>(d, "addtext");
      auto* save = In<QPushButton>(d, "savebutton");
      QCOMPARE(In<QComboBox>(d, "categorycombox")->currentText(), QStringLiteral("Docs"));
      QCOMPARE(In<QGroupBox>(d, "gb1")->title(),
               QStringLiteral(" Information Detail to be added under Node :Docs "));
      QVERIFY(!save->isEnabled());
      QCOMPARE(In<QLabel>(d, "Keyword")->text(), QStringLiteral("Keyword : (60)"));
      // Blanks enable save, but the trimmed keyword is empty and the save is refused.
      Type(keyword, QStringLiteral("   "));
      QVERIFY(save->isEnabled());
      save->click();
      QCOMPARE(d->StatusText(), QStringLiteral("Cannot Save - Keywords NOT entered!"));
      keyword->clear();
      // "Sub" matches only a sibling folder, so the next refusal is the missing text.
      Type(keyword, QStringLiteral("Sub"));  // a sibling folder's name does not count
      save->click();
      QCOMPARE(d->StatusText(), QStringLiteral("Cannot Save - Text NOT entered!"));
      // Running the dialog's timer handler clears its status.
      d->Timer1Timer();
      QCOMPARE(d->StatusText(), QString());
      // "clash" matches tip Clash in other case and is refused.
      keyword->setText(QStringLiteral("clash"));  // a sibling tip in other case does
      Type(text, QStringLiteral("body"));
      save->click();
      QCOMPARE(d->StatusText(), QStringLiteral("Unable To Create Entry....Duplicate found!!"));
      keyword->setText(QStringLiteral("Sub"));
      text->setPlainText(QStringLiteral("price \u20ac 5, \u2603 snow"));
      save->click();
      // The snowman has no Windows-1252 byte, so the save is refused, the dialog stays up and its
      // text is kept.
      QCOMPARE(d->StatusText(), UnstorableMessage(QStringLiteral("\u2603")));
      QVERIFY(d->isVisible());
      QCOMPARE(text->toPlainText(), QStringLiteral("price \u20ac 5, \u2603 snow"));  // nothing typed is lost
      text->setPlainText(QStringLiteral("price \u20ac 5"));
      save->click();
      QVERIFY(!d->isVisible());
    });
    QTreeWidgetItem* node = w->tv()->currentItem();
    QCOMPARE(node->text(0), QStringLiteral("Sub"));
    // The new tip is selected, shows as a text tip and opens the text page with its body.
    QCOMPARE(ItemImage(node), static_cast<int>(kImageTextTip));
    QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
    QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("price \u20ac 5"));
  }
  const auto records = ReadBack(dir.path());
  QCOMPARE(records.size(), kEntries.size() + 1);
  std::vector<EntryRecord> tips;
  for (const EntryRecord& r : records)
    if (RTrim(r.keywords) == "Sub" && r.is_tip) tips.push_back(r);
  QCOMPARE(tips.size(), 1u);
  // Exactly one tip named Sub, under Docs, with favourite set to "N".
  QCOMPARE(tips[0].parentid, 1L);
  QCOMPARE(tips[0].info, std::string("price \x80 5"));  // Windows-1252
  QCOMPARE(RTrim(tips[0].favourite), std::string("N"));
  QVERIFY(IndexSound(dir.path()));
}

void EditingTest::addTipBesideASelectedTip() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  // With a tip selected, the command offers that tip's folder, Docs.
  WithDialog([&] { w->Edit().newtiptoolbuttonClick(); },
             [&](TipDialog* d) {
               QCOMPARE(In<QComboBox>(d, "categorycombox")->currentText(), QStringLiteral("Docs"));
               // "NOTE" differs only in case from the selected tip, so the save is refused.
               In<QLineEdit>(d, "addkeyword")->setText(QStringLiteral("NOTE"));
               In<QPlainTextEdit>(d, "addtext")->setPlainText(QStringLiteral("x"));
               In<QPushButton>(d, "savebutton")->click();
               QCOMPARE(d->StatusText(), QStringLiteral("Unable To Create Entry....Duplicate found!!"));
             });
  // Refused, and still the selection went to the folder.
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Docs"));
}

void EditingTest::addTipKindAndLineEnds_data() {
  QTest::addColumn<QStringList>("lines");
  // html is whether the stored entry is marked as a page and shown with the HTML tip image.
  QTest::addColumn<bool>("html");
  QTest::newRow("plain, two lines") << QStringList{QStringLiteral("one"), QStringLiteral("two")} << false;
  // "</body>" on its own does not make the text a page.
  QTest::newRow("</body> alone is no page") << QStringList{QStringLiteral("a </body> b")} << false;
  QTest::newRow("<HTML>") << QStringList{QStringLiteral("<HTML><p>x</p>")} << true;
  QTest::newRow("</html> and </body>")
      << QStringList{QStringLiteral("</body>"), QStringLiteral("</html>")} << true;
}

void EditingTest::addTipKindAndLineEnds() {
  QFETCH(QStringList, lines);
  QFETCH(bool, html);
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  {
    Started w(dir.path());
    Click(*w, Node(w->tv(), QStringLiteral("Other")));
    WithDialog(Button(*w, "newtiptoolbutton"), [&](TipDialog* d) {
      Type(In<QLineEdit>(d, "addkeyword"), QStringLiteral("Page"));
      auto* text = In<QPlainTextEdit>(d, "addtext");
      for (int i = 0; i < lines.size(); ++i) {
        // Return between lines puts a line break between them; the break is stored as CRLF, as the
        // check at the end shows.
        if (i > 0) QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, lines[i]);
      }
      QTest::keyClick(text, Qt::Key_Return);  // trailing line ends are trimmed
      In<QPushButton>(d, "savebutton")->click();
    });
    QTreeWidgetItem* node = Node(w->tv(), QStringLiteral("Page"));
    QVERIFY(node);
    QCOMPARE(ItemImage(node), static_cast<int>(html ? kImageHtmlTip : kImageTextTip));
  }
  const EntryRecord* r = nullptr;
  const auto records = ReadBack(dir.path());
  r = Named(records, "Page");
  QVERIFY(r);
  QCOMPARE(r->is_html, html);
  // Other has id 5.
  QCOMPARE(r->parentid, 5L);
  QCOMPARE(QString::fromStdString(r->info), lines.join(QStringLiteral("\r\n")));
}

void EditingTest::modifyTip() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  {
    Started w(dir.path());
    Click(*w, Node(w->tv(), QStringLiteral("Note")));
    WithDialog(Button(*w, "modifytoolbutton"), [&](TipDialog* d) {
      // The modify dialog opens with the tip's folder, name and text already filled in.
      QCOMPARE(In<QComboBox>(d, "edittipbox")->currentText(), QStringLiteral("Docs"));
      QCOMPARE(In<QLineEdit>(d, "editkeyword")->text(), QStringLiteral("Note"));
      QCOMPARE(In<QPlainTextEdit>(d, "editmemo")->toPlainText(), QStringLiteral("plain text"));
      QCOMPARE(In<QGroupBox>(d, "GroupBox1")->title(), QStringLiteral(" Tip/Script details - Node :Docs "));
      auto* save = In<QPushButton>(d, "saveeditbutton");
      // Save stays disabled until something is changed.
      QVERIFY(!save->isEnabled());
      // Same name, the text now a page: the kind stays as it was.
      auto* text = In<QPlainTextEdit>(d, "editmemo");
      // Leading blanks and the trailing newline are trimmed on save, as the stored text shows.
      text->setPlainText(QStringLiteral("  <html>now a page</html>\n"));
      QVERIFY(save->isEnabled());
      save->click();
      QVERIFY(!d->isVisible());
    });
    QTreeWidgetItem* node = Node(w->tv(), QStringLiteral("Note"));
    QCOMPARE(ItemImage(node), static_cast<int>(kImageTextTip));
    Click(*w, node);
    WithDialog(Button(*w, "modifytoolbutton"), [&](TipDialog* d) {
      auto* keyword = In<QLineEdit>(d, "editkeyword");
      // The keyword is trimmed too, giving "Renamed note".
      keyword->setText(QStringLiteral("  Renamed note "));
      In<QPushButton>(d, "saveeditbutton")->click();
    });
    QVERIFY(Node(w->tv(), QStringLiteral("Renamed note")));
  }
  const auto records = ReadBack(dir.path());
  const EntryRecord* r = Named(records, "Renamed note");
  QVERIFY(r);
  // Modifying keeps the node id and adds no record.
  QCOMPARE(r->nodeid, 2L);
  QCOMPARE(r->info, std::string("<html>now a page</html>"));
  QVERIFY(!r->is_html);
  QCOMPARE(records.size(), kEntries.size());
  QVERIFY(IndexSound(dir.path()));
}

void EditingTest::modifyTipRefusesASiblingsName() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  WithDialog(Button(*w, "modifytoolbutton"), [&](TipDialog* d) {
    auto* keyword = In<QLineEdit>(d, "editkeyword");
    // Trimmed, " CLASH" matches sibling tip Clash in other case and is refused.
    keyword->setText(QStringLiteral(" CLASH"));
    In<QPushButton>(d, "saveeditbutton")->click();
    QCOMPARE(d->StatusText(), QStringLiteral("Unable To Save Entry....Duplicate found!!"));
    // An empty keyword in modify mode is refused with a pointer to Delete.
    keyword->clear();
    In<QPushButton>(d, "saveeditbutton")->click();
    QCOMPARE(d->StatusText(),
             QStringLiteral("You cannot delete all text in modify mode. Choose the Delete option if "
                            "this entry is not required.!"));
  });
  // Both refusals leave Note in the tree under its old name.
  QVERIFY(Node(w->tv(), QStringLiteral("Note")));
}

void EditingTest::aFailedWriteLosesNothing() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), kEntries);
  {
    Started w(dir.path());
    // Counts the children of Docs, the root's first child.
    const int nodes_before = w->tv()->topLevelItem(0)->child(0)->childCount();
    Click(*w, Node(w->tv(), QStringLiteral("Docs")));
    WithDialog(Button(*w, "newtiptoolbutton"), [&](TipDialog* d) {
      Type(In<QLineEdit>(d, "addkeyword"), QStringLiteral("Kept"));
      Type(In<QPlainTextEdit>(d, "addtext"), QStringLiteral("every word"));
      {
        // Writes fail only for this block; the fault ends before the checks that follow.
        testkit::ScopedIoFault full(testkit::IoFault::Of(IoOp::kWrite));
        In<QPushButton>(d, "savebutton")->click();
      }
      // The failed save keeps the dialog up with the text as typed.
      QVERIFY(d->isVisible());
      QCOMPARE(In<QPlainTextEdit>(d, "addtext")->toPlainText(), QStringLiteral("every word"));
    });
    // The failure is reported through the dialogs, and the report includes DatasetError.
    QVERIFY2(w.dialogs.messages.join('|').contains(QStringLiteral("DatasetError")),
             qPrintable(w.dialogs.messages.join('|')));
    // The tree gains no node and the disk gains no record, and the index still checks out.
    QCOMPARE(w->tv()->topLevelItem(0)->child(0)->childCount(), nodes_before);
    QVERIFY(!Node(w->tv(), QStringLiteral("Kept")));
  }
  const auto records = ReadBack(dir.path());
  QCOMPARE(records.size(), kEntries.size());
  QVERIFY(!Named(records, "Kept"));
  QVERIFY(IndexSound(dir.path()));
}

int main(int argc, char** argv) {
  // The application object must exist before the tests create any window.
  TvApplication app(argc, argv);
  EditingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_editing.moc"
