// What the program and the web view module share: the module's one entry
// point, which makes an offline, silent web view (see webview.h).
#pragma once

#include "platform/webview.h"

namespace tv {

using NewWebViewFunction = QWidget* (*)(QWidget* parent, const RequestObserver& observer);
inline constexpr char kNewWebViewSymbol[] = "tipvault_new_web_view";

}  // namespace tv
