// How the data tree and the search results tree draw their nodes: the font
// (and colour) of each node is chosen just before it is drawn, the style
// then draws it as usual.
//
// The data tree's rules, in this order, a later one overriding an earlier:
//   1 selected                     "SanSerif" 8, italic underlined, black
//   2 text equals TreeTopName      Arial 10, bold italic, black
//   3 on level 1 (under the top)   Arial 9, bold, navy
//   4 image 13                     Arial 10, bold italic, navy
//   5 node data holds "orphan"     Arial 8, italic, red
// A node no rule matches keeps the tree's font. In the search results tree a
// selected node is drawn in Arial 10, bold italic, black.
#pragma once

#include <QStyledItemDelegate>

class QTreeWidget;

namespace tv {

struct ProgramState;

class DataTreeDrawing : public QStyledItemDelegate {
 public:
  // Draws the nodes of `tree` (and becomes its delegate).
  DataTreeDrawing(QTreeWidget* tree, const ProgramState& state);

  // Sets the font and text colour of `option` for the node at `index`; its
  // state tells whether the node is selected.
  void ChooseLook(QStyleOptionViewItem* option, const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  QTreeWidget* tree_;
  const ProgramState& state_;
};

class ResultsTreeDrawing : public QStyledItemDelegate {
 public:
  explicit ResultsTreeDrawing(QTreeWidget* tree);

  void ChooseLook(QStyleOptionViewItem* option, const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace tv
