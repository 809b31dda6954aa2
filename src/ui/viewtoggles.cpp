/*
 * Drives the view switches: the clock in status panel 3, the user name in panel 0, the row count
 * in panel 4, word wrap and text size in the text pane, expanding the data tree, and the tree
 * pane's width. Each switch has a show method and a hide method that set the panel, the button's
 * check mark and its tooltip. The Click handlers pick one by Caller: a button press flips the
 * stored setting, an options save applies `ticked`, and start-up or display follows the stored
 * flag.
 */
#include "ui/viewtoggles.h"

#include <QEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <array>

#include "platform/statuspanels.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "store/settings.h"
#include "tree/nodedata.h"

namespace tv {
namespace {

constexpr const auto& kTextSizes = ViewToggles::kTextSizes;

// Tells when the mouse lets go of a splitter's handle: the end of a drag.
class HandleReleaseWatcher : public QObject {
 public:
  // Parented to the handle, so the watcher is deleted along with it; nothing else keeps a pointer
  // to it.
  HandleReleaseWatcher(QObject* handle, std::function<void()> released)
      : QObject(handle), released_(std::move(released)) {
    handle->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Any release on the handle fires this, a plain click included; Splitter1Released ignores
    // releases that did not end a drag.
    if (event->type() == QEvent::MouseButtonRelease) released_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> released_;
};

}  // namespace

QString ClockText(const QDateTime& when) {
  const QTime t = when.time();
  // 12-hour clock: 00:05:09 gives hour 12 and AM, and 13:07:00 gives 01:07:00 PM. The date part
  // uses the locale's day and month names; the time part has a fixed format.
  int hour = t.hour() % 12;
  if (hour == 0) hour = 12;
  return QLocale().toString(when.date(), QStringLiteral("dddd, MMMM d, yyyy")) +
         QString::asprintf(", %02d:%02d:%02d %s", hour, t.minute(), t.second(), t.hour() < 12 ? "AM" : "PM");
}

int BiggerTextSize(int points) {
  // Steps to the next entry of kTextSizes; a size not in the table, or the last entry, comes back
  // unchanged.
  for (std::size_t i = 0; i + 1 < kTextSizes.size(); ++i)
    if (kTextSizes[i] == points) return kTextSizes[i + 1];
  return points;
}

int SmallerTextSize(int points) {
  for (std::size_t i = 1; i < kTextSizes.size(); ++i)
    if (kTextSizes[i] == points) return kTextSizes[i - 1];
  return points;
}

ViewToggles::ViewToggles(Parts parts, Settings& settings, EntryTable& entries, ProgramState& state,
                         StatusPanels& status)
    : parts_(std::move(parts)), settings_(settings), entries_(entries), state_(state), status_(status) {
  // Without a `now`, the clock text is built from the current date and time.
  if (!parts_.now) parts_.now = [] { return QDateTime::currentDateTime(); };
  // Handle 1 lies between the first two panes, so the watcher exists only when there are at least
  // two panes; it calls Splitter1Released when a press on that handle ends.
  if (parts_.tree_splitter && parts_.tree_splitter->count() > 1)
    new HandleReleaseWatcher(parts_.tree_splitter->handle(1), [this] { Splitter1Released(); });
}

void ViewToggles::Status(int panel, const QString& text) {
  status_.Set(panel, text);
}

void ViewToggles::SetTreePaneWidth(int width) {
  QList<int> sizes = parts_.tree_splitter->sizes();
  if (sizes.size() < 2) return;
  // The first two panes keep their combined size: sizes 300 and 700 with width 250 become 250 and
  // 750, and a width of 1200 gives 1200 and 0.
  const int total = sizes[0] + sizes[1];
  sizes[0] = width;
  sizes[1] = std::max(0, total - width);
  parts_.tree_splitter->setSizes(sizes);
}

// ---- Clock -------------------------------------------------------------------------------

void ViewToggles::Timer2Timer() {
  Status(3, ClockText(parts_.now()));
}

void ViewToggles::TurnClockon() {
  parts_.clock_timer->start();
  parts_.clock_button->setChecked(true);
  // Filled at once, so panel 3 shows the time before the timer's first tick.
  Timer2Timer();
  settings_.StoreSwitch(setting_field::kShowClock, "Y");
}

void ViewToggles::TurnClockoff() {
  // When the timer is already stopped nothing happens, so panel 3, the button and the stored value
  // are left as they are.
  if (!parts_.clock_timer->isActive()) return;
  parts_.clock_timer->stop();
  Status(3, QString());
  parts_.clock_button->setChecked(false);
  settings_.StoreSwitch(setting_field::kShowClock, "N");
}

void ViewToggles::Displaytheclock1Click() {
  // The stored setting decides, not the button.
  if (settings_.Flag(setting_field::kShowClock) != "Y")
    TurnClockon();
  else
    TurnClockoff();
  // Brings the button into line with the timer, whatever state the click left it in.
  parts_.clock_button->setChecked(parts_.clock_timer->isActive());
}

void ViewToggles::ApplyClockSetting(const std::string& show_clock) {
  if (show_clock == "Y")
    TurnClockon();
  else if (show_clock == "N")
    TurnClockoff();
}

// ---- User name ---------------------------------------------------------------------------

void ViewToggles::ShowUserName(bool store) {
  parts_.user_name_button->setChecked(true);
  parts_.user_name_button->setToolTip(QStringLiteral("Hide - Who am I logged in as"));
  // `store` is false when the stored flag is only being replayed, so start-up and display do not
  // write it back.
  if (store) settings_.StoreSwitch(setting_field::kShowId, "Y");
  Status(0, state_.LoggedInUser);
}

void ViewToggles::HideUserName(bool store) {
  parts_.user_name_button->setChecked(false);
  parts_.user_name_button->setToolTip(QStringLiteral("Who am I logged in as"));
  if (store) settings_.StoreSwitch(setting_field::kShowId, "N");
  Status(0, QString());
}

void ViewToggles::WhoamIloggedinas1Click(Caller caller, bool ticked) {
  switch (caller) {
    // A press flips the stored flag: any value other than N counts as shown, so the name is
    // hidden.
    case Caller::Button:
      if (settings_.Flag(setting_field::kShowId) != "N")
        HideUserName(true);
      else
        ShowUserName(true);
      break;
    case Caller::OptionsSave:
      ticked ? ShowUserName(true) : HideUserName(true);
      break;
    case Caller::Startup:
    case Caller::Display:
      settings_.Flag(setting_field::kShowId) == "Y" ? ShowUserName(false) : HideUserName(false);
      break;
  }
}

// ---- Row count ---------------------------------------------------------------------------

void ViewToggles::ShowRowCount() {
  TTzDbf& t = entries_.Dbf();
  // With the table closed, the panel reads "Entry 0 of 0".
  const std::int32_t count = t.Active() ? t.RecCount() : 0;
  const std::int32_t recno = t.Active() ? t.RecNo() : 0;
  Status(4, QStringLiteral("Entry %1 of %2").arg(recno).arg(count));
  parts_.row_count_button->setChecked(true);
  parts_.row_count_button->setToolTip(count < 2 ? QStringLiteral("Hide row count")
                                                : QStringLiteral("Hide rows count"));
}

void ViewToggles::HideRowCount() {
  const std::int32_t count = entries_.Dbf().Active() ? entries_.Dbf().RecCount() : 0;
  Status(4, QString());
  parts_.row_count_button->setChecked(false);
  parts_.row_count_button->setToolTip(count < 2 ? QStringLiteral("Display row count")
                                                : QStringLiteral("Display rows count"));
}

void ViewToggles::showrecordstoolbuttonClick(Caller caller, bool ticked) {
  const std::string stored = settings_.Flag(setting_field::kShowRecs);
  switch (caller) {
    case Caller::Button:
      if (stored != "N") {
        HideRowCount();
        settings_.StoreSwitch(setting_field::kShowRecs, "N");
      } else {
        ShowRowCount();
        settings_.StoreSwitch(setting_field::kShowRecs, "Y");
      }
      break;
    case Caller::OptionsSave:
      ticked ? ShowRowCount() : HideRowCount();
      settings_.StoreSwitch(setting_field::kShowRecs, ticked ? "Y" : "N");
      break;
    case Caller::Startup:
      stored == "Y" ? ShowRowCount() : HideRowCount();
      break;
    // Display only refreshes a count that is shown; a hidden count is left alone.
    case Caller::Display:
      if (stored == "Y") ShowRowCount();
      break;
  }
}

// ---- Word wrap and text size -------------------------------------------------------------

void ViewToggles::ApplyWordWrap(bool on) {
  // WidgetWidth wraps lines at the pane's edge; NoWrap leaves long lines to scroll sideways.
  parts_.text->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  parts_.word_wrap_button->setChecked(on);
  parts_.word_wrap_button->setToolTip(on ? QStringLiteral("WordWrap - ON")
                                         : QStringLiteral("WordWrap - OFF"));
}

void ViewToggles::wordwraptoolbuttonClick() {
  // Only a stored N turns wrap on; any other value, Y included, turns it off, so each press flips
  // it.
  const bool on = settings_.Flag(setting_field::kWordRap) == "N";
  ApplyWordWrap(on);
  settings_.StoreSwitch(setting_field::kWordRap, on ? "Y" : "N");
}

void ViewToggles::bigfontbuttonClick() {
  QFont font = parts_.text->font();
  // At either end of kTextSizes, or for a size outside the table, the font keeps its size.
  font.setPointSize(BiggerTextSize(font.pointSize()));
  parts_.text->setFont(font);
}

void ViewToggles::smallfontbuttonClick() {
  QFont font = parts_.text->font();
  font.setPointSize(SmallerTextSize(font.pointSize()));
  parts_.text->setFont(font);
}

// ---- Tree expansion ----------------------------------------------------------------------

void ViewToggles::expand_collapse_tree_toolbuttonClick() {
  QTreeWidget* tv = parts_.tree;
  // The selected node's text is taken before expanding or collapsing and looked up again
  // afterwards, so the selection returns to that node.
  const QTreeWidgetItem* selected = tv->currentItem();
  const QString text = selected ? selected->text(0) : QString();
  QToolButton* button = parts_.expand_collapse_button;
  // tree_expanded_ records the last press, not the tree's real state; ClearTreeExpanded resets it
  // together with the button.
  if (tree_expanded_) {
    button->setChecked(false);
    tv->collapseAll();
    button->setToolTip(QStringLiteral("Expand Data Tree"));
    tree_expanded_ = false;
  } else {
    button->setChecked(true);
    // Repaints are suspended during expandAll, so the tree is redrawn once at the end.
    tv->setUpdatesEnabled(false);
    tv->expandAll();
    tv->setUpdatesEnabled(true);
    button->setToolTip(QStringLiteral("Collapse Data Tree"));
    tree_expanded_ = true;
  }
  if (selected) do_move2node(text);
}

void ViewToggles::do_move2node(const QString& text) {
  GetNodeByText(parts_.tree, text);
}

void ViewToggles::ClearTreeExpanded() {
  tree_expanded_ = false;
  parts_.expand_collapse_button->setChecked(false);
}

// ---- Splitters ---------------------------------------------------------------------------

void ViewToggles::Splitter1Moved() {
  sp_width_moved_ = true;  // stored once, when the drag ends
}

void ViewToggles::Splitter1Released() {
  if (!sp_width_moved_) return;
  sp_width_moved_ = false;
  const QList<int> sizes = parts_.tree_splitter->sizes();
  // With the settings table closed nothing is written, though the moved flag is already cleared.
  // The first size is the tree pane's width, which start-up reapplies from kSpWidth.
  if (sizes.isEmpty() || !settings_.Dbf().Active()) return;
  settings_.WriteInt(setting_field::kSpWidth, sizes.front());
}

void ViewToggles::Splitter4Moved() {
  // A null header is skipped; otherwise the header is repainted as the second splitter moves.
  if (parts_.bookmarks_header) parts_.bookmarks_header->update();
}

}  // namespace tv
