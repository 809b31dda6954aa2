/*
 * Chooses the font and text colour of each node in the data tree and the search results tree at
 * paint time. Each delegate overrides initStyleOption: the base class first fills the option from
 * the model, then ChooseLook overwrites the font, its metrics and the text colours. Each delegate
 * is parented to its tree and installs itself as that tree's delegate, so the tree owns it.
 */
#include "ui/treedrawing.h"

#include <QTreeWidget>

#include "store/entry.h"
#include "store/programstate.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"

namespace tv {
namespace {

const QColor kBlack(Qt::black);
const QColor kNavy(0, 0, 0x80);
const QColor kRed(Qt::red);

QFont Font(const char* family, int points, bool bold, bool italic, bool underline = false) {
  QFont font{QLatin1String(family)};
  // Where the family is missing a face of the same kind stands in.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

// The text keeps its colour on the selection's background too.
void Use(QStyleOptionViewItem* option, const QFont& font, const QColor& colour) {
  option->font = font;
  // The metrics must follow the new font, since the style measures and elides the text with them.
  option->fontMetrics = QFontMetrics(font);
  option->palette.setColor(QPalette::Text, colour);
  option->palette.setColor(QPalette::HighlightedText, colour);
}

}  // namespace

DataTreeDrawing::DataTreeDrawing(QTreeWidget* tree, const ProgramState& state)
    : QStyledItemDelegate(tree), tree_(tree), state_(state) {
  tree->setItemDelegate(this);
}

void DataTreeDrawing::ChooseLook(QStyleOptionViewItem* option, const QModelIndex& index) const {
  const QTreeWidgetItem* node = tree_->itemFromIndex(index);
  if (!node) return;
  // The rules are separate ifs, so a later match overwrites an earlier one: a selected orphan node
  // passes rule 1 and then rule 5, and is drawn in Arial 8 italic red without the underline.
  if (option->state & QStyle::State_Selected) Use(option, Font("SanSerif", 8, false, true, true), kBlack);
  if (IsTreeTop(node, state_.TreeTopName)) Use(option, Font("Arial", 10, true, true), kBlack);
  // Level 1 means the node has a parent and that parent has no parent.
  if (node->parent() && !node->parent()->parent()) Use(option, Font("Arial", 9, true, false), kNavy);
  if (ItemImage(node) == kImageSearchGroup) Use(option, Font("Arial", 10, true, true), kNavy);
  if (IsOrphanNode(node)) Use(option, Font("Arial", 8, false, true), kRed);
}

void DataTreeDrawing::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  ChooseLook(option, index);
}

ResultsTreeDrawing::ResultsTreeDrawing(QTreeWidget* tree) : QStyledItemDelegate(tree) {
  tree->setItemDelegate(this);
}

void ResultsTreeDrawing::ChooseLook(QStyleOptionViewItem* option, const QModelIndex&) const {
  if (option->state & QStyle::State_Selected) Use(option, Font("Arial", 10, true, true), kBlack);
}

void ResultsTreeDrawing::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  ChooseLook(option, index);
}

}  // namespace tv
