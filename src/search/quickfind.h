// Quick find: the bar under the toolbar with its message ("errmsg"), the
// "Quick Find :" box, its countdown ("qt") and the countdown timer
// ("Timer1"); finding a term in the tip shown and stepping through its
// occurrences with the N key; and the two texts the searches leave for that:
// the quick-find pattern and the last search (term and flags).
//
// The box is open from the "/" key until Enter, Escape or the end of the
// countdown (QuickFindSecs + 1 ticks of one second, whether or not the user
// types). While it is open the main window's keys are left to the box.
//
// Keys: "/" (through the window's key preview, ui/formkeys.h), Escape and
// Enter in the box and N in the text pane (an application event filter). The box, its label and countdown sit
// at the left edge of the pages (they follow the splitter) and move to the bottom of the bar when a search
// starts while the box is up.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QWidget;

namespace tv {

class EntryDisplay;
class EntryTable;
class StatusPanels;
struct ProgramState;

// The last global or group search: its term as typed (right-trimmed) and
// the options of its last examined match.
struct LastSearch {
  QString term;
  bool match_case = false;
  bool all_combinations = false;
};

class QuickFind : public QObject {
 public:
  // What quick find reads and drives, handed over once the window has built
  // its subsystems.
  struct Parts {
    QTreeWidget* tree = nullptr;        // the data tree tv
    QStackedWidget* pages = nullptr;    // pc
    QPlainTextEdit* text = nullptr;     // tzMemo1
    QWidget* web = nullptr;             // wb
    QWidget* search_results = nullptr;  // the search results pane
    QWidget* about_button = nullptr;    // keys act only while it is enabled
  };

  // Builds the bar ("quickfindbar") under `parent`.
  QuickFind(QWidget* parent, StatusPanels& status);
  ~QuickFind() override;
  void Attach(Parts parts, EntryTable& entries, ProgramState& state, EntryDisplay& display);

  QWidget* Bar() const { return bar_; }
  // The bar's message label ("errmsg").
  QLabel* Message() const { return message_; }
  QLineEdit* Box() const { return box_; }
  QLabel* Countdown() const { return countdown_; }
  // The countdown timer, one tick a second (tests may make it faster).
  QTimer* Timer() const { return countdown_timer_; }

  // Whether a quick find is counting down.
  bool Running() const;
  // Hides the box, its label and countdown, and stops the countdown.
  void Hide();
  // Hides it and clears the notice panel.
  void Cancel();

  // The quick-find pattern: highlighted and stepped through in the entry shown.
  const QString& Pattern() const { return pattern_; }
  void SetPattern(const QString& pattern) { pattern_ = pattern; }
  LastSearch& Last() { return last_search_; }

  // ---- Handlers ------------------------------------------------------------------
  // The "/" key: opens the box for the selected tip, or says why not.
  void StartQuickFind();
  void quickfind_boxKeyUp(int key);
  void Timer1Timer();
  // N in the text pane: the next occurrence of the quick-find pattern, or,
  // while the box is shown, of the last search term (nextbuttonClick).
  void TzMemo1KeyDown(int key);
  void nextbuttonClick();
  // Whether the current record, found by `id_text` through the NODEID tag,
  // has that node id.
  bool dofind(const QString& id_text);

  // A search starts: the box, label and countdown move to the bottom of the bar.
  void MoveToBarBottom();
  // The splitter between the tree pane and the pages moved.
  void Splitter1Moved();
  // The window was resized.
  void FormResize();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Label at `x` (the left edge of the pages), countdown 66 and box 90 pixels
  // to its right; at the top of the bar, or `bottom`: box 20, label and
  // countdown 18 pixels above its bottom edge.
  void Place(bool bottom);
  int PagesLeft() const;
  // Closes the box when the countdown has run out.
  void Close();
  // Looks for `what` in the text pane from `from` on and selects it (the
  // selection starting `skip` characters into the occurrence, `length` long).
  bool SelectNext(const QString& what, int from, bool match_case, int skip, int length);
  int NextFrom() const;

  StatusPanels& status_;
  Parts parts_;
  EntryTable* entries_ = nullptr;
  ProgramState* state_ = nullptr;
  EntryDisplay* display_ = nullptr;
  QWidget* bar_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* box_ = nullptr;
  QLabel* countdown_ = nullptr;
  QTimer* countdown_timer_ = nullptr;
  bool at_bottom_ = false;

  QString pattern_;
  LastSearch last_search_;
  int ticks_ = 0;
  int remembered_node_ = -1;  // the absolute index of the node selected when the box opened
};

}  // namespace tv
