// favourites_tvData: what every node of the bookmarks tree carries: the
// entry's node id in decimal ("myfavs" for the root), its access date as the
// table gives it as text (the blank date when never opened from the panel)
// and its age in days ("-1" when never opened). It lives in the item's data
// (the node id as the item's TNodeData) and goes with the item.
#pragma once

#include <QString>

class QTreeWidgetItem;

namespace tv {

struct favourites_tvData {
  QString node_id;
  QString access_date;
  QString age;

  static favourites_tvData Get(const QTreeWidgetItem* item);
  // Also colours the item by its age (the root, and any node without an
  // access date, black).
  static void Set(QTreeWidgetItem* item, const favourites_tvData& data);
};

// The node id text of the bookmarks root.
inline const QString kBookmarksRootId = QStringLiteral("myfavs");

// The text right-trimmed, as node ids and names are compared.
QString RightTrimmed(const QString& text);

}  // namespace tv
