/*
 * Turns a snapshot of window facts into a MenuPlan without touching any widget. ChooseMenuCase
 * picks the first matching case, and DecideMenuCaptions dispatches to one Case function that fills
 * the plan's popup and button entries, status marker, font-button mode and flags. Any ControlPlan
 * slot left at its default has no text and no enabled state, so the applier leaves that control
 * alone. The Unchanged case therefore yields a plan that changes nothing. The shared pieces
 * BookmarkRule, ToolbarOff and BookmarkButtonsOff overwrite whatever a case set before calling
 * them, and a case's later lines overwrite them in turn.
 */
#include "ui/menucaptions.h"

namespace tv {

// Indexed by PopupItem, so a new name must sit at the same position as its enum value.
const std::array<const char*, kPopupItemCount> kPopupItemNames = {
    "popup_newfolder",
    "popup_newtip",
    "popup_modify",
    "popup_delete",
    "popup_AddRemovefromBookmarks",
    "popup_search",
    "popup_search_in_category",
    "popup_help",
    "popup_print",
};

// Indexed by MenuButton; the order must follow that enum exactly.
const std::array<const char*, kMenuButtonCount> kMenuButtonNames = {
    "newfoldertoolbutton", "newtiptoolbutton",    "modifytoolbutton",
    "deletetoolbutton",    "findtoolbutton",      "refreshtreetoolbutton",
    "printtoolbutton",     "exit_toolbutton",     "expand_collapse_tree_toolbutton",
    "bmaddspeedbutton",    "bmdeletespeedbutton",
};

namespace {

// An empty QString still counts as text, so Set(QString(), false) clears a caption or hint rather
// than keeping it.
ControlPlan Set(const QString& text, bool enabled) {
  return {text, enabled};
}
// The text kept, only the enabled state set.
ControlPlan Enable(bool enabled) {
  return {std::nullopt, enabled};
}
const QString kNothingSelected = QStringLiteral("Nothing Selected");
const QString kNotWhileSearch = QStringLiteral("Not Available whilst Search Result Visible");
const QString kSearchInOff = QStringLiteral("Search in ...");

// The bookmark rule on the popup item and the two bookmark buttons, from the
// current record's `favourite`; any other value leaves them as they are.
void BookmarkRule(MenuPlan& plan, const MenuFacts& f, bool small_b) {
  // small_b only picks the word's case: CaseR passes true and gets for example "Add Recipes to
  // bookmarks", while the tip and folder cases pass false and get "Bookmarks".
  const QString word = small_b ? QStringLiteral("bookmarks") : QStringLiteral("Bookmarks");
  const QString fav = f.favourite.trimmed();
  // The Y test uses the untrimmed value, while the N branch also accepts a blank or
  // whitespace-only value through fav. For node_text "Recipes" and favourite "Y", the popup item
  // and the remove button both read "Remove Recipes from Bookmarks", and the add button is
  // disabled with its hint cleared.
  if (f.favourite == QLatin1String("Y")) {
    const QString remove = QStringLiteral("Remove ") + f.node_text + QStringLiteral(" from ") + word;
    plan.popup[kPopupBookmark] = Set(remove, true);
    plan.buttons[kButtonBookmarkAdd] = Set(QString(), false);
    plan.buttons[kButtonBookmarkRemove] = Set(remove, true);
  } else if (f.favourite == QLatin1String("N") || fav.isEmpty()) {
    const QString add = QStringLiteral("Add ") + f.node_text + QStringLiteral(" to ") + word;
    plan.popup[kPopupBookmark] = Set(add, true);
    plan.buttons[kButtonBookmarkAdd] = Set(add, true);
    plan.buttons[kButtonBookmarkRemove] = Set(QString(), false);
  }
}

// Disables both bookmark buttons and clears their hints; each case sets the popup bookmark item on
// its own.
void BookmarkButtonsOff(MenuPlan& plan) {
  plan.buttons[kButtonBookmarkAdd] = Set(QString(), false);
  plan.buttons[kButtonBookmarkRemove] = Set(QString(), false);
}

// Toolbar buttons of the cases that disable the editing commands (O, R, N).
void ToolbarOff(MenuPlan& plan) {
  // Exit stays enabled with its hint kept, and expand/collapse is disabled with its hint kept. A
  // caller that wants Find back must set it after this call, as CaseR does.
  for (MenuButton b : {kButtonNewFolder, kButtonNewTip, kButtonModify, kButtonDelete, kButtonFind,
                       kButtonRefresh, kButtonPrint})
    plan.buttons[b] = Set(QString(), false);
  plan.buttons[kButtonExit] = Enable(true);
  plan.buttons[kButtonExpandCollapse] = Enable(false);
}

// Options or help page: every popup item but Help is disabled with an empty caption, and the font
// and word-wrap buttons go off. Clearing status_marker writes an empty string to panel 2, which
// differs from leaving it unset.
void CaseO(MenuPlan& plan) {
  for (PopupItem i :
       {kPopupNewFolder, kPopupNewTip, kPopupModify, kPopupDelete, kPopupBookmark, kPopupSearch, kPopupPrint})
    plan.popup[i] = Set(QString(), false);
  plan.popup[kPopupSearchIn] = Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  ToolbarOff(plan);
  BookmarkButtonsOff(plan);
  plan.status_marker = QString();
  plan.font_buttons = FontButtons::DisableWithWordWrap;
}

// Search results: editing is off and Search stays on. Search in is offered only when the caller's
// folder check found a folder with children.
void CaseR(MenuPlan& plan, const MenuFacts& f) {
  plan.popup[kPopupNewFolder] = Set(kNotWhileSearch, false);
  plan.popup[kPopupNewTip] = Set(kNotWhileSearch, false);
  plan.popup[kPopupModify] = Set(QString(), false);
  plan.popup[kPopupDelete] = Set(QString(), false);
  plan.popup[kPopupSearch] = Set(QStringLiteral("Search"), true);
  // For example, node_text "Recipes" gives "Search in Group Recipes".
  plan.popup[kPopupSearchIn] = f.folder_with_children
                                   ? Set(QStringLiteral("Search in Group ") + f.node_text, true)
                                   : Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  plan.popup[kPopupPrint] = Set(QString(), false);
  ToolbarOff(plan);
  // This must come after ToolbarOff, which has just disabled Find; the hint stays cleared.
  plan.buttons[kButtonFind] = Set(QString(), true);
  BookmarkRule(plan, f, true);
  plan.status_marker = QString();
  plan.font_buttons = FontButtons::ShowIfSearchInOff;
  // The applier disables drags on the data tree; no case turns them back on.
  plan.refuse_drags = true;
}

// No node selected: the two create items say why they are off, and cancel_quickfind makes the
// applier stop the quick find.
void CaseN(MenuPlan& plan) {
  plan.popup[kPopupNewFolder] = Set(kNothingSelected, false);
  plan.popup[kPopupNewTip] = Set(kNothingSelected, false);
  for (PopupItem i : {kPopupModify, kPopupDelete, kPopupBookmark, kPopupPrint})
    plan.popup[i] = Set({}, false);
  plan.popup[kPopupSearch] = Set(QStringLiteral("Search"), true);
  plan.popup[kPopupSearchIn] = Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  ToolbarOff(plan);
  BookmarkButtonsOff(plan);
  plan.status_marker = QString();
  plan.font_buttons = FontButtons::Hide;
  plan.cancel_quickfind = true;
}

// Tree top: the New Folder captions use top_text, the top node's own text, not node_text. The
// toolbar is set here line by line instead of through ToolbarOff, because Find, Refresh and Expand
// stay enabled.
void CaseT(MenuPlan& plan, const MenuFacts& f) {
  plan.popup[kPopupNewFolder] = Set(QStringLiteral("New Folder under ") + f.top_text, true);
  for (PopupItem i : {kPopupNewTip, kPopupModify, kPopupDelete, kPopupBookmark, kPopupPrint})
    plan.popup[i] = Set(QString(), false);
  plan.popup[kPopupSearch] = Set(QStringLiteral("Search"), true);
  plan.popup[kPopupSearchIn] = Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  plan.buttons[kButtonNewFolder] = Set(QStringLiteral("New Folder under ") + f.top_text, true);
  for (MenuButton b : {kButtonNewTip, kButtonModify, kButtonDelete, kButtonPrint})
    plan.buttons[b] = Set(QString(), false);
  plan.buttons[kButtonFind] = Set(QStringLiteral("Search"), true);
  plan.buttons[kButtonRefresh] = Set(kRefreshHint, true);
  plan.buttons[kButtonExit] = Enable(true);
  plan.buttons[kButtonExpandCollapse] = Set(QStringLiteral("Expand tree"), true);
  BookmarkButtonsOff(plan);
  plan.status_marker = QString();
  plan.font_buttons = FontButtons::Hide;
  plan.cancel_quickfind = true;
}

// Orphan node: Enable(false) disables most controls but keeps their current captions and hints.
// The bookmark item, Search in and Refresh have theirs replaced, and expand/collapse stays enabled
// with its hint cleared.
void CaseX(MenuPlan& plan) {
  for (PopupItem i :
       {kPopupNewFolder, kPopupNewTip, kPopupModify, kPopupDelete, kPopupSearch, kPopupHelp, kPopupPrint})
    plan.popup[i] = Enable(false);
  plan.popup[kPopupBookmark] = Set(QString(), false);
  plan.popup[kPopupSearchIn] = Set(kSearchInOff, false);
  for (MenuButton b :
       {kButtonNewFolder, kButtonNewTip, kButtonModify, kButtonDelete, kButtonFind, kButtonPrint})
    plan.buttons[b] = Enable(false);
  plan.buttons[kButtonRefresh] = Set(QString(), false);
  plan.buttons[kButtonExit] = Enable(true);
  plan.buttons[kButtonExpandCollapse] = Set(QString(), true);
  BookmarkButtonsOff(plan);
  plan.status_marker = QString();
  plan.font_buttons = FontButtons::Hide;
}

// Record not found: only the popup and the bookmark buttons are rewritten. The other toolbar
// buttons, status panel 2 and the font buttons keep their state.
void CaseM(MenuPlan& plan, const MenuFacts& f) {
  plan.popup[kPopupNewFolder] = Set(kNothingSelected, false);
  plan.popup[kPopupNewTip] = Set(kNothingSelected, false);
  plan.popup[kPopupModify] = Set(QString(), false);
  // The node text right-trimmed.
  QString name = f.node_text;
  while (!name.isEmpty() && name.back() == QLatin1Char(' ')) name.chop(1);
  // For example, node_text "Notes  " gives "Unable to locate Notes", disabled.
  plan.popup[kPopupDelete] = Set(QStringLiteral("Unable to locate ") + name, false);
  plan.popup[kPopupBookmark] = Set(QString(), false);
  plan.popup[kPopupSearch] = Set(QStringLiteral("Search"), true);
  plan.popup[kPopupSearchIn] = Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  plan.popup[kPopupPrint] = Set(QString(), false);
  BookmarkButtonsOff(plan);  // the toolbar keeps what it shows
  // Lets UpdateMenuCaptions cancel the quick find for a non-tip node and refresh a visible hint.
  plan.after_steps = true;
}

// Tip: the create items name the parent node and stay disabled, while Modify, Delete and Print
// name the tip itself. With an empty parent_text the caption ends in "under ".
void CaseP(MenuPlan& plan, const MenuFacts& f) {
  const QString& name = f.node_text;
  plan.popup[kPopupNewFolder] = Set(QStringLiteral("New Folder under ") + f.parent_text, false);
  plan.popup[kPopupNewTip] = Set(QStringLiteral("Add New Detail Record under ") + f.parent_text, false);
  plan.popup[kPopupModify] = Set(QStringLiteral("Modify Entry ") + name, true);
  plan.popup[kPopupDelete] = Set(QStringLiteral("Delete Entry ") + name, true);
  plan.popup[kPopupSearch] = Set(QStringLiteral("Search"), true);
  plan.popup[kPopupSearchIn] = Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  plan.popup[kPopupPrint] = Set(QStringLiteral("Print Entry ") + name, true);
  plan.buttons[kButtonNewFolder] = Set(QString(), false);
  plan.buttons[kButtonNewTip] = Set(QString(), false);
  plan.buttons[kButtonModify] = Set(QStringLiteral("Modify Entry ") + name, true);
  plan.buttons[kButtonDelete] = Set(QStringLiteral("Delete Entry ") + name, true);
  plan.buttons[kButtonFind] = Set(QStringLiteral("Search"), true);
  plan.buttons[kButtonRefresh] = Set(kRefreshHint, true);
  plan.buttons[kButtonPrint] = Set(QStringLiteral("Print Entry ") + name, true);
  plan.buttons[kButtonExit] = Enable(true);
  plan.buttons[kButtonExpandCollapse] = Set(QString(), true);
  BookmarkRule(plan, f, false);
  // "*B" for a bookmarked tip; "*" for every other favourite value, including blank and
  // unrecognised ones.
  plan.status_marker = f.favourite == QLatin1String("Y") ? QStringLiteral("*B") : QStringLiteral("*");
  plan.font_buttons = FontButtons::Show;
  plan.after_steps = true;
}

// F (with children) and E (empty): alike but for the search-in item.
void CaseFolder(MenuPlan& plan, const MenuFacts& f, bool with_children) {
  // Folder: the create, rename and delete controls all name the folder itself, and Print stays
  // off.
  const QString& name = f.node_text;
  plan.popup[kPopupNewFolder] = Set(QStringLiteral("New Folder under ") + name, true);
  plan.popup[kPopupNewTip] = Set(QStringLiteral("Add New Detail Record under ") + name, true);
  plan.popup[kPopupModify] = Set(QStringLiteral("Rename Folder ") + name, true);
  plan.popup[kPopupDelete] = Set(QStringLiteral("Delete Folder ") + name, true);
  plan.popup[kPopupSearch] = Set(QStringLiteral("Search"), true);
  // An empty folder keeps the placeholder caption and has no group search.
  plan.popup[kPopupSearchIn] =
      with_children ? Set(QStringLiteral("Search in Group ") + name, true) : Set(kSearchInOff, false);
  plan.popup[kPopupHelp] = Set(QStringLiteral("Show Help"), true);
  plan.popup[kPopupPrint] = Set(QString(), false);
  plan.buttons[kButtonNewFolder] = Set(QStringLiteral("New Folder under ") + name, true);
  plan.buttons[kButtonNewTip] = Set(QStringLiteral("Add New Detail Record under ") + name, true);
  plan.buttons[kButtonModify] = Set(QStringLiteral("Rename Folder ") + name, true);
  plan.buttons[kButtonDelete] = Set(QStringLiteral("Delete Folder ") + name, true);
  plan.buttons[kButtonFind] = Set(QStringLiteral("Search"), true);
  plan.buttons[kButtonRefresh] = Set(kRefreshHint, true);
  plan.buttons[kButtonPrint] = Set(QString(), false);
  plan.buttons[kButtonExit] = Enable(true);
  plan.buttons[kButtonExpandCollapse] = Set(QString(), true);
  BookmarkRule(plan, f, false);
  // Panel 2 shows "B" only for a bookmarked folder and is cleared otherwise.
  plan.status_marker = f.favourite == QLatin1String("Y") ? QStringLiteral("B") : QString();
  plan.font_buttons = FontButtons::Hide;
  plan.after_steps = true;
}

}  // namespace

// Follows ChooseMenuCase's order up to the orphan check, so Record is asked for only when the
// choice depends on record_found. For example, an unfocused window or the tree top asks for
// nothing, and a visible results pane asks only for the folder check.
MenuLookup LookupNeeded(const MenuFacts& f) {
  if (f.page == Page::Options || f.page == Page::Help || !f.has_focus) return MenuLookup::None;
  if (f.focus_in_searchform || f.search_results_visible) return MenuLookup::FolderCheck;
  if (!f.node_selected || f.node_text == f.tree_top_name || f.node_data.contains(QLatin1String("orphan")))
    return MenuLookup::None;
  return MenuLookup::Record;
}

// The page test comes before the focus test, so the options and help pages are handled even when
// no control is focused. A found record that is neither a tip, a folder with children nor a folder
// falls through to Unchanged.
MenuCase ChooseMenuCase(const MenuFacts& f) {
  if (f.page == Page::Options || f.page == Page::Help) return MenuCase::OptionsOrHelp;
  if (!f.has_focus) return MenuCase::Unchanged;
  if (f.focus_in_searchform || f.search_results_visible) return MenuCase::SearchResults;
  if (!f.node_selected) return MenuCase::NoSelection;
  if (f.node_text == f.tree_top_name) return MenuCase::TreeTop;
  if (f.node_data.contains(QLatin1String("orphan"))) return MenuCase::Orphan;
  if (!f.record_found) return MenuCase::MissingRecord;
  if (f.is_tip) return MenuCase::Tip;
  if (f.folder_with_children) return MenuCase::FolderWithChildren;
  if (f.is_folder) return MenuCase::EmptyFolder;
  return MenuCase::Unchanged;
}

// Starts from a default plan in which every field means "leave as is"; the Unchanged case returns
// that default.
MenuPlan DecideMenuCaptions(const MenuFacts& f) {
  MenuPlan plan;
  plan.menu_case = ChooseMenuCase(f);
  switch (plan.menu_case) {
    case MenuCase::Unchanged:
      break;
    case MenuCase::OptionsOrHelp:
      CaseO(plan);
      break;
    case MenuCase::SearchResults:
      CaseR(plan, f);
      break;
    case MenuCase::NoSelection:
      CaseN(plan);
      break;
    case MenuCase::TreeTop:
      CaseT(plan, f);
      break;
    case MenuCase::Orphan:
      CaseX(plan);
      break;
    case MenuCase::MissingRecord:
      CaseM(plan, f);
      break;
    case MenuCase::Tip:
      CaseP(plan, f);
      break;
    case MenuCase::FolderWithChildren:
      CaseFolder(plan, f, true);
      break;
    case MenuCase::EmptyFolder:
      CaseFolder(plan, f, false);
      break;
  }
  return plan;
}

}  // namespace tv
