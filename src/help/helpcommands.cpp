/*
 * Carries out the Help and About commands on the main window's parts. The help page is made
 * current in the stacked widget, and the About box is built on the stack from the settings' title
 * and run modally.
 */
#include "help/helpcommands.h"

#include <QDesktopServices>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "platform/ansi.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/settings.h"
#include "tree/entrydisplay.h"
#include "util/text.h"

namespace tv {

HelpCommands::HelpCommands(Parts parts, Settings& settings, Dialogs& dialogs, EntryDisplay& display)
    : parts_(parts),
      settings_(settings),
      dialogs_(dialogs),
      display_(display),
      open_mail_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

void HelpCommands::helpbuttonClick() {
  parts_.pages->setCurrentIndex(PageIndex(Page::Help));
  Q_EMIT CaptionsStale();
}

void HelpCommands::popup_helpClick() {
  // The user's own guide entry, if the tree has one, is selected first.
  for (QTreeWidgetItemIterator it(parts_.tree); *it; ++it) {
    // The iterator walks every item, nested ones included, and stops at the first case-insensitive
    // match; with none, the selection stays as it was.
    if ((*it)->text(0).compare(QLatin1String("Help - UserGuide"), Qt::CaseInsensitive) == 0) {
      parts_.tree->scrollToItem(*it);
      parts_.tree->setCurrentItem(*it);
      break;
    }
  }
  parts_.pages->setCurrentIndex(PageIndex(Page::Help));
  display_.pcChange(Sender::Window);
}

void HelpCommands::aboutbuttonClick() {
  const QString title = FromAnsi(RTrim(settings_.Text(setting_field::kAppTitle)));
  // A new box is made for each command, so its one-time filling in FormActivate happens on every
  // showing.
  Taboutbox box(title, dialogs_, open_mail_, parts_.window);
  box.exec();
}

}  // namespace tv
