// The web view module: a QWebEngineView that is offline and silent. The
// program loads this module with the first HTML page it shows, so that the
// web engine's libraries are not loaded (nor its OpenGL set up) at every
// start.
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "platform/webviewmodule.h"

namespace {

bool IsLocal(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

// Refuses every request that is not for a local file or inline data.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  OfflineInterceptor(QObject* parent, tv::RequestObserver observer)
      : QWebEngineUrlRequestInterceptor(parent), observer_(std::move(observer)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const bool refuse = !IsLocal(info.requestUrl());
    if (refuse) info.block(true);
    if (observer_) observer_(info.requestUrl(), refuse);
  }

 private:
  tv::RequestObserver observer_;
};

// A page that shows no JavaScript dialogs and reports nothing.
class SilentPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {
  }
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* tipvault_new_web_view(QWidget* parent,
                                                        const tv::RequestObserver& observer) {
  auto* view = new QWebEngineView(parent);
  // The default profile keeps nothing on disk. Every page gets its own
  // interceptor, which lives as long as the page and tells the observer. (A
  // profile interceptor would run first and keep the refused requests from
  // the page's one.)
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  auto* page = new SilentPage(profile, view);
  page->setUrlRequestInterceptor(new OfflineInterceptor(page, observer));
  QWebEngineSettings* s = page->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  // Remote addresses in a page are left to the interceptor, the one place
  // that refuses them (and that tests watch).
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  view->setPage(page);
  view->setContextMenuPolicy(Qt::NoContextMenu);
  return view;
}
