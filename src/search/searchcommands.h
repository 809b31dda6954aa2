// The commands that open a search (mm_searchClick): the toolbar's Search
// ("findtoolbutton"), the data tree's popup items "Search" and "Search in",
// and their keys. Each command opens a fresh modal form (searchform.h) and
// frees it when it closes.
//
// Keys: the data tree's popup menu sees Ctrl+S and Ctrl+Alt+S before the
// main window does (PopupShortcut, asked by the window's key preview for
// keys meant for the data tree): its "Search" or "Search in" item runs when
// it is enabled. Otherwise the key is the window's, where Ctrl+S with or
// without Alt is the global search (ui/formkeys.h).
#pragma once

#include <QObject>
#include <QString>

#include "search/resultspane.h"

namespace tv {

class Tsearchform;

class SearchCommands : public QObject {
 public:
  enum class Command { Global, Group };

  SearchCommands(SearchResultsPane& pane, const SearchResultsPane::Parts& pane_parts,
                 const SearchResultsPane::Services& services);
  ~SearchCommands() override;

  void mm_searchClick(Command command);
  void findtoolbuttonClick();
  void popup_searchClick();
  void popup_search_in_categoryClick();

  // Ctrl+S (`alt`: Ctrl+Alt+S) in the data tree: runs the popup item of
  // that shortcut when it is enabled; false leaves the key to the window.
  bool PopupShortcut(bool alt);

  // The form open at the moment, if any.
  Tsearchform* OpenForm() const { return form_; }

 private:
  SearchResultsPane& pane_;
  const SearchResultsPane::Parts& parts_;
  const SearchResultsPane::Services& services_;
  Tsearchform* form_ = nullptr;
};

}  // namespace tv
