// The end of the desktop session: a quit that reaches the application
// without the window's close button (the session manager ending the event
// loop) still closes the window the normal way: the tree cache file is
// written and the window size stored before the tables are closed.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app_fixture.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/sessionend.h"
#include "tree/treecache.h"

using namespace tv;
using namespace tvtest;

class SessionEndTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void quitClosesTheWindowAsItsCloseButton() {
    QTemporaryDir dir;
    WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Alpha tip", "alpha")});
    Started w(dir.path());
    const QString cache = CacheFileFor(ProgramFilePath(), dir.path());
    QFile::remove(cache);
    w->resize(777, 555);
    CloseOnSessionEnd(w.w.get());
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    QVERIFY(w->IsClosed());
    QVERIFY(!w->Entries().Dbf().Active());
    QVERIFY(QFile::exists(cache));
    QCOMPARE(QByteArray::fromStdString(StoredField(dir.filePath(QStringLiteral("sysvar.dbf")), "frm_width"))
                 .trimmed(),
             QByteArray("777"));
    QCOMPARE(QByteArray::fromStdString(StoredField(dir.filePath(QStringLiteral("sysvar.dbf")), "frm_height"))
                 .trimmed(),
             QByteArray("555"));
  }
};

int main(int argc, char** argv) {
  TvApplication app(argc, argv);
  SessionEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "session_end_test.moc"
