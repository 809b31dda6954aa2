// The entry display: showing the selected entry of the data tree on the
// right (tvClick): a plain-text tip in the text pane, an HTML tip in the web
// view through the page file (TzMemo1DblClick), a folder on the folder
// attributes page, an orphan on the orphan page and the top node on the tree
// top page; and the page change handler (pcChange) that sets the buttons and
// labels of the page shown.
//
// Handlers take the control that asked (the sender) and act by it.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/page.h"
#include "store/sender.h"

class QLabel;
class QObject;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace tv {

class Dialogs;
class EntryTable;
class FolderAttributesPage;
class StatusPanels;
struct ProgramState;

// The highlight of a term in an HTML page: every occurrence of `pattern`,
// found without regard to case, becomes the pattern as given inside a span
// drawn white on red. Texts in the program's code page; an empty pattern
// changes nothing.
std::string HighlightMarkup(std::string_view text, std::string_view pattern);

// The page file or its directory cannot be made or written.
class PageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EntryDisplay : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QStackedWidget* pages = nullptr;        // pc
    QTreeWidget* tree = nullptr;            // the data tree tv
    QTreeWidget* search_results = nullptr;  // stv, which shows its own hits
    QPlainTextEdit* text = nullptr;         // tzMemo1
    QWidget* web = nullptr;                 // the web view wb
    QLabel* treetop_title = nullptr;        // "Data Tree", becomes the top name
    QLabel* treetop_hint = nullptr;         // the descriptor hint
    QLabel* orphan_attributes = nullptr;    // Label15
    QLabel* message = nullptr;              // the quick find bar's errmsg
    // Clock, user-name and row-count buttons.
    std::array<QWidget*, 3> status_buttons{};
    // Word-wrap, smaller-text and bigger-text buttons.
    std::array<QWidget*, 3> text_buttons{};
    std::array<QWidget*, 2> font_buttons{};
  };

  // `page_dir` is the private directory of the page file.
  EntryDisplay(Parts parts, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
               FolderAttributesPage& folder_page, StatusPanels& status, QString page_dir);

  void tvClick(Sender sender);
  // Shows the current record's text in the web view. Asked by the search
  // results, the page keeps the text's letter case; otherwise it is lowered.
  // A `highlight` term is marked in it (HighlightMarkup).
  void TzMemo1DblClick(Sender sender, const QString& highlight = QString());
  void pcChange(Sender sender);

  // The page file ("blah.htm" in the page directory).
  QString PageFile() const;
  const QString& PageDirectory() const { return page_dir_; }

 Q_SIGNALS:
  // The selection or the page changed: the menu captions follow.
  void CaptionsStale();
  // The row count names the entry shown.
  void RowCountStale();
  // An entry was shown: its node id text and whether it is bookmarked.
  void EntryShown(const QString& id, bool bookmarked);
  // The user asked for the data integrity check of an entry whose record is gone.
  void IntegrityCheckWanted();
  // The options page was shown.
  void OptionsShown();

 private:
  void ShowPage(Page page, Sender sender);
  QWidget* Focused() const;
  void SetTextButtons(bool enabled);
  void FollowBookmarks(const QString& id);
  bool LocateEntry(long id);

  Parts parts_;
  EntryTable& entries_;
  ProgramState& state_;
  Dialogs& dialogs_;
  FolderAttributesPage& folder_page_;
  StatusPanels& status_;
  QString page_dir_;
};

}  // namespace tv
