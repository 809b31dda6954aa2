// The embedded HTML viewer, offline and silent: only local files and data
// URLs are loaded, JavaScript is off and the page can open no dialogs.
#pragma once

#include <QStringList>
#include <functional>

class QUrl;
class QWidget;

namespace tv {

// Makes the widget that shows HTML tips; tests pass a factory of plain widgets.
using WebViewFactory = std::function<QWidget*(QWidget* parent)>;

// Told of every request a page makes, and whether it was refused.
using RequestObserver = std::function<void(const QUrl& url, bool refused)>;

// Where the web view module is looked for, in this order: the library
// directory beside the program's (<prefix>/bin/../<libdir>/tipvault), the
// program's own directory (a copy of the program beside its data), the
// directory the build installs into, the build.
QStringList WebViewModulePaths();

// The desktop factory: a QWebEngineView set up as described above, made by
// the web view module, which the first call loads (with the OpenGL context
// the web engine shares). Every request that is not for a file: or data: URL
// is refused; `observer`, when given, hears of each request of the views it
// makes. When no module loads, the views are read-only rich-text browsers
// that show the same pages (local files only) and the reason is logged.
WebViewFactory OfflineWebViewFactory(RequestObserver observer = {},
                                     QStringList module_paths = WebViewModulePaths());

// A place for a view that the factory makes only when the first page is
// shown: the web engine's start costs most of a program's start-up, and many
// sessions show no HTML page at all.
QWidget* NewDeferredWebView(WebViewFactory factory, QWidget* parent);

// Makes the view show a URL. The view is a widget of the factory (or a
// deferred place, which makes it now): a web view navigates there; any other
// widget only keeps the URL (its "url" property).
void NavigateWebView(QWidget* view, const QUrl& url);
// The URL the view was last told to show.
QUrl WebViewUrl(const QWidget* view);
// The view itself: for a deferred place, the view it made (or the place
// while there is none yet).
QWidget* ShownWebView(QWidget* view);

}  // namespace tv
