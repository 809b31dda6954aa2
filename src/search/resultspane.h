// The search results pane under the data tree ("stvPanel"): its title
// ("Label19"), the close button ("searchdeletebutton"), the results tree
// `stv` and its popup menu ("PopupMenu2"). It keeps one results node per
// search (the searches of searchform.h add them), each with a node per tip
// found; clicking a hit selects the entry in the data tree and shows it with
// the searched term highlighted (Move2NodeID).
//
//   stv                               node data
//   Search                      (24)  "0"
//     Search Results Global (x) (13)  the search's summary
//       <tip name>            (9/11)  the tip's node id
//     Search Results - Group [f] (13)
//       ...
//
// The pane is shown from the first search that found something until its
// last results node is deleted or the close button is pressed. It also owns
// the search commands (searchcommands.h).
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <memory>

#include "store/sender.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tv {

class DetailsPanels;
class Dialogs;
class EntryDisplay;
class EntryTable;
class ImageList;
class QuickFind;
class SearchCommands;
class Settings;
class StatusPanels;
struct ProgramState;
struct SearchHit;

class SearchResultsPane : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QTreeWidget* tree = nullptr;       // the data tree tv
    QStackedWidget* pages = nullptr;   // pc
    DetailsPanels* details = nullptr;  // the "Details :" panels of four pages
    QPlainTextEdit* text = nullptr;    // tzMemo1
    QLabel* message = nullptr;         // errmsg
    QWidget* word_wrap_button = nullptr;
    // Clock, user-name and row-count buttons.
    std::array<QWidget*, 3> status_buttons{};
    std::array<QWidget*, 2> font_buttons{};
    QAction* popup_search = nullptr;     // the data tree's popup items
    QAction* popup_search_in = nullptr;  // popup_search_in_category
    const ImageList* images = nullptr;
  };
  // What the search commands and forms use besides.
  struct Services {
    EntryTable& entries;
    Settings& settings;
    ProgramState& state;
    StatusPanels& status;
    EntryDisplay& display;
    QuickFind& quickfind;
  };

  SearchResultsPane();
  ~SearchResultsPane() override;
  // Hands the pane what it drives once the window has built its subsystems.
  void Attach(Parts parts, const Services& services);

  QWidget* Panel() const { return panel_; }
  QTreeWidget* Tree() const { return tree_; }
  QLabel* Title() const { return title_; }
  QMenu* Popup() const { return popup_; }
  QTreeWidget* DataTree() const { return parts_.tree; }
  QPlainTextEdit* TextPane() const { return parts_.text; }
  SearchCommands& Commands() const { return *commands_; }
  void Hide();
  bool Visible() const;

  // ---- Building, for the searches -----------------------------------------------------
  // The number of results nodes.
  int ResultsCount() const;
  // Collapses the tree, makes the root when the tree is empty and adds a
  // results node under it, selected and in view; the tree stops repainting
  // until the search ends.
  QTreeWidgetItem* BeginResults(const QString& text);
  void AddHit(QTreeWidgetItem* results, const SearchHit& hit);
  // A search that found nothing: its node goes, and the pane when it is empty.
  void DropResults(QTreeWidgetItem* results);
  // A search that found something: the summary goes into its node, the pane
  // is shown (`global`: 210 pixels high, the root selected), the tree
  // collapsed with the root open.
  void ShowResults(QTreeWidgetItem* results, const QString& summary, bool global);
  // Ends the searches' pause of repainting.
  void Repaint();

  // ---- Handlers -----------------------------------------------------------------------------
  // Selects the data tree's node of entry `name` with node data `id_text`;
  // asked by the bookmarks it opens the node, asked by the results it shows
  // the entry with the search's pattern highlighted.
  void Move2NodeID(const QString& name, const QString& id_text, Sender asked_by);
  void stvClick();
  void stvKeyUp(int key);
  void stvMouseMove(const QPoint& pos);
  void stvMouseLeave();
  void stvEnter();
  void stvChange();
  void PopupMenu2Popup(QTreeWidgetItem* node);
  void DeleteSearchResult1Click();
  void searchdeletebuttonClick();

  // The text between the (n-1)-th and the n-th `separator` of `text` (the
  // text before the first one for n = 1); empty when there are fewer than n.
  static QString Msplit(const QString& text, QChar separator, int n);

 Q_SIGNALS:
  // The menu captions must follow (after a hit is shown, the pane closed).
  void CaptionsStale();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* Root() const;
  bool IsResultsNode(const QTreeWidgetItem* node) const;
  QString PatternOf(const QTreeWidgetItem* results) const;
  void ShowHit();
  void UpdateTitle();

  QWidget* panel_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* delete_panel_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QMenu* popup_ = nullptr;
  QTreeWidgetItem* popup_node_ = nullptr;  // the results node the popup acts on
  Parts parts_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<SearchCommands> commands_;
  bool drags_before_ = false;  // whether the data tree started drags before the pane showed
};

}  // namespace tv
