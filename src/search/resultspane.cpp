#include "search/resultspane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/widgetnames.h"

namespace tv {

SearchResultsPane::SearchResultsPane() {
  panel_ = Named(new QWidget, "stvPanel");
  auto* v = new QVBoxLayout(panel_);
  v->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  header->addWidget(Named(new QLabel(QStringLiteral("Search Results")), "Label19"), 1);
  auto* delete_panel = Named(new QWidget, "search_delete_image_panel");
  auto* dh = new QHBoxLayout(delete_panel);
  dh->setContentsMargins(0, 0, 0, 0);
  dh->addWidget(NewToolButton(delete_panel, "searchdeletebutton", QStringLiteral("X"),
                              QStringLiteral("Close Search Results")));
  header->addWidget(delete_panel);
  v->addLayout(header);
  tree_ = NewTree(panel_, "stv");
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  v->addWidget(tree_, 1);
  popup_ = Named(new QMenu(tree_), "PopupMenu2");
  popup_->addAction(QStringLiteral("Delete Search Result"))
      ->setObjectName(QStringLiteral("DeleteSearchResult1"));
  panel_->hide();
}

void SearchResultsPane::Hide() {
  panel_->hide();
}

bool SearchResultsPane::Visible() const {
  return panel_->isVisible();
}

}  // namespace tv
