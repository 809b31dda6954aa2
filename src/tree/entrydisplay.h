// The entry display: showing the selected entry of the data tree on the
// right (tvClick): a plain-text tip in the text pane, an HTML tip in the web
// view through the page file (TzMemo1DblClick), a folder on the folder
// attributes page, an orphan on the orphan page and the top node on the tree
// top page; and the page change handler (pcChange) that sets the buttons and
// labels of the page shown.
//
// Handlers take the control that asked (the sender) and act by its name:
// "tv" the data tree, "stv" the search results tree, "mainform" the window,
// "favourites_tv" the bookmarks tree.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <stdexcept>

#include "store/page.h"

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
struct ProgramState;

// The page file or its directory cannot be made or written.
class PageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EntryDisplay {
 public:
  struct Parts {
    QStackedWidget* pc = nullptr;
    QTreeWidget* tv = nullptr;
    QPlainTextEdit* tzMemo1 = nullptr;
    QWidget* wb = nullptr;            // the web view
    QLabel* treetop_title = nullptr;  // "Data Tree", becomes the top name
    QLabel* treetop_label = nullptr;  // the descriptor hint
    QLabel* Label15 = nullptr;        // the orphan's attributes
    QLabel* errmsg = nullptr;         // the quick find bar's message
    // Clock, user-name and row-count buttons.
    std::array<QWidget*, 3> status_buttons{};
    // Word-wrap, smaller-text and bigger-text buttons.
    std::array<QWidget*, 3> text_buttons{};
    std::array<QWidget*, 2> font_buttons{};
    std::function<QWidget*()> focused;  // the control with the keyboard focus
    std::function<void(int panel, const QString& text)> set_status;
    std::function<void()> update_menu_captions;
    std::function<void()> refresh_row_count;
    // The bookmarks panel follows the selection: the entry's node id text and
    // whether it is bookmarked.
    std::function<void(const QString& id, bool bookmarked)> follow_bookmarks;
    // The data integrity check offered for an entry whose record is gone.
    std::function<void()> integrity_check;
    // The options page was shown.
    std::function<void()> options_shown;
  };

  // `page_dir` is the private directory of the page file.
  EntryDisplay(Parts parts, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
               FolderAttributesPage& folder_page, QString page_dir);

  void tvClick(QObject* sender);
  void TzMemo1DblClick(QObject* sender);
  void pcChange(QObject* sender);

  // The page file ("blah.htm" in the page directory).
  QString PageFile() const;
  const QString& PageDirectory() const { return page_dir_; }

 private:
  void ShowPage(Page page, QObject* sender);
  void SetTextButtons(bool enabled);
  void FollowBookmarks(const QString& id);
  bool LocateEntry(long id);

  Parts parts_;
  EntryTable& entries_;
  ProgramState& state_;
  Dialogs& dialogs_;
  FolderAttributesPage& folder_page_;
  QString page_dir_;
};

}  // namespace tv
