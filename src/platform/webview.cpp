#include "platform/webview.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace tv {
namespace {

// Refuses every request that is not for a local file or inline data.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("file") && scheme != QLatin1String("data")) info.block(true);
  }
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

WebViewFactory OfflineWebViewFactory() {
  return [](QWidget* parent) -> QWidget* {
    auto* view = new QWebEngineView(parent);
    // The default profile keeps nothing on disk; one interceptor serves every view.
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    static auto* interceptor = new OfflineInterceptor(profile);
    profile->setUrlRequestInterceptor(interceptor);
    auto* page = new SilentPage(profile, view);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
  };
}

}  // namespace tv
