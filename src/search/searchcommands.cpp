#include "search/searchcommands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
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
    : pane_(pane), parts_(pane_parts), services_(services) {
  qApp->installEventFilter(this);
}

SearchCommands::~SearchCommands() {
  if (qApp) qApp->removeEventFilter(this);
}

void SearchCommands::mm_searchClick(Command command) {
  if (form_) return;  // one search at a time
  parts_.text->clear();
  if (services_.entries.Dbf().RecCount() == 0) {
    services_.status.Set(1, QStringLiteral("NO data to search!!"));
    return;
  }
  if (pane_.Visible()) {
    const int max = services_.settings.Int(setting_field::kMaxSearch);
    if (pane_.ResultsCount() >= max) {
      services_.status.Set(1, QStringLiteral("Maximum No. Searches - %1 reached.").arg(max));
      return;
    }
  }
  QWidget* window = parts_.tree->window();
  std::unique_ptr<Tsearchform> form = command == Command::Group
                                          ? std::make_unique<Tsearchformingroup>(pane_, services_, window)
                                          : std::make_unique<Tsearchform>(pane_, services_, window);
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

bool SearchCommands::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_S || !(key->modifiers() & Qt::ControlModifier)) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != parts_.tree->window()) return false;
  // The data tree's popup menu sees its shortcuts first.
  if (watched == parts_.tree) {
    const bool alt = key->modifiers() & Qt::AltModifier;
    QAction* item = alt ? parts_.popup_search_in : parts_.popup_search;
    if (item && item->isEnabled()) {
      alt ? popup_search_in_categoryClick() : popup_searchClick();
      return true;
    }
  }
  // The window's own keys: Alt and Shift are not looked at.
  if (!parts_.about_button->isEnabled() || services_.quickfind.Running()) return false;
  mm_searchClick(Command::Global);
  return true;
}

}  // namespace tv
