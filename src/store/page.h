// The nine pages on the right of the main window. Their tabs are never shown;
// code selects a page by this value (its index in the page stack).
#pragma once

namespace tv {

enum class Page {
  Text = 0,  // a plain-text tip
  Web = 1,   // an HTML tip in the web view
  Preferences = 2,
  Help = 3,
  TreeTop = 4,           // the top node, and the loading page at start
  FolderAttributes = 5,  // a folder's summary and contents
  Orphan = 6,            // an entry whose folder's record is gone
  Bookmarks = 7,
  Options = 8,
};

constexpr int PageIndex(Page page) {
  return static_cast<int>(page);
}

}  // namespace tv
