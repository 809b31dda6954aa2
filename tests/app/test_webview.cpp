// The web view under a real display (Xvfb), loaded as the program loads it
// (its module, with the first page): a page that asks for remote resources
// makes no network request, an HTML tip shown by the running window is
// painted into the view's area, and without the module the page is still
// shown.
#include <QDir>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "app_fixture.h"
#include "platform/application.h"
#include "platform/webview.h"
#include "store/page.h"
#include "tree/entrydisplay.h"

using namespace tv;
using namespace tvtest;

namespace {

// Every request the views made, and whether it was refused.
struct Requests {
  QMutex mutex;
  QList<QPair<QUrl, bool>> seen;
  RequestObserver Observer() {
    return [this](const QUrl& url, bool refused) {
      QMutexLocker lock(&mutex);
      seen.append({url, refused});
    };
  }
  // Whether a request whose URL contains `part` was seen, refused or not.
  bool Saw(const QString& part, bool refused) {
    QMutexLocker lock(&mutex);
    for (const auto& [url, was_refused] : seen)
      if (url.toString().contains(part) && was_refused == refused) return true;
    return false;
  }
};

// Pixels that differ from the image's most common colour.
int ForegroundPixels(const QImage& image) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  int most = 0;
  for (int n : std::as_const(counts)) most = std::max(most, n);
  return image.width() * image.height() - most;
}

QString RemotePage(quint16 port) {
  const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
  return QStringLiteral(
             "<html><head><link rel=stylesheet href='%1style.css'>"
             "<script src='%1script.js'></script></head><body>"
             "<h1 style='color:#c00000'>Remote Test</h1><img src='%1picture.png' width=50 height=50>"
             "<iframe src='%1frame.html'></iframe></body></html>")
      .arg(base);
}

// The web engine's view, made by the module (this test does not link the
// web engine, as the program does not).
bool IsWebEngineView(const QWidget* view) {
  return view && view->inherits("QWebEngineView");
}

}  // namespace

class WebViewTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void remoteRequestsAreRefused();
  void htmlTipIsPainted();
  void withoutTheModuleThePageIsShown();

 private:
  QTcpServer server_;  // stands for the network: nothing may connect to it
  QTemporaryDir tmp_;
};

void WebViewTest::initTestCase() {
  qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  QVERIFY(server_.listen(QHostAddress::LocalHost));
}

void WebViewTest::remoteRequestsAreRefused() {
  Requests requests;
  QWidget host;
  host.resize(600, 400);
  QWidget* view = OfflineWebViewFactory(requests.Observer())(&host);
  QVERIFY(IsWebEngineView(view));
  view->resize(600, 400);
  host.show();
  QFile page(tmp_.filePath(QStringLiteral("remote.html")));
  QVERIFY(page.open(QIODevice::WriteOnly));
  page.write(RemotePage(server_.serverPort()).toUtf8());
  page.close();

  QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
  NavigateWebView(view, QUrl::fromLocalFile(page.fileName()));
  QVERIFY(loaded.wait(30000));
  QTRY_VERIFY_WITH_TIMEOUT(requests.Saw(QStringLiteral("picture.png"), true), 10000);
  QVERIFY(requests.Saw(QStringLiteral("frame.html"), true));
  QVERIFY(requests.Saw(QStringLiteral("remote.html"), false));
  QVERIFY(!requests.Saw(QStringLiteral("http:"), false));
  QVERIFY(!requests.Saw(QStringLiteral("https:"), false));
  QVERIFY(!server_.hasPendingConnections());
  QVERIFY(!server_.waitForNewConnection(500));
}

void WebViewTest::htmlTipIsPainted() {
  QTemporaryDir dir;
  const std::string html =
      "<HTML><BODY style='background:#ffffff'><H1 style='color:#c00000;font-size:48px'>Offline Tip</H1>"
      "<P style='background:#2050a0;color:#ffffff;padding:20px'>Shown from the page file.</P>"
      "<IMG SRC='http://127.0.0.1:" +
      std::to_string(server_.serverPort()) + "/tracker.png'></BODY></HTML>";
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Web Tip", html)});
  Requests requests;
  Started w(dir.path(), OfflineWebViewFactory(requests.Observer()));
  w->resize(1000, 700);
  // The web engine starts with the first page shown, not with the program.
  QVERIFY(!IsWebEngineView(w->wb()));
  w->tv()->expandAll();
  Click(*w, Node(w->tv(), QStringLiteral("Web Tip")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Web));
  QWidget* view = w->wb();
  QVERIFY(IsWebEngineView(view));
  QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
  QVERIFY(loaded.wait(30000));
  QCOMPARE(view->property("url").toUrl(), QUrl::fromLocalFile(w->EntryView().PageFile()));
  QTRY_VERIFY_WITH_TIMEOUT(ForegroundPixels(view->grab().toImage()) > 1000, 15000);
  QTRY_VERIFY_WITH_TIMEOUT(requests.Saw(QStringLiteral("tracker.png"), true), 10000);
  QVERIFY(!server_.hasPendingConnections());

  // The whole window, kept beside the test for a look.
  const QImage shot = w->grab().toImage();
  QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("html_tip_screenshot.png"))));
  const QRect area(view->mapTo(w.w.get(), QPoint(0, 0)), view->size());
  QVERIFY2(ForegroundPixels(shot.copy(area)) > 1000, "the web view's area of the window is blank");
  w->close();
}

void WebViewTest::withoutTheModuleThePageIsShown() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"),
                            Tip(2, 1, "Web Tip", "<HTML><BODY><H1>Offline Tip</H1></BODY></HTML>")});
  Started w(dir.path(), OfflineWebViewFactory({}, {dir.filePath(QStringLiteral("no-such-module.so"))}));
  w->tv()->expandAll();
  Click(*w, Node(w->tv(), QStringLiteral("Web Tip")));
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Web));
  auto* view = qobject_cast<QTextBrowser*>(w->wb());
  QVERIFY(view);
  QVERIFY(view->isReadOnly());
  // A page shown from the data tree is written folded to lower case.
  QCOMPARE(view->toPlainText().trimmed().toLower(), QStringLiteral("offline tip"));
  w->close();
}

int main(int argc, char** argv) {
  TvApplication app(argc, argv);
  WebViewTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_webview.moc"
