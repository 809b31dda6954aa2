/*
 * Builds tool buttons and single-column, headerless trees, each given its object name through
 * Named.
 */
#include "platform/widgetnames.h"

#include <QToolButton>
#include <QTreeWidget>

namespace tv {

QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                           bool checkable) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  // Text only, with a flat look until hovered, so the caption alone identifies the button.
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

QTreeWidget* NewTree(QWidget* parent, const char* name) {
  auto* t = Named(new QTreeWidget(parent), name);
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setUniformRowHeights(true);
  return t;
}

}  // namespace tv
