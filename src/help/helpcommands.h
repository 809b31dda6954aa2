// The Help and About commands: the help page brought to the front (from the
// toolbar, or from the tree popup, which first selects an entry named
// "Help - UserGuide"), and the About box shown modally.
#pragma once

#include <QObject>

#include "help/aboutbox.h"

class QStackedWidget;
class QTreeWidget;

namespace tv {

class Dialogs;
class EntryDisplay;
class Settings;

class HelpCommands : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QWidget* window = nullptr;        // the About box's parent
    QTreeWidget* tree = nullptr;      // tv
    QStackedWidget* pages = nullptr;  // pc
  };
  HelpCommands(Parts parts, Settings& settings, Dialogs& dialogs, EntryDisplay& display);

  // The mail program starter of the About box (the desktop's unless a test
  // hands in its own).
  void SetMailOpener(Taboutbox::MailOpener open_mail) { open_mail_ = std::move(open_mail); }

  void helpbuttonClick();
  void popup_helpClick();
  void aboutbuttonClick();

 Q_SIGNALS:
  // The menu captions follow the page change.
  void CaptionsStale();

 private:
  Parts parts_;
  Settings& settings_;
  Dialogs& dialogs_;
  EntryDisplay& display_;
  Taboutbox::MailOpener open_mail_;
};

}  // namespace tv
