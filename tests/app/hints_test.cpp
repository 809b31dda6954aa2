// Hints and tree drawing: the hint timing and look, the view buttons' hints
// as the mouse moves over them, and the font each node of the data tree and
// of the search results tree is drawn in.
#include "ui/hints.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "app_fixture.h"
#include "store/entry.h"
#include "store/programstate.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "ui/treedrawing.h"

using namespace tv;
using namespace tvtest;

namespace {

// A font and colour as one comparable text: "Arial 9 b navy".
QString Look(const QStyleOptionViewItem& option) {
  // Builds "family size [style] colour". The style letters are b, i and u in that order, and they
  // are left out entirely when none apply.
  const QFont& f = option.font;
  QString text = f.family() + QLatin1Char(' ') + QString::number(f.pointSize());
  QString style;
  if (f.bold()) style += QLatin1Char('b');
  if (f.italic()) style += QLatin1Char('i');
  if (f.underline()) style += QLatin1Char('u');
  if (!style.isEmpty()) text += QLatin1Char(' ') + style;
  // Only the Text colour is compared. Any colour other than black, navy or red reads "own", so a
  // palette that a drawing left untouched is recognisable.
  const QColor c = option.palette.color(QPalette::Text);
  const QString colour = c == QColor(Qt::black)    ? QStringLiteral("black")
                         : c == QColor(0, 0, 0x80) ? QStringLiteral("navy")
                         : c == QColor(Qt::red)    ? QStringLiteral("red")
                                                   : QStringLiteral("own");
  return text + QLatin1Char(' ') + colour;
}

// Fills an option the way the tree would. The text colour is set to the unusual (1, 2, 3), so that
// ChooseLook keeping the colour shows as "own" in the result.
template <typename Drawing>
QString LookOf(const Drawing& drawing, QTreeWidget* tree, QTreeWidgetItem* node, bool selected) {
  QStyleOptionViewItem option;
  option.font = tree->font();
  option.palette = tree->palette();
  option.palette.setColor(QPalette::Text, QColor(1, 2, 3));
  if (selected) option.state |= QStyle::State_Selected;
  drawing.ChooseLook(&option, tree->indexFromItem(node));
  return Look(option);
}

// Adds a child with its node data and the same image for both states. The folder image is the
// default when none is given.
QTreeWidgetItem* Add(QTreeWidgetItem* parent, const char* text, const char* data, int image = kImageFolder) {
  auto* node = new QTreeWidgetItem(parent, {QLatin1String(text)});
  TNodeData::Set(node, QLatin1String(data));
  SetItemImages(node, image, image, nullptr);
  return node;
}

}  // namespace

class HintsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void hintTimingAndLook();
  void viewButtonHints_data();
  void viewButtonHints();
  void dataTreeFonts_data();
  void dataTreeFonts();
  void resultsTreeFont();
  void fontsOnTheShownWindow();
};

// Starting a window applies the hint settings: a 100 ms wake-up delay and a bold italic 8 point
// Courier New font.
void HintsTest::hintTimingAndLook() {
  QTemporaryDir dir;
  Started w(dir.path());
  QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
  const QFont font = QToolTip::font();
  QCOMPARE(font.family(), QStringLiteral("Courier New"));
  QCOMPARE(font.pointSize(), 8);
  QVERIFY(font.bold() && font.italic());
  QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::white));
  // The hint's text only has to differ from its white background.
  QVERIFY(QToolTip::palette().color(QPalette::ToolTipText) != QColor(Qt::white));
  // Applied again (another window), the style is not wrapped again.
  QStyle* style = QApplication::style();
  Hints::ApplyHintSettings();
  QCOMPARE(QApplication::style(), style);

  // A control's hint shows on the help event with the hint's text.
  QToolButton* exit = Button(*w, "exit_toolbutton");
  // The help event gives the point (2, 2) both inside the button and in global coordinates.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), exit->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(exit, &help);
  // QTRY_VERIFY waits, since the hint may show only once events are processed.
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QStringLiteral("Exit Program....\n\nCtrl + Q - Ctrl + X"));
  QToolTip::hideText();
}

void HintsTest::viewButtonHints_data() {
  QTest::addColumn<QString>("button");
  // A positive size is set on the text pane's font directly, 0 presses the button first, and -1
  // leaves the window as it started.
  QTest::addColumn<int>("size");  // of the text pane; 0: the button is pressed first
  QTest::addColumn<QString>("hint");
  const QString range = QStringLiteral("Available Range 8pt -> 16pt");
  // The range 8 to 16 matches the ends of ViewToggles::kTextSizes. At a bound, the hint only
  // states the size: 8 for smaller and 16 for bigger. Otherwise it offers the step and adds the
  // current size.
  QTest::newRow("smaller at 8") << "smallfontbutton" << 8 << "Font currently set to 8 ...\n" + range;
  QTest::newRow("smaller at 12") << "smallfontbutton" << 12
                                 << "Click to Decrease FONT size...\n" + range + "\nCurrently set to 12";
  QTest::newRow("bigger at 16") << "bigfontbutton" << 16 << "Font currently set to 16 ...\n" + range;
  QTest::newRow("bigger at 8") << "bigfontbutton" << 8
                               << "Click to Increase FONT size...\n" + range + "\nCurrently set to 8";
  QTest::newRow("tree collapsed") << "expand_collapse_tree_toolbutton" << -1 << "Expand Data Tree";
  QTest::newRow("tree expanded") << "expand_collapse_tree_toolbutton" << 0 << "Collapse Data Tree";
  QTest::newRow("clock off") << "displayclocktoolbutton" << -1 << "Turn Date/Time display ON.";
  QTest::newRow("clock on") << "displayclocktoolbutton" << 0 << "Turn Date/Time display OFF.";
}

void HintsTest::viewButtonHints() {
  QFETCH(QString, button);
  QFETCH(int, size);
  QFETCH(QString, hint);
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Cats", "a cat")});
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Cats")));  // the font buttons show for a tip
  QToolButton* b = Button(*w, button.toLatin1().constData());
  // The size is set on the font itself, not through the buttons, so the hint must follow the
  // pane's actual font.
  if (size > 0) {
    QFont font = w->tzMemo1()->font();
    font.setPointSize(size);
    w->tzMemo1()->setFont(font);
  } else if (size == 0) {
    b->click();  // the clock and the tree start off
  }
  // Two moves within the button, so any hint worked out as the mouse moves over it is in place
  // before it is read.
  QTest::mouseMove(b, QPoint(3, 3));
  QTest::mouseMove(b, QPoint(5, 5));
  // Both the button's stored tool tip and the text actually shown must equal the expected hint.
  QCOMPARE(b->toolTip(), hint);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), hint);
  QToolTip::hideText();
}

void HintsTest::dataTreeFonts_data() {
  QTest::addColumn<QString>("node");
  QTest::addColumn<bool>("selected");
  QTest::addColumn<QString>("look");
  // The tree top stays bold italic black even when selected. Level 1 folders are bold navy. Deeper
  // nodes keep their own look unless selected. Search group images and orphans override the level.
  QTest::newRow("tree top") << "Data Tree" << false << "Arial 10 bi black";
  QTest::newRow("tree top selected") << "Data Tree" << true << "Arial 10 bi black";
  QTest::newRow("level 1 selected") << "Docs" << true << "Arial 9 b navy";
  QTest::newRow("level 1") << "Docs" << false << "Arial 9 b navy";
  QTest::newRow("deeper") << "Inner" << false << "own";
  QTest::newRow("deeper selected") << "Inner" << true << "SanSerif 8 iu black";
  QTest::newRow("image 13 on level 1") << "Found" << false << "Arial 10 bi navy";
  QTest::newRow("image 13 deeper selected") << "Found deeper" << true << "Arial 10 bi navy";
  QTest::newRow("orphan on level 1 selected") << "Lost" << true << "Arial 8 i red";
  // The top name is compared exactly.
  QTest::newRow("top name in other case") << "data tree" << false << "Arial 9 b navy";
}

void HintsTest::dataTreeFonts() {
  QFETCH(QString, node);
  QFETCH(bool, selected);
  QFETCH(QString, look);
  QTreeWidget tree;
  ProgramState state;
  // The top is recognised by comparing its text exactly with TreeTopName, which is why the "data
  // tree" row gets the level 1 look.
  state.TreeTopName = QStringLiteral("Data Tree");
  // Constructing the drawing installs it as the tree's delegate, which the next line checks.
  auto* drawing = new DataTreeDrawing(&tree, state);
  QCOMPARE(tree.itemDelegate(), drawing);
  auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("Data Tree")});
  TNodeData::Set(top, QStringLiteral("0"));
  QTreeWidgetItem* docs = Add(top, "Docs", "1");
  Add(docs, "Inner", "2");
  Add(top, "Found", "3", kImageSearchGroup);
  Add(docs, "Found deeper", "4", kImageSearchGroup);
  // An orphan is marked both by its "orphan:" node data and by its image.
  Add(top, "Lost", "orphan:5", kImageOrphan);
  Add(top, "data tree", "6");
  QString expected = look;
  // "own" means ChooseLook left the option alone: the tree's font together with the marker colour.
  if (look == QLatin1String("own")) {
    QStyleOptionViewItem own;
    own.font = tree.font();
    own.palette.setColor(QPalette::Text, QColor(1, 2, 3));
    expected = Look(own);
  }
  // Node() returns the first node whose text matches exactly, so "data tree" and "Data Tree" are
  // told apart.
  QCOMPARE(LookOf(*drawing, &tree, Node(&tree, node), selected), expected);
}

void HintsTest::resultsTreeFont() {
  QTreeWidget tree;
  // The results drawing makes a selected hit bold italic Arial 10 and leaves an unselected one as
  // the tree draws it.
  auto* drawing = new ResultsTreeDrawing(&tree);
  QCOMPARE(tree.itemDelegate(), drawing);
  auto* hit = new QTreeWidgetItem(&tree, {QStringLiteral("Cats")});
  QCOMPARE(LookOf(*drawing, &tree, hit, true), QStringLiteral("Arial 10 bi black"));
  QStyleOptionViewItem own;
  own.font = tree.font();
  own.palette.setColor(QPalette::Text, QColor(1, 2, 3));
  QCOMPARE(LookOf(*drawing, &tree, hit, false), Look(own));
}

void HintsTest::fontsOnTheShownWindow() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Folder(2, 1, "Inner"), Tip(3, 2, "Cats", "a cat")});
  Started w(dir.path());
  QTreeWidget* tv = w->tv();
  // Waits until the start-up sequence has given the keyboard focus to the data tree.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tv));
  // The user moves down to the level 1 folder: selected, and still navy.
  QTest::keyClick(tv, Qt::Key_Down);
  QTreeWidgetItem* docs = tv->currentItem();
  QCOMPARE(docs->text(0), QStringLiteral("Docs"));
  QVERIFY(docs->isSelected());
  // The delegate is taken for the node's own index, so it is the one the shown tree actually draws
  // that node with.
  auto* drawing = dynamic_cast<DataTreeDrawing*>(tv->itemDelegateForIndex(tv->indexFromItem(docs)));
  QVERIFY(drawing);
  QCOMPARE(LookOf(*drawing, tv, docs, docs->isSelected()), QStringLiteral("Arial 9 b navy"));
  // The tree top, under the name the settings give it.
  QCOMPARE(LookOf(*drawing, tv, tv->topLevelItem(0), false), QStringLiteral("Arial 10 bi black"));
  // The search results tree, named "stv", must use the results drawing.
  auto* results =
      dynamic_cast<ResultsTreeDrawing*>(w->findChild<QTreeWidget*>(QStringLiteral("stv"))->itemDelegate());
  QVERIFY(results);
}

QTEST_MAIN(HintsTest)
#include "hints_test.moc"
