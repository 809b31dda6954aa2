// The embedded HTML viewer, offline and silent: only local files and data
// URLs are loaded, JavaScript is off and the page can open no dialogs.
#pragma once

#include <functional>

class QWidget;

namespace tv {

// Makes the widget that shows HTML tips; tests pass a factory of plain widgets.
using WebViewFactory = std::function<QWidget*(QWidget* parent)>;

// The desktop factory: a QWebEngineView set up as described above.
WebViewFactory OfflineWebViewFactory();

}  // namespace tv
