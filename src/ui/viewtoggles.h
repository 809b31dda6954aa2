// The status bar's clock, user name and row count, and the view switches of
// the small toolbar panel: word wrap, text size, expanding the whole tree,
// and the splitters. The clock, user name, row count and word wrap are
// preferences written to the settings table the moment they change.
//
// Handlers that several controls call act by who called (Caller): the
// button toggles and stores; the start-up applies the stored value without
// writing it; the options page's Save applies its check box and stores it;
// the entry display only refreshes.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

class QPlainTextEdit;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace tv {

class EntryTable;
class Settings;
class StatusPanels;
struct ProgramState;

// The clock panel's text: "dddd, mmmm d, yyyy, hh:mm:ss AM/PM".
QString ClockText(const QDateTime& when);

// Text sizes the two buttons step through.
int BiggerTextSize(int points);
int SmallerTextSize(int points);

class ViewToggles {
 public:
  // The text pane's sizes, smallest to biggest, in points.
  static constexpr std::array<int, 5> kTextSizes = {8, 10, 12, 14, 16};
  enum class Caller { Button, Startup, OptionsSave, Display };

  struct Parts {
    QToolButton* clock_button = nullptr;
    QToolButton* row_count_button = nullptr;
    QToolButton* user_name_button = nullptr;
    QToolButton* expand_collapse_button = nullptr;
    QToolButton* word_wrap_button = nullptr;
    QPlainTextEdit* text = nullptr;  // the text pane tzMemo1
    QTreeWidget* tree = nullptr;     // the data tree
    QTimer* clock_timer = nullptr;
    QSplitter* tree_splitter = nullptr;   // data tree pane | pages
    QWidget* bookmarks_header = nullptr;  // the bookmarks pane's top strip
    std::function<QDateTime()> now;       // the clock's source
  };

  ViewToggles(Parts parts, Settings& settings, EntryTable& entries, ProgramState& state,
              StatusPanels& status);

  // Clock.
  void TurnClockon();
  void TurnClockoff();
  void Displaytheclock1Click();
  void Timer2Timer();
  // Start-up: "Y" switches the clock on, "N" off, anything else leaves it.
  void ApplyClockSetting(const std::string& show_clock);

  // User name; `ticked` is the options page's check box.
  void WhoamIloggedinas1Click(Caller caller, bool ticked = false);
  // Row count; `ticked` is the options page's check box.
  void showrecordstoolbuttonClick(Caller caller, bool ticked = false);

  void wordwraptoolbuttonClick();
  void ApplyWordWrap(bool on);
  void smallfontbuttonClick();
  void bigfontbuttonClick();

  void expand_collapse_tree_toolbuttonClick();
  // Selects the first node, in absolute order, whose text equals `text`
  // ignoring case.
  void do_move2node(const QString& text);
  // A rebuild collapsed the tree.
  void ClearTreeExpanded();
  bool TreeExpanded() const { return tree_expanded_; }

  // The tree pane's width is written to the settings once a drag of its
  // splitter ends, not at every step of it.
  void Splitter1Moved();
  // Start-up: the stored width of the tree pane.
  void SetTreePaneWidth(int width);
  void Splitter1Released();
  void Splitter4Moved();

 private:
  void ShowUserName(bool store);
  void HideUserName(bool store);
  void ShowRowCount();
  void HideRowCount();
  void Status(int panel, const QString& text);

  Parts parts_;
  Settings& settings_;
  EntryTable& entries_;
  ProgramState& state_;
  StatusPanels& status_;
  bool tree_expanded_ = false;
  bool sp_width_moved_ = false;
};

}  // namespace tv
