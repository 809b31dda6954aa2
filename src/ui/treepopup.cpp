/*
 * Builds the data tree's popup menu, parented to the tree widget. Each action takes its object
 * name from kPopupItemNames and is stored in items_ at its PopupItem index, which Items and Item
 * return.
 */
#include "ui/treepopup.h"

#include <QAction>
#include <QMenu>

#include "platform/widgetnames.h"

namespace tv {

TreePopup::TreePopup(QWidget* tree) {
  menu_ = Named(new QMenu(tree), "PopupMenu1");
  const auto add = [this](PopupItem item, const QString& caption, const QKeySequence& keys = {}) {
    QAction* a = menu_->addAction(caption);
    a->setObjectName(QLatin1String(kPopupItemNames[item]));
    // Only Search and Search in get a shortcut; the empty default key sequence leaves the other
    // items without one.
    if (!keys.isEmpty()) a->setShortcut(keys);
    items_[item] = a;
  };
  add(kPopupNewFolder, QStringLiteral("Add New Node"));
  add(kPopupNewTip, QStringLiteral("Add New Tip"));
  add(kPopupModify, QStringLiteral("Modify"));
  menu_->addSeparator();
  add(kPopupDelete, QStringLiteral("Delete"));
  menu_->addSeparator();
  add(kPopupBookmark, QStringLiteral("Add/Remove from Bookmarks"));
  add(kPopupSearch, QStringLiteral("Search"), QKeySequence(Qt::CTRL | Qt::Key_S));
  add(kPopupSearchIn, QStringLiteral("Search in"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  add(kPopupPrint, QStringLiteral("Print"));
  add(kPopupHelp, QStringLiteral("Help"));
}

}  // namespace tv
