#include "bookmarks/bookmarkspanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "platform/widgetnames.h"
#include "tree/nodedata.h"

namespace tv {

BookmarksPanel::BookmarksPanel() {
  panel_ = Named(new QWidget, "bm_panel");
  auto* v = new QVBoxLayout(panel_);
  v->setContentsMargins(0, 0, 0, 0);
  header_ = Named(new QWidget(panel_), "Panel10");
  auto* h = new QVBoxLayout(header_);
  h->addWidget(Named(new QLabel(QStringLiteral("Bookmarks"), header_), "Label20"));
  access_label_ = Named(new QLabel(header_), "Label22");
  h->addWidget(access_label_);
  sort_order_ = Named(new QCheckBox(QStringLiteral("Sort Order"), header_), "cb8");
  h->addWidget(sort_order_);
  v->addWidget(header_);
  tree_ = NewTree(panel_, "favourites_tv");
  v->addWidget(tree_, 1);
  panel_->hide();
}

bool BookmarksPanel::Visible() const {
  return panel_->isVisible();
}

void BookmarksPanel::FollowSelection(const QString& id, bool bookmarked) {
  if (!Visible()) return;
  if (bookmarked) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if (TNodeData::Get(*it).trimmed() == id) {
        tree_->setCurrentItem(*it);
        return;
      }
    return;
  }
  if (QTreeWidgetItem* first = tree_->topLevelItem(0)) tree_->setCurrentItem(first);
  access_label_->clear();
}

}  // namespace tv
