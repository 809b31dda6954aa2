// The help page's control: the user guide, a fixed document in the program,
// read-only, with both scroll bars.
#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

namespace tv {

// The guide as HTML, from the program's resources.
QString UserGuideHtml();
// A read-only rich-text view ("userguide") holding the guide.
QTextBrowser* NewUserGuideView(QWidget* parent);

}  // namespace tv
