// The bookmarks panel on the right of the window ("bm_panel"): its header
// with the access label and the sort switch, and the bookmarks tree
// `favourites_tv`. Loading and sorting the bookmarks come with the bookmark
// commands; this holds the controls and follows the data tree's selection.
#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QTreeWidget;
class QWidget;

namespace tv {

class BookmarksPanel {
 public:
  BookmarksPanel();

  QWidget* Panel() const { return panel_; }
  // The header strip ("Panel10").
  QWidget* Header() const { return header_; }
  QTreeWidget* Tree() const { return tree_; }
  bool Visible() const;

  // The data tree shows the entry of node id text `id`: a bookmarked entry
  // selects its bookmark (move2fav); any other selects the first bookmark
  // and clears the access label. Nothing happens while the panel is hidden.
  void FollowSelection(const QString& id, bool bookmarked);

 private:
  QWidget* panel_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* access_label_ = nullptr;
  QCheckBox* sort_order_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace tv
