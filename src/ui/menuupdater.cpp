/*
 * Connects the windowless decision to the live window. UpdateMenuCaptions has Gather read the
 * widgets and the entry table into MenuFacts, passes them to DecideMenuCaptions, applies the plan
 * with Apply, and then runs the after-steps. Gather consults LookupNeeded, so the table is
 * searched only when the chosen case will use the result. The entry table's current record is
 * shared state: the Record lookup calls FindNode before its fields are read, and favourite is then
 * read from whichever record is current.
 */
#include "ui/menuupdater.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include "platform/dialogs.h"
#include "platform/focus.h"
#include "platform/statuspanels.h"
#include "search/quickfind.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "tree/nodedata.h"

namespace tv {

MenuCaptions::MenuCaptions(Parts parts, EntryTable& entries, ProgramState& state, StatusPanels& status,
                           QuickFind& quickfind)
    : parts_(std::move(parts)), entries_(entries), state_(state), status_(status), quickfind_(quickfind) {}

MenuFacts MenuCaptions::Gather() {
  MenuFacts f;
  // The stack's current index is read directly as a Page value.
  f.page = static_cast<Page>(parts_.pc->currentIndex());
  const QWidget* focused = FocusedControl(parts_.pc->window());
  f.has_focus = focused != nullptr;
  f.focus_in_searchform = InSearchForm(focused);
  f.search_results_visible = parts_.search_results && parts_.search_results->isVisible();
  f.tree_top_name = state_.TreeTopName;
  if (const QTreeWidgetItem* top = parts_.tv->topLevelItem(0)) f.top_text = top->text(0);
  QTreeWidgetItem* node = parts_.tv->currentItem();
  f.node_selected = node != nullptr;
  if (node) {
    f.node_text = node->text(0);
    f.node_data = TNodeData::Get(node);
    if (node->parent()) f.parent_text = node->parent()->text(0);
  }
  // When the table is not active every lookup yields false and favourite stays empty.
  const bool open = entries_.Dbf().Active();
  switch (LookupNeeded(f)) {
    case MenuLookup::None:
      break;
    case MenuLookup::FolderCheck:
      f.folder_with_children =
          open && node && node->childCount() > 0 && entries_.Check_If_Folder(RefOf(node), state_.TreeTopName);
      break;
    case MenuLookup::Record: {
      const std::optional<long> id = NodeIdOf(node);
      // The node id field is compared with id, so a FindNode that succeeds but leaves another
      // record current does not count as found.
      f.record_found =
          open && id && entries_.FindNode(*id) && entries_.Dbf().FieldGetInt(entry_field::kNodeId) == *id;
      if (f.record_found) {
        f.is_tip = entries_.Dbf().FieldGetBool(entry_field::kIsTip);
        f.is_folder = entries_.Dbf().FieldGetBool(entry_field::kIsFolder);
        f.folder_with_children =
            node->childCount() > 0 && entries_.Check_If_Folder(RefOf(node), state_.TreeTopName);
      }
      break;
    }
  }
  // Read whenever the table is open, even when no lookup ran, so it reflects the current record at
  // that moment.
  if (open) f.favourite = QString::fromStdString(entries_.Dbf().FieldGet(entry_field::kFavourite));
  return f;
}

// Writes only the properties the plan set, and skips null entries in parts_.
void MenuCaptions::Apply(const MenuPlan& plan) {
  for (int i = 0; i < kPopupItemCount; ++i) {
    QAction* item = parts_.popup_items[i];
    if (!item) continue;
    if (plan.popup[i].text) item->setText(*plan.popup[i].text);
    if (plan.popup[i].enabled) item->setEnabled(*plan.popup[i].enabled);
  }
  for (int i = 0; i < kMenuButtonCount; ++i) {
    QToolButton* button = parts_.buttons[i];
    if (!button) continue;
    if (plan.buttons[i].text) button->setToolTip(ToDisplayLines(*plan.buttons[i].text));
    if (plan.buttons[i].enabled) button->setEnabled(*plan.buttons[i].enabled);
  }
  if (plan.status_marker) status_.Set(2, *plan.status_marker);
  switch (plan.font_buttons) {
    case FontButtons::Keep:
      break;
    case FontButtons::Show:
      for (QToolButton* b : parts_.font_buttons) b->show();
      break;
    case FontButtons::Hide:
      for (QToolButton* b : parts_.font_buttons) b->hide();
      break;
    case FontButtons::DisableWithWordWrap:
      for (QToolButton* b : parts_.font_buttons) b->setEnabled(false);
      parts_.word_wrap_button->setEnabled(false);
      break;
    case FontButtons::ShowIfSearchInOff:
      // Reads the Search in item's enabled state that the popup loop above has just written, so
      // that loop must run first.
      if (QAction* search_in = parts_.popup_items[kPopupSearchIn]; search_in && !search_in->isEnabled()) {
        for (QToolButton* b : parts_.font_buttons) b->show();
        parts_.word_wrap_button->setEnabled(true);
      }
      break;
  }
  // The results pane starts drags itself while it is up.
  if (plan.refuse_drags) parts_.tv->setDragEnabled(false);
  if (plan.cancel_quickfind) quickfind_.Cancel();
}

MenuPlan MenuCaptions::UpdateMenuCaptions() {
  const MenuPlan plan = DecideMenuCaptions(Gather());
  Apply(plan);
  if (plan.after_steps) {
    // Check_If_Tip is asked again here, separate from the facts, before the running quick find is
    // cancelled.
    if (quickfind_.Running() && !entries_.Check_If_Tip(RefOf(parts_.tv->currentItem()), state_.TreeTopName))
      quickfind_.Cancel();
    // The hint under the mouse shows the new text.
    if (QToolTip::isVisible())
      if (QWidget* under = QApplication::widgetAt(QCursor::pos()); under && !under->toolTip().isEmpty())
        QToolTip::showText(QCursor::pos(), under->toolTip(), under);
  }
  return plan;
}

}  // namespace tv
