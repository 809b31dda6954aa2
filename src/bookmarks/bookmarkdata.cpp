/*
 * Keeps a bookmark's access date and age text on a tree item under two custom roles next to the
 * node data. Get and Set carry the three values across; Set also colours the item's text from the
 * age.
 */
#include "bookmarks/bookmarkdata.h"

#include <QBrush>
#include <QColor>
#include <QTreeWidgetItem>

#include "bookmarks/accessorder.h"
#include "tree/nodedata.h"

namespace tv {
namespace {

constexpr int kAccessDateRole = Qt::UserRole + 10;
constexpr int kAgeRole = Qt::UserRole + 11;

QColor ColourOf(AgeColour colour) {
  switch (colour) {
    case AgeColour::Green:
      return QColor(0, 128, 0);
    case AgeColour::Navy:
      return QColor(0, 0, 128);
    case AgeColour::Black:
      return QColor(Qt::black);
    case AgeColour::Red:
      break;
  }
  return QColor(Qt::red);
}

}  // namespace

favourites_tvData favourites_tvData::Get(const QTreeWidgetItem* item) {
  if (!item) return {};
  return {TNodeData::Get(item), item->data(0, kAccessDateRole).toString(),
          item->data(0, kAgeRole).toString()};
}

void favourites_tvData::Set(QTreeWidgetItem* item, const favourites_tvData& data) {
  if (!item) return;
  TNodeData::Set(item, data.node_id);
  item->setData(0, kAccessDateRole, data.access_date);
  item->setData(0, kAgeRole, data.age);
  bool numeric = false;
  // An age text that is not a number is coloured as never opened, which is red; the bookmarks root
  // and any item with an empty date stay black.
  const int age = data.age.toInt(&numeric);
  const bool root = data.node_id == kBookmarksRootId || data.access_date.isEmpty();
  item->setForeground(0, root ? QColor(Qt::black) : ColourOf(ColourOfAge(numeric ? age : kNeverOpened)));
}

QString RightTrimmed(const QString& text) {
  // Steps back over trailing whitespace; a text that is all blanks gives an empty result.
  qsizetype n = text.size();
  while (n > 0 && text.at(n - 1).isSpace()) --n;
  return text.left(n);
}

}  // namespace tv
