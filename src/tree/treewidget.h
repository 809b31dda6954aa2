// Moving a NodeTree into a tree widget and back.
#pragma once

#include <QTreeWidget>
#include <functional>

#include "tree/nodetree.h"

namespace tv {

class ImageList;

// The roles of a data tree item's column 0 that hold its node data
// (TNodeData) and the indexes of its images.
inline constexpr int kNodeDataRole = Qt::UserRole + 1;
inline constexpr int kImageRole = Qt::UserRole + 2;
inline constexpr int kSelectedImageRole = Qt::UserRole + 3;

// An item of a tree built from the table or the cache file: its node data and
// images in members rather than in the item's list of roles (a tree holds one
// item per entry), its icon taken from the image list when it is drawn. It
// reads and writes those roles as any item does.
class DataTreeItem : public QTreeWidgetItem {
 public:
  DataTreeItem(const QString& text, int image, int selected_image, QString node_data,
               const ImageList* images);
  QVariant data(int column, int role) const override;
  void setData(int column, int role, const QVariant& value) override;

 private:
  QString node_data_;
  const ImageList* images_;
  int image_;
  int selected_image_;
};

// Sets an item's images: both indexes are kept in the item (for the cache),
// and its icon shows the selected image while the item is selected.
void SetItemImages(QTreeWidgetItem* item, int image, int selected_image, const ImageList* images);
int ItemImage(const QTreeWidgetItem* item);
int ItemSelectedImage(const QTreeWidgetItem* item);

// Replaces the widget's items by the tree's nodes (texts, images, node data,
// order). `pump` runs every few hundred items.
void FillTreeWidget(QTreeWidget* widget, const NodeTree& tree, const ImageList* images,
                    const std::function<void()>& pump = {});

// Sorts the children of every item (and the top-level items) by text, in
// the order tree building gives (CompareNodeText). Lists already in order
// are left alone; items that move keep their expanded state and the
// selection stays where it was.
void SortTreeWidget(QTreeWidget* widget);

// The widget's items as a NodeTree.
NodeTree ReadTreeWidget(const QTreeWidget* widget);

// The data tree's widget (one column, no header). A drag starts from the
// current item when the mouse is pressed on it and moved, and never moves or
// removes an item by itself: whoever takes the drop events moves what it
// decides. Over a place that refuses it a drag still reaches the drop (so the
// refusal can be told) but shows the no-drop cursor: the drop action
// kRefusedDrop stands for that cursor, kAllowedDrop for the may-drop one.
class DataTreeWidget : public QTreeWidget {
 public:
  static constexpr Qt::DropAction kAllowedDrop = Qt::MoveAction;
  static constexpr Qt::DropAction kRefusedDrop = Qt::LinkAction;

  explicit DataTreeWidget(QWidget* parent = nullptr);

 protected:
  void startDrag(Qt::DropActions supported) override;
};

}  // namespace tv
