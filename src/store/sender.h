// The control that asked for a command. Handlers that several controls
// reach act by who asked.
#pragma once

namespace tv {

enum class Sender {
  DataTree,       // the data tree `tv`
  SearchResults,  // the search results tree `stv`
  Bookmarks,      // the bookmarks tree `favourites_tv`
  Window,         // the main window itself (start-up, a page change it asked for)
  RefreshButton,  // the toolbar's Refresh
  DataFileMaint,  // the "DataFile Maint" button of the backups sub-page
};

}  // namespace tv
