// The commands that open a search (mm_searchClick): the toolbar's Search
// ("findtoolbutton"), the data tree's popup items "Search" and "Search in",
// and their keys. Each command opens a fresh modal form (searchform.h) and
// frees it when it closes.
//
// Keys, seen before the control with the focus gets them (an application
// event filter on keys meant for the main window):
//   Ctrl+S      in the data tree, the popup's "Search" when that is enabled;
//               anywhere else in the window (or when it is not), the global
//               search, as long as the toolbar is enabled and no quick find
//               counts down
//   Ctrl+Alt+S  in the data tree, the popup's "Search in" when that is
//               enabled; otherwise as Ctrl+S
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

  // The form open at the moment, if any.
  Tsearchform* OpenForm() const { return form_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SearchResultsPane& pane_;
  const SearchResultsPane::Parts& parts_;
  const SearchResultsPane::Services& services_;
  Tsearchform* form_ = nullptr;
};

}  // namespace tv
