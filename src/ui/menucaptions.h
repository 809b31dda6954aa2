// Menu captions without a window: which case the selection and the page are
// in, and what that case does to the data tree's popup items, the toolbar
// buttons (enabled state and hint), the bookmark buttons, status panel 2,
// the font-size buttons and the tree's drags. MenuCaptions (menuupdater.h)
// gathers the facts from the window and applies the plan.
//
// Cases, first match wins:
//   OptionsOrHelp       the options or the help page is shown
//   (Unchanged)         no control has the keyboard focus
//   SearchResults       the search form has the focus, or the search results pane is visible
//   NoSelection         no node selected
//   TreeTop             the node's text is the tree top name
//   Orphan              an orphan node
//   MissingRecord       the node's record is missing
//   Tip                 a tip
//   FolderWithChildren  a folder with children
//   EmptyFolder         an empty folder
//   (Unchanged)         anything else
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "store/page.h"

namespace tv {

enum class MenuCase {
  Unchanged,
  OptionsOrHelp,
  SearchResults,
  NoSelection,
  TreeTop,
  Orphan,
  MissingRecord,
  Tip,
  FolderWithChildren,
  EmptyFolder,
};

struct MenuFacts {
  Page page = Page::Text;  // the page shown
  bool has_focus = true;
  bool focus_in_searchform = false;
  bool search_results_visible = false;
  bool node_selected = false;
  QString node_text;
  QString node_data;    // TNodeData text
  QString parent_text;  // text of the node's parent node ("" for none)
  QString top_text;     // text of the tree's top node
  QString tree_top_name;
  // Filled by the caller as LookupNeeded says.
  bool record_found = false;
  bool is_tip = false;
  bool is_folder = false;
  bool folder_with_children = false;  // Check_If_Folder and the node has children
  QString favourite;                  // `favourite` of the entry table's current record
};

// What the caller must look up before deciding: nothing, only whether the
// selected node is a folder with children (case SearchResults), or the node's record.
enum class MenuLookup { None, FolderCheck, Record };
MenuLookup LookupNeeded(const MenuFacts& facts);

MenuCase ChooseMenuCase(const MenuFacts& facts);

// One control: a caption (or hint) and an enabled state; an empty optional
// leaves that property as it is.
struct ControlPlan {
  std::optional<QString> text;
  std::optional<bool> enabled;
};

enum PopupItem {
  kPopupNewFolder,
  kPopupNewTip,
  kPopupModify,
  kPopupDelete,
  kPopupBookmark,
  kPopupSearch,
  kPopupSearchIn,
  kPopupHelp,
  kPopupPrint,
  kPopupItemCount
};
// The popup items' object names, in PopupItem order.
extern const std::array<const char*, kPopupItemCount> kPopupItemNames;

enum MenuButton {
  kButtonNewFolder,
  kButtonNewTip,
  kButtonModify,
  kButtonDelete,
  kButtonFind,
  kButtonRefresh,
  kButtonPrint,
  kButtonExit,
  kButtonExpandCollapse,
  kButtonBookmarkAdd,
  kButtonBookmarkRemove,
  kMenuButtonCount
};
// The buttons' object names, in MenuButton order.
extern const std::array<const char*, kMenuButtonCount> kMenuButtonNames;

enum class FontButtons {
  Keep,
  Show,
  Hide,
  DisableWithWordWrap,  // disabled, and the word-wrap button too
  ShowIfSearchInOff,    // shown with the word-wrap button enabled when the search-in item is off
};

struct MenuPlan {
  MenuCase menu_case = MenuCase::Unchanged;
  std::array<ControlPlan, kPopupItemCount> popup{};
  std::array<ControlPlan, kMenuButtonCount> buttons{};  // text = hint
  std::optional<QString> status_marker;                 // status panel 2
  FontButtons font_buttons = FontButtons::Keep;
  bool refuse_drags = false;
  bool cancel_quickfind = false;
  // Cases MissingRecord, Tip and the two folder cases: afterwards the quick find is cancelled when the node
  // is no tip, and the hint under the mouse is shown again.
  bool after_steps = false;
};

MenuPlan DecideMenuCaptions(const MenuFacts& facts);

inline const QString kRefreshHint = QStringLiteral("Refresh Data Tree....\r\rShortcut Keys :- Ctrl + R");

}  // namespace tv
