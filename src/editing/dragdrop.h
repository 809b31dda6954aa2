// Moving an entry (a tip, or a folder with everything below it) to another
// folder by dragging its node in the data tree and dropping it on the
// folder; also the way an orphan entry gets a parent again. A move changes
// only the entry's parentid, written through at once; the node moves in
// place with its subtree and the tree is sorted again. Refusals are told in
// red in the message label, record-level failures in status panel 0.
//
// The drag events of the tree's viewport come here (an event filter); the
// drag itself is started by DataTreeWidget (tree/treewidget.h).
#pragma once

#include <QObject>
#include <QString>

#include "editing/editcontext.h"

class QPoint;
class QTreeWidgetItem;

namespace tv {

class DragDrop : public QObject {
 public:
  // What the pointer shows over a place while dragging.
  enum class Cursor { Keep, MayDrop, NoDrop };

  explicit DragDrop(EditContext& context);

  // A drag moves over the tree at `pos` (viewport coordinates): the cursor
  // to show, a guide only. Opens collapsed nodes when the settings ask for
  // it and scrolls at the tree's edges.
  Cursor tvDragOver(const QPoint& pos);
  // The drop at `pos` of the selected node: performs the move or tells why
  // not. True when the entry moved.
  bool tvDragDrop(const QPoint& pos);
  // Whether `destination` already holds an entry of `source`'s name, folder
  // or tip alike. The table's index tag and record are left as they were.
  bool DuplicateNode(const QTreeWidgetItem* destination, const QTreeWidgetItem* source);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Kind { None, Folder, Tip };
  Kind KindOf(const QTreeWidgetItem* node);
  Cursor DecideCursor(QTreeWidgetItem* source, QTreeWidgetItem* destination);
  void ExpandWhileDragging(QTreeWidgetItem* node);
  void ScrollAtEdges(const QPoint& pos);
  // Why the destination's record cannot take the move; none when it can.
  std::optional<QString> TargetRefusal(const QTreeWidgetItem* destination, bool orphan);
  void AfterOrphanMoved(QTreeWidgetItem* node, long nodeid);
  void Refuse(const QString& text);
  bool FromTree(const QObject* source) const;

  EditContext& c_;
  Cursor last_cursor_ = Cursor::NoDrop;
};

}  // namespace tv
