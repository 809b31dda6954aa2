/*
 * Builds the main window's toolbar strip in a horizontal layout: a fixed QToolBar with fourteen
 * command buttons on the left, a stretch, and a separate panel of seven view switches on the
 * right. MenuCaptions relabels some of these buttons. Their widget names come from
 * kMenuButtonNames, and MenuButtons hands them over as an array indexed by MenuButton. The other
 * methods only enable, disable or hide buttons, or set tooltips, so they can be called at any time
 * after the constructor has run.
 */
#include "ui/toolbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "platform/dialogs.h"
#include "platform/imagelist.h"
#include "platform/widgetnames.h"

namespace tv {
namespace {

// A command button's icon from the desktop icon theme (a style icon where
// the theme has none), above its caption: beside it, the fourteen buttons
// would not fit a window on a 1366 pixel screen, and the last ones (About,
// Options, Exit) would go into the toolbar's overflow menu.
void SetIcon(QToolButton* button, const char* theme, QStyle::StandardPixmap fallback) {
  QIcon icon = QIcon::fromTheme(QLatin1String(theme));
  // QIcon::fromTheme gives a null icon when the theme has no icon of that name; the style's
  // standard pixmap then stands in, so no button is drawn without an icon.
  if (icon.isNull()) icon = QApplication::style()->standardIcon(fallback);
  button->setIcon(icon);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

}  // namespace

MainToolbar::MainToolbar(QWidget* parent) {
  strip_ = Named(new QWidget(parent), "toolbarpanel");
  auto* h = new QHBoxLayout(strip_);
  h->setContentsMargins(2, 2, 2, 2);
  toolbar_ = Named(new QToolBar(strip_), "toolbar");
  toolbar_->setMovable(false);
  QWidget* t = toolbar_;
  // Buttons that MenuCaptions relabels take their widget names from kMenuButtonNames; help,
  // bookmarks, about and options are not among MenuButtons and use literal names.
  new_folder = NewToolButton(t, kMenuButtonNames[kButtonNewFolder], QStringLiteral("New Folder"));
  new_tip = NewToolButton(t, kMenuButtonNames[kButtonNewTip], QStringLiteral("New Tip"));
  modify = NewToolButton(t, kMenuButtonNames[kButtonModify], QStringLiteral("Modify"));
  remove = NewToolButton(t, kMenuButtonNames[kButtonDelete], QStringLiteral("Delete"));
  find = NewToolButton(t, kMenuButtonNames[kButtonFind], QStringLiteral("Search"));
  print = NewToolButton(t, kMenuButtonNames[kButtonPrint], QStringLiteral("Print"));
  refresh = NewToolButton(t, kMenuButtonNames[kButtonRefresh], QStringLiteral("Refresh"));
  help = NewToolButton(t, "helpbutton", QStringLiteral("Help"));
  bookmarks = NewToolButton(t, "bmtoolbutton", QStringLiteral("BookMarks"));
  bookmark_add = NewToolButton(t, kMenuButtonNames[kButtonBookmarkAdd], QStringLiteral("Add"));
  bookmark_remove = NewToolButton(t, kMenuButtonNames[kButtonBookmarkRemove], QStringLiteral("Remove"));
  about = NewToolButton(t, "aboutbutton", QStringLiteral("About"));
  options = NewToolButton(t, "optionsbutton", QStringLiteral("Options"), QStringLiteral("Program Options"));
  exit = NewToolButton(t, kMenuButtonNames[kButtonExit], QStringLiteral("Exit"));
  // The order of this list sets the left-to-right order on screen; the MenuButton indices play no
  // part in it.
  for (QToolButton* b : {new_folder, new_tip, modify, remove, find, print, refresh, help, bookmarks,
                         bookmark_add, bookmark_remove, about, options, exit})
    toolbar_->addWidget(b);
  // Runs before the SetIcon calls below, which look up each name with QIcon::fromTheme.
  UseDesktopIconTheme();
  SetIcon(new_folder, "folder-new", QStyle::SP_FileDialogNewFolder);
  SetIcon(new_tip, "document-new", QStyle::SP_FileIcon);
  SetIcon(modify, "document-properties", QStyle::SP_FileDialogDetailedView);
  SetIcon(remove, "edit-delete", QStyle::SP_TrashIcon);
  SetIcon(find, "edit-find", QStyle::SP_FileDialogContentsView);
  SetIcon(print, "document-print", QStyle::SP_DialogSaveButton);
  SetIcon(refresh, "view-refresh", QStyle::SP_BrowserReload);
  SetIcon(help, "help-browser", QStyle::SP_DialogHelpButton);
  SetIcon(bookmarks, "user-bookmarks", QStyle::SP_DirLinkIcon);
  SetIcon(bookmark_add, "list-add", QStyle::SP_DialogYesButton);
  SetIcon(bookmark_remove, "list-remove", QStyle::SP_DialogNoButton);
  SetIcon(about, "help-about", QStyle::SP_MessageBoxInformation);
  SetIcon(options, "preferences-system", QStyle::SP_ComputerIcon);
  SetIcon(exit, "application-exit", QStyle::SP_DialogCloseButton);
  h->addWidget(toolbar_);
  // The stretch takes the spare width, so the switches panel stays at the right edge however wide
  // the window is.
  h->addStretch(1);

  // The switches have their own widget, so SetEnabled can turn them on and off together with the
  // toolbar while the strip itself stays enabled.
  switches_ = Named(new QWidget(strip_), "smalltoolbarpanel");
  auto* s = new QHBoxLayout(switches_);
  s->setContentsMargins(0, 0, 0, 0);
  QWidget* p = switches_;
  clock = NewToolButton(p, "displayclocktoolbutton", QStringLiteral("Clock"), {}, true);
  row_count = NewToolButton(p, "showrecordstoolbutton", QStringLiteral("Rows"), {}, true);
  user_name = NewToolButton(p, "displayuidtoolbutton", QStringLiteral("User"), {}, true);
  expand_collapse =
      NewToolButton(p, kMenuButtonNames[kButtonExpandCollapse], QStringLiteral("Expand"), {}, true);
  word_wrap = NewToolButton(p, "wordwraptoolbutton", QStringLiteral("Wrap"), {}, true);
  smaller_text = NewToolButton(p, "smallfontbutton", QStringLiteral("A-"));
  bigger_text = NewToolButton(p, "bigfontbutton", QStringLiteral("A+"));
  for (QToolButton* b : {clock, row_count, user_name, expand_collapse, word_wrap, smaller_text, bigger_text})
    s->addWidget(b);
  h->addWidget(switches_);
}

std::array<QToolButton*, kMenuButtonCount> MainToolbar::MenuButtons() const {
  // Value-initialised, so any index not assigned below holds nullptr; each slot is set by its own
  // index, so the order of the assignments does not matter.
  std::array<QToolButton*, kMenuButtonCount> buttons{};
  buttons[kButtonNewFolder] = new_folder;
  buttons[kButtonNewTip] = new_tip;
  buttons[kButtonModify] = modify;
  buttons[kButtonDelete] = remove;
  buttons[kButtonFind] = find;
  buttons[kButtonRefresh] = refresh;
  buttons[kButtonPrint] = print;
  buttons[kButtonExit] = exit;
  buttons[kButtonExpandCollapse] = expand_collapse;
  buttons[kButtonBookmarkAdd] = bookmark_add;
  buttons[kButtonBookmarkRemove] = bookmark_remove;
  return buttons;
}

void MainToolbar::SetEnabled(bool on) {
  // In Qt, disabling a parent also disables its children, so these two calls reach all twenty-one
  // buttons.
  toolbar_->setEnabled(on);
  switches_->setEnabled(on);
}

void MainToolbar::SetBookmarkButtonsEnabled(bool on) {
  // Start-up calls this with false just after turning everything on, so the two bookmark buttons
  // stay off until something calls it with true.
  bookmark_add->setEnabled(on);
  bookmark_remove->setEnabled(on);
}

void MainToolbar::HideFontButtons() {
  // Hidden rather than disabled: a hidden widget takes no room in the switches layout, so the
  // panel shrinks to the other five switches.
  smaller_text->hide();
  bigger_text->hide();
}

void MainToolbar::SetShortcutHints() {
  // Only these five buttons get a shortcut hint here; each text uses \r as its line break and goes
  // through ToDisplayLines before it reaches the tooltip.
  exit->setToolTip(ToDisplayLines(QStringLiteral("Exit Program....\r\rCtrl + Q - Ctrl + X")));
  options->setToolTip(
      ToDisplayLines(QStringLiteral("Program Options/Preferences....\r\rCtrl + P - Ctrl + O")));
  about->setToolTip(ToDisplayLines(QStringLiteral("About....\r\rCtrl + A")));
  refresh->setToolTip(ToDisplayLines(QStringLiteral("Refresh Data Tree....\r\rCtrl + R")));
  help->setToolTip(ToDisplayLines(QStringLiteral("Display Program Help/OverView....\r\rCtrl + H")));
}

}  // namespace tv
