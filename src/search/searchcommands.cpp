/*
 * Opens the modal search forms: each entry point moves quick find to the bar's bottom, then
 * mm_searchClick checks that no form is open, that the table has records and that the pane's limit
 * is not reached before running a global or group form.
 */
#include "search/searchcommands.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTreeWidget>

#include "platform/statuspanels.h"
#include "search/quickfind.h"
#include "search/searchform.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/settings.h"

namespace tv {

SearchCommands::SearchCommands(SearchResultsPane& pane, const SearchResultsPane::Parts& pane_parts,
                               const SearchResultsPane::Services& services)
    : pane_(pane), parts_(pane_parts), services_(services) {}

SearchCommands::~SearchCommands() = default;

void SearchCommands::mm_searchClick(Command command) {
  // form_ is set only while exec runs, so a command reaching here from inside the open form's
  // event loop returns at once.
  if (form_) return;  // one search at a time
  parts_.text->clear();
  if (services_.entries.Dbf().RecCount() == 0) {
    services_.status.Set(1, QStringLiteral("NO data to search!!"));
    return;
  }
  if (pane_.Visible()) {
    const int max = services_.settings.Int(setting_field::kMaxSearch);
    // Counted only while the pane shows; e.g. a maximum of 5 with 5 results nodes refuses a sixth
    // search.
    if (pane_.ResultsCount() >= max) {
      services_.status.Set(1, QStringLiteral("Maximum No. Searches - %1 reached.").arg(max));
      return;
    }
  }
  QWidget* window = parts_.tree->window();
  std::unique_ptr<Tsearchform> form = command == Command::Group
                                          ? std::make_unique<Tsearchformingroup>(pane_, services_, window)
                                          : std::make_unique<Tsearchform>(pane_, services_, window);
  // form_ points at the form during exec and returns to null however exec ends, even by an
  // exception; the unique_ptr then frees the form.
  QScopedValueRollback<Tsearchform*> open(form_, form.get());
  form->exec();
}

void SearchCommands::findtoolbuttonClick() {
  services_.quickfind.MoveToBarBottom();
  mm_searchClick(Command::Global);
}

void SearchCommands::popup_searchClick() {
  services_.quickfind.MoveToBarBottom();
  mm_searchClick(Command::Global);
}

void SearchCommands::popup_search_in_categoryClick() {
  services_.quickfind.MoveToBarBottom();
  mm_searchClick(Command::Group);
}

bool SearchCommands::PopupShortcut(bool alt) {
  QAction* item = alt ? parts_.popup_search_in : parts_.popup_search;
  // A missing or disabled item returns false so the key falls to the window.
  if (!item || !item->isEnabled()) return false;
  alt ? popup_search_in_categoryClick() : popup_searchClick();
  return true;
}

}  // namespace tv
