// UpdateMenuCaptions: gathers the facts of the selection and the page from
// the window, lets DecideMenuCaptions (menucaptions.h) choose, and applies
// the plan to the popup menu, the toolbar, the bookmark buttons, status
// panel 2, the font-size buttons and the data tree's drags.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "ui/menucaptions.h"

class QAction;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace tv {

class EntryTable;
struct ProgramState;

class MenuCaptions {
 public:
  struct Parts {
    QWidget* window = nullptr;  // holds the buttons, by name
    QMenu* popup = nullptr;     // the data tree's popup menu, items by name
    QStackedWidget* pc = nullptr;
    QTreeWidget* tv = nullptr;
    QWidget* search_results = nullptr;  // the search results pane
    QToolButton* wordwraptoolbutton = nullptr;
    std::array<QToolButton*, 2> font_buttons{};
    std::function<QWidget*()> focused;
    std::function<void(int panel, const QString& text)> set_status;
    std::function<bool()> quickfind_running;
    std::function<void()> cancel_quickfind;
  };

  MenuCaptions(Parts parts, EntryTable& entries, ProgramState& state);

  // Returns the plan it applied.
  MenuPlan UpdateMenuCaptions();

  QAction* Item(PopupItem item) const { return items_[item]; }
  QToolButton* Button(MenuButton button) const { return buttons_[button]; }

 private:
  MenuFacts Gather();
  void Apply(const MenuPlan& plan);

  Parts parts_;
  EntryTable& entries_;
  ProgramState& state_;
  std::array<QAction*, kPopupItemCount> items_{};
  std::array<QToolButton*, kMenuButtonCount> buttons_{};
};

}  // namespace tv
