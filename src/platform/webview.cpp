#include "platform/webview.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace tv {
namespace {

bool IsLocal(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

// Refuses every request that is not for a local file or inline data.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  explicit OfflineInterceptor(QObject* parent, RequestObserver observer = {})
      : QWebEngineUrlRequestInterceptor(parent), observer_(std::move(observer)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const bool refuse = !IsLocal(info.requestUrl());
    if (refuse) info.block(true);
    if (observer_) observer_(info.requestUrl(), refuse);
  }

 private:
  RequestObserver observer_;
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

WebViewFactory OfflineWebViewFactory(RequestObserver observer) {
  return [observer](QWidget* parent) -> QWidget* {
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
  };
}

namespace {

class DeferredWebView : public QWidget {
 public:
  DeferredWebView(WebViewFactory factory, QWidget* parent) : QWidget(parent), factory_(std::move(factory)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  QWidget* View() {
    if (!view_ && factory_) {
      view_ = factory_(this);
      layout()->addWidget(view_);
      view_->show();
    }
    return view_;
  }
  QWidget* Made() const { return view_; }

 private:
  WebViewFactory factory_;
  QWidget* view_ = nullptr;
};

DeferredWebView* AsDeferred(const QWidget* view) {
  return view && view->property("deferredWebView").toBool()
             ? static_cast<DeferredWebView*>(const_cast<QWidget*>(view))
             : nullptr;
}

}  // namespace

QWidget* NewDeferredWebView(WebViewFactory factory, QWidget* parent) {
  auto* place = new DeferredWebView(std::move(factory), parent);
  place->setProperty("deferredWebView", true);
  return place;
}

QWidget* ShownWebView(QWidget* view) {
  if (DeferredWebView* place = AsDeferred(view)) return place->Made() ? place->Made() : view;
  return view;
}

void NavigateWebView(QWidget* view, const QUrl& url) {
  if (DeferredWebView* place = AsDeferred(view)) view = place->View();
  if (!view) return;
  // QWebEngineView's "url" property navigates; on a plain widget it is kept.
  view->setProperty("url", url);
}

QUrl WebViewUrl(const QWidget* view) {
  if (const DeferredWebView* place = AsDeferred(view)) view = place->Made();
  return view ? view->property("url").toUrl() : QUrl();
}

}  // namespace tv
