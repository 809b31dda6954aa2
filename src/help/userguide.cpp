/*
 * Loads the user guide HTML from the compiled-in resources and puts it in a read-only text browser
 * for the help page.
 */
#include "help/userguide.h"

#include <QFile>
#include <QTextBrowser>

#include "help/identity.h"

namespace tv {

QString UserGuideHtml() {
  UseHelpResources();
  QFile file(QStringLiteral(":/tipvault/userguide.html"));
  // A resource that cannot be opened gives an empty text, so the view shows nothing rather than
  // failing.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QTextBrowser* NewUserGuideView(QWidget* parent) {
  auto* view = new QTextBrowser(parent);
  view->setObjectName(QStringLiteral("userguide"));
  view->setAccessibleName(QStringLiteral("userguide"));
  view->setReadOnly(true);
  view->setOpenLinks(true);  // the guide's own anchors; it links nowhere else
  // Links are followed only inside the view; none is handed to the desktop.
  view->setOpenExternalLinks(false);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setHtml(UserGuideHtml());
  return view;
}

}  // namespace tv
