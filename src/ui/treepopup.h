// The data tree's popup menu ("PopupMenu1").
#pragma once

#include <array>

#include "ui/menucaptions.h"

class QAction;
class QMenu;
class QWidget;

namespace tv {

class TreePopup {
 public:
  explicit TreePopup(QWidget* tree);

  QMenu* Menu() const { return menu_; }
  // The items MenuCaptions sets, in PopupItem order.
  const std::array<QAction*, kPopupItemCount>& Items() const { return items_; }
  QAction* Item(PopupItem item) const { return items_[item]; }

 private:
  QMenu* menu_ = nullptr;
  std::array<QAction*, kPopupItemCount> items_{};
};

}  // namespace tv
