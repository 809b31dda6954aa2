// Deleting the selected entry of the data tree: a tip, an empty folder, or a
// folder with everything below it. What will go is first marked in the tree
// (image 29) so that the question names exactly that; on "No" every node
// gets its images back. Records are removed with their bookmarks, the table
// is packed at once (and the memo file after a multi-entry deletion), and the
// tree nodes are removed in place.
#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QWidget>

#include "editing/editcontext.h"

class QTreeWidgetItem;

namespace tv {

// The splash shown while a multi-entry deletion runs.
class Tdeletion_form : public QWidget {
 public:
  // Borderless, 310 by 70, kept on top and centred on `window`.
  explicit Tdeletion_form(QWidget* window);
};

class Deletion {
 public:
  explicit Deletion(EditContext& context) : c_(context) {}

  // The whole deletion of `node` (the selected node), asked about as the
  // settings say.
  void Delete_Nodes(QTreeWidgetItem* node);
  // Marks the node and, for a folder with children, its whole subtree
  // (expanded); remembers each node's images for UnMarkFamilyToDelete.
  void MarkFamilyToDelete(QTreeWidgetItem* node);
  // Gives the marked nodes of the subtree their images back.
  void UnMarkFamilyToDelete(QTreeWidgetItem* node);
  // The number of nodes the last marking marked.
  int MarkedCount() const { return marked_count_; }

 private:
  void DeleteSingle(QTreeWidgetItem* node, bool tip);
  void DeleteFamily(QTreeWidgetItem* node);
  // Whether the node's record is found by its node id (the table is left
  // on it). Orphan nodes and the top node have none.
  bool LocateRecord(const QTreeWidgetItem* node);
  // The record removal rule: the record goes, with its bookmark, only when
  // it is found by the node's id and its name is the node's text.
  void RemoveRecord(const QTreeWidgetItem* node);
  bool Ask(const QString& question);
  void ShowMessage(const QString& text, Qt::GlobalColor colour);
  void Repaint();

  EditContext& c_;
  int marked_count_ = 0;
  QHash<QTreeWidgetItem*, QPair<int, int>> saved_images_;
};

}  // namespace tv
