// Moving entries by drag and drop with real mouse events on a shown window
// (a display with a window manager): the mouse is pressed on a node, moved
// past the drag distance and released over another node; the question is
// answered through the scripted dialogs. After each drop the table is read
// back from disk and its index checked by tvdbf.
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app_fixture.h"
#include "editing/dragdrop.h"
#include "editing/editing.h"
#include "platform/application.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/settings.h"
#include "table_readback.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "util/text.h"

using namespace tv;
using namespace tvtest;

namespace {

// The records by node id.
std::map<long, EntryRecord> ReadBackById(const QString& dir) {
  // Keys the read-back records by node id; if two records shared an id the later would replace the
  // earlier and the map would come out smaller, which the size check in drops catches.
  std::map<long, EntryRecord> out;
  for (EntryRecord& r : ReadBack(dir)) out[r.nodeid] = std::move(r);
  return out;
}

// Tip 9 names parent 99, which no entry has, and is the node LostNode() finds. Folder 6 "note"
// sits under Other, so moving tip "Note" there meets a name that differs only in case. Docs2,
// Inner and Innermost form a three-deep chain for the own-subtree cases.
const std::vector<Entry> kEntries = {
    Folder(1, 0, "Docs"),      Folder(2, 1, "Sub"),     Tip(3, 2, "Deep", "deep text"),
    Tip(4, 1, "Note", "note"), Folder(5, 0, "Other"),   Folder(6, 5, "note"),
    Tip(7, 5, "Memo", "memo"), Folder(8, 0, "Target"),  Tip(9, 99, "Lost", "<html>lost</html>"),
    Folder(10, 0, "Docs2"),    Folder(11, 10, "Inner"), Folder(12, 11, "Innermost"),
};

// The text the tree shows for the orphan: its name, its id in brackets and the word Orphan; the
// drop tests look the node up by this whole text.
QString LostNode() {
  return QStringLiteral("Lost - (9) - Orphan");
}

// Presses the mouse on `from`, moves it past the drag distance and releases
// it over `to`, through the window as the windowing system delivers them.
// The drag runs its own event loop once it starts, so the rest of the
// gesture is queued before.
void DragWithMouse(QTreeWidget* tree, QTreeWidgetItem* from, QTreeWidgetItem* to) {
  QWidget* viewport = tree->viewport();
  QWindow* window = tree->window()->windowHandle();
  // QTest sends these events to the QWindow, whose coordinates are those of the top-level widget,
  // so viewport points are mapped up to it first.
  const auto at = [&](const QPoint& p) { return viewport->mapTo(tree->window(), p); };
  // visualItemRect is empty for a hidden item, so both nodes must be visible; Window expands the
  // whole tree for this.
  const QPoint start = tree->visualItemRect(from).center();
  const QPoint end = tree->visualItemRect(to).center();
  QTest::mousePress(window, Qt::LeftButton, {}, at(start));
  // The first move with the button down readies the view to drag, the next
  // one past the drag distance starts it.
  QTest::mouseMove(window, at(start + QPoint(2, 0)), 20);
  bool released = false;
  // The move at the end of this function starts the drag, whose loop does not return until the
  // button is released. This timer fires inside that loop and sends the rest of the gesture.
  QTimer::singleShot(50, [&] {
    // Four equal steps from the start to the end, each shifted 20 pixels right as the starting
    // move is. For a start of (50,10) and an end of (50,90), step is (0,20) and the moves go to
    // (70,30), (70,50), (70,70) and (70,90), then to the end itself.
    const QPoint step = (end - start) / 4;
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(window, at(start + QPoint(20, 0) + step * i), 20);
    QTest::mouseMove(window, at(end), 20);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(end), 20);
    released = true;
  });
  // 20 pixels from the press point, meant to exceed the drag distance so the view begins the drag
  // here.
  QTest::mouseMove(window, at(start + QPoint(20, 0)), 20);
  // Processes events for up to ten seconds until the timer has run; if it never ran, the test
  // fails here.
  QTRY_VERIFY_WITH_TIMEOUT(released, 10000);
}

// dir is declared before w, so members are destroyed in reverse order and the window closes its
// files before the temporary directory is removed.
struct Window {
  QTemporaryDir dir;
  std::unique_ptr<Started> w;
  Window() {
    // The table must be on disk before the window starts, since the window reads it at start.
    WriteEntries(dir.path(), kEntries);
    w = std::make_unique<Started>(dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(w->w.get()));
    (*w)->tv()->expandAll();
  }
  // Both operators reach the main form inside Started, so w-> and *w read like the form itself.
  Tmainform& operator*() { return **w; }
  Tmainform* operator->() { return w->w.get(); }
  QTreeWidgetItem* NodeOf(const QString& text) {
    // "<top>" names the tree's single top-level node, the root the questions call My-Data; any
    // other text is looked up among the nodes.
    if (text == QLatin1String("<top>")) return (*this)->tv()->topLevelItem(0);
    return Node((*this)->tv(), text);
  }
  // The text of the label named errmsg, where a refused drop shows its reason.
  QString Message() { return (*this)->findChild<QLabel*>(QStringLiteral("errmsg"))->text(); }
};

}  // namespace

class DragDropTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void drops_data();
  void drops();
  void orphanDroppedOnAFolderBecomesAnEntry();
  void cursorWhileDragging_data();
  void cursorWhileDragging();
  void expandsAndScrollsWhileDragging();
};

void DragDropTest::drops_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("destination");
  QTest::addColumn<bool>("confirm_setting");
  // The answer is held as an int because the column type must be known to the test data system;
  // drops casts it back.
  QTest::addColumn<int>("answer");  // Dialogs::Answer
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("status0");
  QTest::addColumn<long>("nodeid");
  QTest::addColumn<long>("parentid");   // afterwards, on disk
  QTest::addColumn<QString>("parent");  // afterwards, in the tree
  const int yes = static_cast<int>(Dialogs::Answer::Yes);
  const int no = static_cast<int>(Dialogs::Answer::No);
  const QString same = QStringLiteral("Destination node is the same as the source node.");
  // Dropping on itself or on the folder it already sits in gives the same refusal and leaves the
  // entry in place.
  QTest::newRow("on itself") << "Note"
                             << "Note" << true << yes << "" << same << "" << 4L << 1L << "Docs";
  QTest::newRow("on its parent") << "Note"
                                 << "Docs" << true << yes << "" << same << "" << 4L << 1L << "Docs";
  // Docs2 is two levels above Innermost, so the drop would put a folder inside itself; nothing
  // moves.
  QTest::newRow("into its own subtree") << "Docs2"
                                        << "Innermost" << true << yes << ""
                                        << "Folder Innermost is a child of Folder Docs2"
                                        << "" << 10L << 0L << "<top>";
  QTest::newRow("on a tip") << "Sub"
                            << "Memo" << true << yes << ""
                            << "Destination is NOT a folder"
                            << "" << 2L << 1L << "Docs";
  QTest::newRow("on an orphan") << "Note" << LostNode() << true << yes << ""
                                << "Orphan Nodes cannot accept entries."
                                << "" << 4L << 1L << "Docs";
  // Other already holds folder "note", and the tip "Note" is refused for it; the wording differs
  // with the confirmation setting.
  QTest::newRow("a folder of the name there, asked") << "Note"
                                                     << "Other" << true << yes << ""
                                                     << "Duplicate Found Note to Other ...cannot continue!"
                                                     << "" << 4L << 1L << "Docs";
  QTest::newRow("a folder of the name there, not asked")
      << "Note"
      << "Other" << false << yes << ""
      << "Duplicate Node found under parent Other...  error...cannot complete node move"
      << "" << 4L << 1L << "Docs";
  // The question keeps a carriage return before "to", and each row appends the target's name.
  const QString tip_question =
      QStringLiteral("Please confirm... Move tip \"Note\" under parent \"Docs\r to ");
  // The question is asked and answered yes, yet the move stops with a status message and the tip
  // keeps parent 1.
  QTest::newRow("a tip to the top level") << "Note"
                                          << "<top>" << true << yes << tip_question + "My-Data"
                                          << ""
                                          << "Cannot find TargetNode ID" << 4L << 1L << "Docs";
  QTest::newRow("a tip to a folder") << "Note"
                                     << "Target" << true << yes << tip_question + "Target"
                                     << ""
                                     << "" << 4L << 8L << "Target";
  // Answering no leaves both the tree and the disk as they were.
  QTest::newRow("a tip to a folder, answered no") << "Note"
                                                  << "Target" << true << no << tip_question + "Target"
                                                  << ""
                                                  << "" << 4L << 1L << "Docs";
  QTest::newRow("a folder to the top level")
      << "Sub"
      << "<top>" << true << yes << "Please confirm... Move Folder \"Sub\" to Folder My-Data"
      << ""
      << "" << 2L << 0L << "<top>";
  // With confirmations off no question is asked, and Docs moves with Sub and Deep below it.
  QTest::newRow("a folder with its subtree, not asked") << "Docs"
                                                        << "Target" << false << yes << ""
                                                        << ""
                                                        << "" << 1L << 8L << "Target";
}

void DragDropTest::drops() {
  QFETCH(QString, source);
  QFETCH(QString, destination);
  QFETCH(bool, confirm_setting);
  QFETCH(int, answer);
  QFETCH(QString, question);
  QFETCH(QString, message);
  QFETCH(QString, status0);
  QFETCH(long, nodeid);
  QFETCH(long, parentid);
  QFETCH(QString, parent);
  Window w;
  // Set before the drop, since the drop reads it when deciding whether to ask.
  w->State().ConfirmationsOn = confirm_setting;
  // One scripted answer, used by the first question; messages records each question asked.
  w.w->dialogs.answers = {static_cast<Dialogs::Answer>(answer)};
  QTreeWidgetItem* node = w.NodeOf(source);
  // The source is selected before the drag, as a user's press would do.
  Click(*w, node);
  DragWithMouse(w->tv(), node, w.NodeOf(destination));

  QCOMPARE(w.w->dialogs.messages, question.isEmpty() ? QStringList{} : QStringList{question});
  QCOMPARE(w.Message(), message);
  QCOMPARE(w->StatusText(0), status0);
  // For rows that move nothing, parent names the node's old parent, so the same check covers both
  // outcomes.
  QCOMPARE(node->parent(), w.NodeOf(parent));
  // Moved nodes take their subtree with them.
  QCOMPARE(Node(w->tv(), QStringLiteral("Deep"))->parent(), Node(w->tv(), QStringLiteral("Sub")));
  const QString dir = w.dir.path();
  // Destroying the window closes the table before it is read back from disk.
  w.w.reset();
  const std::map<long, EntryRecord> after = ReadBackById(dir);
  // No drop adds or removes an entry; only a parent id may change.
  QCOMPARE(after.size(), kEntries.size());
  // Only the moved entry's parent changed.
  for (const Entry& e : kEntries) {
    QCOMPARE(after.at(e.nodeid).parentid, e.nodeid == nodeid ? parentid : e.parentid);
    // Names are stored blank-padded, so they are trimmed before comparing.
    QCOMPARE(RTrim(after.at(e.nodeid).keywords), e.name);
  }
  QVERIFY(IndexSound(dir));
}

void DragDropTest::orphanDroppedOnAFolderBecomesAnEntry() {
  Window w;
  w.w->dialogs.answers = {Dialogs::Answer::Yes};
  QTreeWidgetItem* lost = w.NodeOf(LostNode());
  QVERIFY(lost);
  Click(*w, lost);
  DragWithMouse(w->tv(), lost, w.NodeOf(QStringLiteral("Target")));
  // The question shows the orphan's full tree text and My-Data as its parent, since its own parent
  // 99 does not exist.
  QCOMPARE(w.w->dialogs.messages, QStringList{QStringLiteral("Please confirm... Move tip \"") + LostNode() +
                                              QStringLiteral("\" under parent \"My-Data\r to Target")});
  // Once placed under Target the node loses the orphan suffix and shows only its name, yet keeps
  // its id 9.
  QCOMPARE(lost->text(0), QStringLiteral("Lost"));
  QCOMPARE(TNodeData::Get(lost), QStringLiteral("9"));
  QCOMPARE(lost->parent(), w.NodeOf(QStringLiteral("Target")));
  // Its text starts with <html>, so it shows as an HTML tip, and Target takes the HTML folder
  // image.
  QCOMPARE(ItemImage(lost), static_cast<int>(kImageHtmlTip));
  QCOMPARE(ItemImage(lost->parent()), static_cast<int>(kImageHtmlFolder));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Web));
  const QString dir = w.dir.path();
  w.w.reset();
  QCOMPARE(ReadBackById(dir).at(9).parentid, 8L);
  QVERIFY(IndexSound(dir));
}

void DragDropTest::cursorWhileDragging_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("destination");
  QTest::addColumn<int>("cursor");
  // Cursor values are held as ints for the data column and compared the same way.
  const int may = static_cast<int>(DragDrop::Cursor::MayDrop);
  const int no = static_cast<int>(DragDrop::Cursor::NoDrop);
  const int keep = static_cast<int>(DragDrop::Cursor::Keep);
  QTest::newRow("tip over a folder elsewhere") << "Note"
                                               << "Target" << may;
  QTest::newRow("tip over a sibling folder") << "Note"
                                             << "Sub" << may;
  QTest::newRow("tip over a tip") << "Note"
                                  << "Memo" << no;
  QTest::newRow("tip over its folder") << "Note"
                                       << "Docs" << no;
  QTest::newRow("tip over the top") << "Note"
                                    << "<top>" << no;
  QTest::newRow("folder over its own sub-folder") << "Docs2"
                                                  << "Innermost" << no;
  QTest::newRow("folder over a folder elsewhere") << "Sub"
                                                  << "Target" << may;
  QTest::newRow("folder over a tip") << "Sub"
                                     << "Memo" << no;
  QTest::newRow("top-level folder over the top") << "Docs"
                                                 << "<top>" << no;
  // A folder below top level over the top gives Keep, while a top-level folder there gives NoDrop
  // since it is already there.
  QTest::newRow("deeper folder over the top") << "Sub"
                                              << "<top>" << keep;
  QTest::newRow("the top dragged") << "<top>"
                                   << "Target" << no;
}

void DragDropTest::cursorWhileDragging() {
  QFETCH(QString, source);
  QFETCH(QString, destination);
  QFETCH(int, cursor);
  Window w;
  // Selecting the source stands in for starting the drag; tvDragOver is then called directly, with
  // no mouse events.
  Click(*w, w.NodeOf(source));
  const QPoint over = w->tv()->visualItemRect(w.NodeOf(destination)).center();
  QCOMPARE(static_cast<int>(w->Edit().Dragging().tvDragOver(over)), cursor);
}

void DragDropTest::expandsAndScrollsWhileDragging() {
  Window w;
  // Only the root is expanded, so Docs2 is visible but closed, and Inner below it is closed too.
  w->tv()->collapseAll();
  w->tv()->topLevelItem(0)->setExpanded(true);
  QTreeWidgetItem* docs2 = w.NodeOf(QStringLiteral("Docs2"));
  QTreeWidgetItem* inner = w.NodeOf(QStringLiteral("Inner"));
  Click(*w, w.NodeOf(QStringLiteral("Target")));
  const QPoint over = w->tv()->visualItemRect(docs2).center();
  // With kDrgExpand set to "N" hovering over a folder leaves it closed.
  w->SettingsTable().WriteText(setting_field::kDrgExpand, "N");
  w->Edit().Dragging().tvDragOver(over);
  QVERIFY(!docs2->isExpanded());
  w->SettingsTable().WriteText(setting_field::kDrgExpand, "Y");
  w->Edit().Dragging().tvDragOver(over);
  // With "Y" hovering opens Docs2 and Inner below it as well.
  QVERIFY(docs2->isExpanded() && inner->isExpanded());

  // Near the bottom edge the tree scrolls down a line, near the top up.
  w->tv()->expandAll();
  // 80 pixels is too short for the expanded tree, so a scroll bar appears; QTRY_VERIFY waits for
  // the layout to give it a range.
  w->tv()->setFixedHeight(80);
  QTRY_VERIFY(w->tv()->verticalScrollBar()->maximum() > 0);
  QScrollBar* bar = w->tv()->verticalScrollBar();
  // Starting at 1 leaves room to scroll one line in either direction.
  bar->setValue(1);
  const int height = w->tv()->viewport()->height();
  // 5 pixels from the bottom scrolls one line down, the middle leaves it, and 3 pixels from the
  // top scrolls one line up.
  w->Edit().Dragging().tvDragOver(QPoint(20, height - 5));
  QCOMPARE(bar->value(), 2);
  w->Edit().Dragging().tvDragOver(QPoint(20, height / 2));
  QCOMPARE(bar->value(), 2);
  w->Edit().Dragging().tvDragOver(QPoint(20, 3));
  QCOMPARE(bar->value(), 1);
}

int main(int argc, char** argv) {
  // The application object must exist before any widget; qExec then runs each private slot in
  // order, each _data slot before its test.
  TvApplication app(argc, argv);
  DragDropTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_dragdrop.moc"
