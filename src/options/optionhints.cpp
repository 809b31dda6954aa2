/*
 * Keeps a fixed table of hint groups, where each group is a set of widget object names that share
 * one text, and shows a group's text as a tooltip when the mouse moves over any member. Hook walks
 * the table, finds matching widgets anywhere under the page by object name, and installs this
 * object as their event filter with mouse tracking on. eventFilter maps the watched widget back to
 * the name it was hooked with, and HandlerName may swap that name for another. sethint then writes
 * the group's text as every member's tooltip and pops it up at the cursor. Hook may run any number
 * of times because HookOne skips widgets already recorded.
 */
#include "options/optionhints.h"

#include <QAbstractSpinBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include "platform/dialogs.h"

namespace tv {

const std::vector<OptionHintGroup>& OptionHintGroups() {
  // A function-local static is built once on first use and lives until exit, so OptionHintGroupOf
  // can hand out pointers into it.
  static const std::vector<OptionHintGroup> groups = {
      {{"Label2", "Label3", "dbf_backup_days", "UpDown2"},
       "Controls the number of days between automated Application DataFile Backup.\rThe initial default "
       "setting is every 7 days. The available range is 1-30 days."},
      {{"quick_find_label", "qf", "UpDown1", "secs_label"},
       "Setting this option determines how long the quick-find text box\ris visible for. The quick find text "
       "box is executed by pressing  the / (forward slash) key.\r\r*** Note ***\rThe quickfind option is "
       "only "
       "available when the selected item within your\rdata tree is on a text/html tip only. If the selected "
       "option is a folder, then\rquickfind is not available."},
      {{"CheckBox3"},
       "This setting will display the row/record count in the statusbar\re.g \"Entry 45 of 50\". This "
       "setting "
       "can be controlled via this setting tab\ror by one of the tool tip buttons."},
      {{"CheckBox1"},
       "Displays the current date and time in the statusbar. Also has a\rtoolbutton with which you can "
       "control "
       "the display of the clock."},
      {{"CheckBox7"},
       "If the Delete Confirmation checkbox is checked (has a tick in it) you\rwill be asked for "
       "confirmation "
       "prior to the deletion of any single node\rentry.\rIf it is unchecked, the node entry will be deleted "
       "immediately.\r\r*** Note ***\rThis setting has no effect on the deletion of multiple node entries. "
       "You\rwill always be asked for confirmation prior to the deletion of multiple nodes."},
      {{"rundbmaint"},
       "Click this button to perform Application DataFile Maintenance.\rDataFile Maintenance comprises "
       ":\r\r1. Backup copies of the Application DataFiles in use.\r2. Parent Child relationship data "
       "integrity checks.\r3. Index relinking/rebuild."},
      {{"Label18", "backup_days_to_hold", "UpDown4"},
       "This setting controls the number of days to hold backup files.\rThe default is 30 days. The "
       "available "
       "range is 1-30 days.\r\rExpired (current days to hold) backup file removal is automatic\rupon "
       "application startup."},
  };
  return groups;
}

const OptionHintGroup* OptionHintGroupOf(const QString& name) {
  // This is a linear scan in which the first group holding the name wins. For example, "UpDown2"
  // finds the first group, and "label18" finds nothing because case matters.
  for (const OptionHintGroup& g : OptionHintGroups())
    if (g.names.contains(name, Qt::CaseSensitive)) return &g;
  return nullptr;
}

namespace {

// The name a control's mouse move passes: the days-to-hold group shares
// one handler, which passes the label's name.
QString HandlerName(const QString& name) {
  // Both names belong to the same group as "Label18", so the redirect changes only the name
  // passed, not the text shown.
  if (name == QLatin1String("backup_days_to_hold") || name == QLatin1String("UpDown4"))
    return QStringLiteral("Label18");
  return name;
}

}  // namespace

OptionHints::OptionHints(QWidget* page) : QObject(page), page_(page) {
  Hook();
}

void OptionHints::HookOne(QWidget* control, const QString& name) {
  // The QPointer compares equal only while the widget lives. A control hooked by an earlier Hook
  // call is skipped, so it is never filtered twice.
  for (const auto& [w, _] : hooked_)
    if (w == control) return;
  // Without mouse tracking, MouseMove arrives only while a button is held.
  control->setMouseTracking(true);
  control->installEventFilter(this);
  hooked_.emplace_back(control, name);
}

void OptionHints::Hook() {
  for (const OptionHintGroup& g : OptionHintGroups()) {
    for (const QString& name : g.names) {
      // findChildren searches recursively, so controls added under the page after construction are
      // found on later calls. Every widget with the name is hooked.
      for (QWidget* w : page_->findChildren<QWidget*>(name)) {
        HookOne(w, name);
        if (!qobject_cast<QAbstractSpinBox*>(w)) continue;
        // The mouse over a spin box's number lands on its inner line edit, so that edit is hooked
        // under the box's name. The exception is an edit whose own name is in the table, which is
        // left to its own group.
        for (QLineEdit* number : w->findChildren<QLineEdit*>())
          if (!OptionHintGroupOf(number->objectName())) HookOne(number, name);
      }
    }
  }
}

void OptionHints::sethint(const QString& name) {
  // For a name in no group, shown_ keeps its previous text.
  if (const OptionHintGroup* g = OptionHintGroupOf(name)) {
    shown_ = ToDisplayLines(g->text);
    for (const QString& member : g->names)
      for (QWidget* w : page_->findChildren<QWidget*>(member)) w->setToolTip(shown_);
  }
  // If no group has matched yet, shown_ is empty and nothing pops up.
  if (!shown_.isEmpty()) QToolTip::showText(QCursor::pos(), shown_, page_);
}

bool OptionHints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    for (const auto& [w, name] : hooked_)
      if (w == watched) {
        sethint(HandlerName(name));
        break;
      }
  }
  // The base result is passed on, so the event still reaches the control; the filter only watches.
  return QObject::eventFilter(watched, event);
}

}  // namespace tv
