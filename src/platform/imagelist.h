// The image list shared by the data tree, the search results tree, the
// bookmarks tree and the backups tree: one icon per index, taken from the
// desktop icon theme with a standard style icon as fallback.
#pragma once

#include <QIcon>
#include <map>
#include <utility>
#include <vector>

namespace tv {

// Makes the desktop icon theme reachable where no desktop names one (a bare
// X server, the offscreen platform): the system's icon folders are searched
// and Adwaita is taken. Does nothing when the theme already has icons.
void UseDesktopIconTheme();

class ImageList {
 public:
  ImageList();
  // The icon of an index; an empty icon outside the list.
  QIcon Icon(int index) const;
  // An item's icon: `index` drawn normally, `selected_index` while the item
  // is selected (an open folder for a selected folder).
  QIcon Icon(int index, int selected_index) const;
  int Count() const { return static_cast<int>(icons_.size()); }

 private:
  std::vector<QIcon> icons_;
  // Pairs made so far: every folder shares one icon, not one each.
  mutable std::map<std::pair<int, int>, QIcon> pairs_;
};

}  // namespace tv
