#include "platform/webview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include "platform/webviewmodule.h"

// The one global OpenGL context that Qt's OpenGL users share. Qt makes it
// while the application starts when asked to (AA_ShareOpenGLContexts), at a
// cost every start would pay; the web engine needs it only once its module
// is loaded, so it is made then. Qt WebEngine declares it the same way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace tv {
namespace {

void DeleteShareContext() {
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  qt_gl_set_global_share_context(nullptr);
  delete context;
}

void ShareOpenGLContexts() {
  if (QOpenGLContext::globalShareContext()) return;
  auto* context = new QOpenGLContext;
  if (!context->create()) {
    delete context;  // the web engine draws without OpenGL then
    return;
  }
  qt_gl_set_global_share_context(context);
  qAddPostRoutine(DeleteShareContext);
}

NewWebViewFunction LoadWebViewModule(const QStringList& paths, QString* problem) {
  QStringList problems;
  for (const QString& path : paths) {
    if (!QFileInfo::exists(path)) continue;
    ShareOpenGLContexts();
    QLibrary module(path);  // stays loaded when `module` goes
    if (auto make = reinterpret_cast<NewWebViewFunction>(module.resolve(kNewWebViewSymbol))) return make;
    problems << module.errorString();
  }
  *problem = problems.isEmpty() ? QStringLiteral("no web view module at ") + paths.join(QStringLiteral(", "))
                                : problems.join(QStringLiteral("; "));
  return nullptr;
}

}  // namespace

QStringList WebViewModulePaths() {
  const QString name = QStringLiteral(TV_WEBVIEW_MODULE_NAME);
  const QString program_dir = QCoreApplication::applicationDirPath();
  return {QDir::cleanPath(program_dir + QStringLiteral("/../" TV_INSTALL_LIBDIR "/tipvault/") + name),
          program_dir + QLatin1Char('/') + name, QStringLiteral(TV_INSTALL_FULL_LIBDIR "/tipvault/") + name,
          QStringLiteral(TV_WEBVIEW_BUILD_PATH)};
}

WebViewFactory OfflineWebViewFactory(RequestObserver observer, QStringList module_paths) {
  return [observer, module_paths](QWidget* parent) -> QWidget* {
    QString problem;
    if (NewWebViewFunction make = LoadWebViewModule(module_paths, &problem)) return make(parent, observer);
    // Without its module the page is still shown, by Qt's own rich text,
    // which loads local files only.
    qWarning("tipvault: HTML pages are shown without the web engine: %s", qPrintable(problem));
    auto* browser = new QTextBrowser(parent);
    browser->setOpenLinks(false);
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    return browser;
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
  if (auto* browser = qobject_cast<QTextBrowser*>(view)) browser->setSource(url);
  view->setProperty("url", url);
}

QUrl WebViewUrl(const QWidget* view) {
  if (const DeferredWebView* place = AsDeferred(view)) view = place->Made();
  return view ? view->property("url").toUrl() : QUrl();
}

}  // namespace tv
