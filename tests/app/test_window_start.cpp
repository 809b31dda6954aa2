// The main window started as the program starts it: shown on a display with
// a window manager, activated by it, with nobody focusing a control or
// running the start-up sequence by hand.
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app_fixture.h"
#include "platform/application.h"
#include "ui/mainform.h"

using namespace tv;
using namespace tvtest;

class WindowStartTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void startsAsTheProgramDoes();
};

void WindowStartTest::startsAsTheProgramDoes() {
  // Shown and activated as the program's own start does: nobody focuses the
  // tree or runs the start-up by hand.
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  Tmainform w(dir.path(), dialogs, PlainView);
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTRY_VERIFY(w.StartUp().Started());
  QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.tv()));
  QCOMPARE(w.tv()->currentItem(), w.tv()->topLevelItem(0));
  // The top node's captions: only a new folder can be made here.
  const auto button = [&](const char* name) { return w.findChild<QToolButton*>(QLatin1String(name)); };
  QVERIFY(button("newfoldertoolbutton")->isEnabled());
  QCOMPARE(button("newfoldertoolbutton")->toolTip(), QStringLiteral("New Folder under My-Data"));
  for (const char* name : {"newtiptoolbutton", "modifytoolbutton", "deletetoolbutton", "printtoolbutton"})
    QVERIFY2(!button(name)->isEnabled(), name);
  QCOMPARE(button("findtoolbutton")->toolTip(), QStringLiteral("Search"));
  QVERIFY(!w.findChild<QAction*>(QStringLiteral("popup_newtip"))->isEnabled());
  QVERIFY(dialogs.messages.isEmpty());
  w.close();
}

int main(int argc, char** argv) {
  TvApplication app(argc, argv);
  WindowStartTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_window_start.moc"
