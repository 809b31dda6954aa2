// UpdateMenuCaptions: gathers the facts of the selection and the page from
// the window's controls, lets DecideMenuCaptions (menucaptions.h) choose, and applies
// the plan to the popup menu, the toolbar, the bookmark buttons, status
// panel 2, the font-size buttons and the data tree's drags.
#pragma once

#include <QString>
#include <array>

#include "ui/menucaptions.h"

class QAction;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace tv {

class EntryTable;
class QuickFind;
class StatusPanels;
struct ProgramState;

class MenuCaptions {
 public:
  struct Parts {
    std::array<QAction*, kPopupItemCount> popup_items{};  // the data tree's popup menu
    std::array<QToolButton*, kMenuButtonCount> buttons{};
    QStackedWidget* pc = nullptr;
    QTreeWidget* tv = nullptr;
    QWidget* search_results = nullptr;  // the search results pane
    QToolButton* word_wrap_button = nullptr;
    std::array<QToolButton*, 2> font_buttons{};
  };

  MenuCaptions(Parts parts, EntryTable& entries, ProgramState& state, StatusPanels& status,
               QuickFind& quickfind);

  // Returns the plan it applied.
  MenuPlan UpdateMenuCaptions();

  QAction* Item(PopupItem item) const { return parts_.popup_items[item]; }
  QToolButton* Button(MenuButton button) const { return parts_.buttons[button]; }

 private:
  MenuFacts Gather();
  void Apply(const MenuPlan& plan);

  Parts parts_;
  EntryTable& entries_;
  ProgramState& state_;
  StatusPanels& status_;
  QuickFind& quickfind_;
};

}  // namespace tv
