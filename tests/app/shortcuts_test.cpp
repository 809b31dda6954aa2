// The window's keys on a shown window, pressed where the focus is, as a
// user presses them: every shortcut of the key table, the conditions under
// which keys act, and Enter, Up and Down in the data tree.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app_fixture.h"
#include "search/quickfind.h"
#include "search/searchform.h"
#include "store/page.h"
#include "tree/datatree.h"
#include "ui/formkeys.h"

using namespace tv;
using namespace tvtest;

namespace {

QWidget* Focused() {
  return QApplication::focusWidget();
}

// A key pressed and let go where the focus is (in the window itself when no
// control has it).
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = Focused() ? Focused() : QApplication::activeWindow();
  QVERIFY(target);
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// What a key press did, as a list of words: the signals the window's
// commands send, a search form that opened (by name), a refresh, the entry
// shown again, the window closing, a notice in status panel 1.
QString Outcome(Tmainform& w, const std::function<void()>& press) {
  QSignalSpy refreshed(&w.Tree(), &DataTree::Refreshed);
  QString form;
  bool about = false;
  QTimer::singleShot(0, [&] {
    if (auto* f = qobject_cast<Tsearchform*>(QApplication::activeModalWidget())) {
      form = f->objectName();
      f->findChild<QPushButton*>(QStringLiteral("searchclosebutton"))->click();
    } else if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      about = box->objectName() == QStringLiteral("aboutbox");
      box->reject();
    }
  });
  // A page the selected node (the tree top) is not shown on: showing the
  // entry again brings its page back.
  w.pc()->setCurrentIndex(PageIndex(Page::Text));
  press();
  QCoreApplication::processEvents();
  QStringList what;
  if (about) what << QStringLiteral("about");
  if (w.pc()->currentIndex() == PageIndex(Page::Help)) what << QStringLiteral("help");
  if (w.pc()->currentIndex() == PageIndex(Page::Options)) what << QStringLiteral("options");
  if (!refreshed.isEmpty()) what << QStringLiteral("refreshed");
  if (!form.isEmpty()) what << QStringLiteral("form:") + form;
  if (w.IsClosed()) what << QStringLiteral("closed");
  if (w.pc()->currentIndex() == PageIndex(Page::TreeTop)) what << QStringLiteral("shown");
  if (!w.StatusText(1).isEmpty()) what << QStringLiteral("notice");
  return what.join(QLatin1Char(' '));
}

}  // namespace

class ShortcutsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void keyTable_data();
  void keyTable();
  void keysWaitForTheToolbarAndTheQuickFind();
  void treeKeysShowTheEntry();

 private:
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<QTemporaryDir> dir_;
};

void ShortcutsTest::init() {
  tmp_ = std::make_unique<QTemporaryDir>();
  qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
  dir_ = std::make_unique<QTemporaryDir>();
  WriteEntries(dir_->path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Cats", "a cat"), Tip(3, 1, "Dogs", "a dog")});
}

void ShortcutsTest::keyTable_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("outcome");
  const int ctrl = Qt::ControlModifier;
  const int shift = Qt::ShiftModifier;
  const int alt = Qt::AltModifier;
  const int keypad = Qt::KeypadModifier;
  QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "about";
  QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << (ctrl | shift) << "about";
  QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << "help";
  QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << "options";
  QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << "options";
  QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << "closed";
  QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "closed";
  QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << "refreshed shown";
  QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "form:searchform";
  QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << "form:searchform";
  // The popup's "Search in" is off for the tree top: the window's Ctrl+S.
  QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << (ctrl | alt) << "form:searchform";
  QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << "shown";
  QTest::newRow("Ctrl+keypad 2") << int(Qt::Key_2) << (ctrl | keypad) << "shown";
  QTest::newRow("/ on the tree top") << int(Qt::Key_Slash) << 0 << "notice";
  // Keys of no command reach the tree as they are.
  QTest::newRow("Ctrl+2") << int(Qt::Key_2) << ctrl << "";
  QTest::newRow("keypad 2") << int(Qt::Key_2) << keypad << "";
  QTest::newRow("B") << int(Qt::Key_B) << 0 << "";
  QTest::newRow("Alt+Q") << int(Qt::Key_Q) << alt << "";
}

void ShortcutsTest::keyTable() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, outcome);
  Started w(dir_->path());
  // Start-up gives the tree the focus, with the tree top selected.
  QTRY_COMPARE(Focused(), static_cast<QWidget*>(w->tv()));
  QCOMPARE(w->tv()->currentItem(), w->tv()->topLevelItem(0));
  QCOMPARE(Outcome(*w, [&] { Press(key, Qt::KeyboardModifiers(modifiers)); }), outcome);
}

void ShortcutsTest::keysWaitForTheToolbarAndTheQuickFind() {
  Started w(dir_->path());
  QTRY_COMPARE(Focused(), static_cast<QWidget*>(w->tv()));

  // While every control is off (a long deletion), keys are left alone.
  w->TurnOffEverything();
  QCOMPARE(Outcome(*w, [] { Press(Qt::Key_Q, Qt::ControlModifier); }), QString());
  w->TurnOnEverything();
  w->tv()->setFocus();  // switching the tree off took its focus

  // Down to the folder, Right opens it, Down to its first tip, "/" opens
  // the quick find.
  Press(Qt::Key_Down);
  Press(Qt::Key_Right);
  Press(Qt::Key_Down);
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Cats"));
  Press(Qt::Key_Slash);
  auto* box = w->findChild<QLineEdit*>(QStringLiteral("quickfind_box"));
  QVERIFY(box->isVisible());
  QCOMPARE(Focused(), static_cast<QWidget*>(box));
  // Ctrl+Q while it counts down is the box's: the window stays.
  Press(Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(!w->IsClosed());
  QVERIFY(box->isVisible());

  // After the countdown the same key exits.
  w->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(5);
  QTRY_VERIFY(!box->isVisible());
  QVERIFY(Focused());
  Press(Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(w->IsClosed());
}

void ShortcutsTest::treeKeysShowTheEntry() {
  Started w(dir_->path());
  QTRY_COMPARE(Focused(), static_cast<QWidget*>(w->tv()));
  // Down to the folder: its attributes page.
  Press(Qt::Key_Down);
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("Docs"));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::FolderAttributes));
  // Other keys leave the page as it is: Right opens the folder.
  Press(Qt::Key_Right);
  QVERIFY(w->tv()->currentItem()->isExpanded());
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::FolderAttributes));
  // Down to a tip, then the next, then Up again: each tip's text.
  Press(Qt::Key_Down);
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Text));
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("a cat"));
  Press(Qt::Key_Down);
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("a dog"));
  Press(Qt::Key_Up);
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("a cat"));
  // Enter shows the selected entry again.
  w->tzMemo1()->clear();
  Press(Qt::Key_Return);
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("a cat"));
}

QTEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
