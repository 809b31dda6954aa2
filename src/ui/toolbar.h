// The main window's toolbar strip: the command buttons on the left and the
// small panel of view switches on the right.
#pragma once

#include <array>

#include "ui/menucaptions.h"

class QToolBar;
class QToolButton;
class QWidget;

namespace tv {

class MainToolbar {
 public:
  // Builds the strip ("toolbarpanel") under `parent`.
  explicit MainToolbar(QWidget* parent);

  QWidget* Strip() const { return strip_; }
  // The buttons MenuCaptions sets, in MenuButton order.
  std::array<QToolButton*, kMenuButtonCount> MenuButtons() const;

  // The command buttons and the view switches, enabled or not together.
  void SetEnabled(bool on);
  void SetBookmarkButtonsEnabled(bool on);
  void HideFontButtons();
  // The hints that announce the shortcuts of the program-wide commands.
  void SetShortcutHints();

  // Command buttons.
  QToolButton* new_folder = nullptr;
  QToolButton* new_tip = nullptr;
  QToolButton* modify = nullptr;
  QToolButton* remove = nullptr;
  QToolButton* find = nullptr;
  QToolButton* print = nullptr;
  QToolButton* refresh = nullptr;
  QToolButton* help = nullptr;
  QToolButton* bookmarks = nullptr;
  QToolButton* bookmark_add = nullptr;
  QToolButton* bookmark_remove = nullptr;
  QToolButton* about = nullptr;
  QToolButton* options = nullptr;
  QToolButton* exit = nullptr;
  // View switches.
  QToolButton* clock = nullptr;
  QToolButton* row_count = nullptr;
  QToolButton* user_name = nullptr;
  QToolButton* expand_collapse = nullptr;
  QToolButton* word_wrap = nullptr;
  QToolButton* smaller_text = nullptr;
  QToolButton* bigger_text = nullptr;

 private:
  QWidget* strip_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QWidget* switches_ = nullptr;
};

}  // namespace tv
