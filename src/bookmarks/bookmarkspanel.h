// The bookmarks panel on the right of the window ("bm_panel"): its header
// with the title, the access label and the sort switch, and the bookmarks
// tree `favourites_tv`. It holds the controls, slides the panel in and out
// beside its splitter ("Splitter4") and keeps its width; the commands are
// the Bookmarks subsystem's (bookmarks.h).
#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QSplitter;
class QTreeWidget;
class QVariantAnimation;
class QWidget;

namespace tv {

class BookmarksPanel {
 public:
  BookmarksPanel();
  ~BookmarksPanel();
  BookmarksPanel(const BookmarksPanel&) = delete;
  BookmarksPanel& operator=(const BookmarksPanel&) = delete;

  QWidget* Panel() const { return panel_; }
  // The header strip ("Panel10").
  QWidget* Header() const { return header_; }
  QTreeWidget* Tree() const { return tree_; }
  QLabel* AccessLabel() const { return access_label_; }  // Label22
  QCheckBox* SortOrder() const { return sort_order_; }   // cb8
  // Whether the panel is shown (or sliding in); false from the moment it
  // starts sliding out.
  bool Visible() const { return shown_; }

  // Slides the panel in to its width, or out and hides it. The slide is a
  // short animation; the state changes at once.
  void SlideIn();
  void SlideOut();

  // The panel's width while shown. Applied at once when the panel is up,
  // else at the next slide-in.
  void SetWidth(int width);
  int Width() const { return width_; }

 private:
  QSplitter* Splitter() const;
  void ApplyWidth(int width);

  QWidget* panel_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* access_label_ = nullptr;
  QCheckBox* sort_order_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QVariantAnimation* slide_ = nullptr;
  int width_ = 200;
  bool shown_ = false;
};

}  // namespace tv
