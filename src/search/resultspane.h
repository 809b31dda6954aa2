// The search results pane under the data tree ("stvPanel"): its title, the
// close button, the results tree `stv` and its popup menu ("PopupMenu2").
// The searches that fill it come with the search commands.
#pragma once

class QMenu;
class QTreeWidget;
class QWidget;

namespace tv {

class SearchResultsPane {
 public:
  SearchResultsPane();

  QWidget* Panel() const { return panel_; }
  QTreeWidget* Tree() const { return tree_; }
  void Hide();
  bool Visible() const;

 private:
  QWidget* panel_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QMenu* popup_ = nullptr;
};

}  // namespace tv
