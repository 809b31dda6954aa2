// The bookmarks: any folder or tip can be bookmarked (the record's
// `favourite` "Y"); the bookmarks panel lists them under a root node,
// alphabetically or by how recently each was opened from the panel (the
// settings field `bsort`), opens them, and records the day of access in the
// record's `faccess`.
//
//   DoFavourites               add or remove the selected entry's bookmark
//   LoadUpFavourites           rebuild the bookmarks tree from the table
//   FavouritesSortByFrequency  access order; SortAlphabetically the other
//   sortbookmarks, cb8Click    apply / switch the order
//   favourites_tvClick         open a bookmark (writes today into faccess)
//   bmtoolbuttonClick          show or hide the panel
//   Modify_favourite, Delete_favourite, move2fav   follow the editing and
//                              the data tree's selection
//
// The commands work without the panel being shown.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class QPoint;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

class BookmarksPanel;
class EntryDisplay;
class EntryTable;
class ImageList;
class Settings;
class StatusPanels;
struct ProgramState;

class Bookmarks : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    BookmarksPanel* panel = nullptr;       // bm_panel with favourites_tv
    QTreeWidget* tree = nullptr;           // the data tree tv
    QStackedWidget* pages = nullptr;       // pc: the bookmarks page when the root is opened
    QToolButton* show_button = nullptr;    // bmtoolbutton
    QToolButton* add_button = nullptr;     // bmaddspeedbutton
    QToolButton* remove_button = nullptr;  // bmdeletespeedbutton
    const ImageList* images = nullptr;
    // Today's date: the day written into `faccess` and the day ages count to.
    std::function<QDate()> today = &QDate::currentDate;
  };

  Bookmarks(Parts parts, EntryTable& entries, Settings& settings, ProgramState& state, StatusPanels& status,
            EntryDisplay& display);

  void DoFavourites();
  void LoadUpFavourites();
  void FavouritesSortByFrequency();
  // Sorts the bookmarks tree alphabetically, at every level.
  void SortAlphabetically();
  // "Y": access order, anything else alphabetical; cb8 is set to match
  // without running its click handler.
  void sortbookmarks(const QString& bsort);
  void cb8Click();
  void move2fav(const QString& id);
  // Renames / deletes the first bookmark of node id text `id`; nothing when
  // there is none.
  void Modify_favourite(const QString& id, const QString& name);
  void Delete_favourite(const QString& id);
  void adjust_bookmarks_tv_width();
  void bmtoolbuttonClick();

  void favourites_tvClick();
  void favourites_tvKeyUp(int key);
  void favourites_tvMouseMove(const QPoint& pos);
  void favourites_tvMouseLeave();

  // The data tree shows the entry of node id text `id`: a bookmarked entry
  // selects its bookmark (move2fav); any other selects the first bookmark
  // and clears the access label. Nothing happens while the panel is hidden.
  void FollowSelection(const QString& id, bool bookmarked);

  void SetClock(std::function<QDate()> today) { parts_.today = std::move(today); }
  QTreeWidget* Tree() const;
  QTreeWidgetItem* Root() const;

 Q_SIGNALS:
  // The panel was shown or hidden: the command states follow.
  void CaptionsStale();
  // cb8 chose the order (true: access order); the options page's box follows.
  void SortOrderChosen(bool by_access);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* AddRoot();
  QTreeWidgetItem* FindBookmark(const QString& id) const;
  QTreeWidgetItem* FindEntryNode(const QString& id) const;
  bool LocateEntry(const QTreeWidgetItem* node);
  bool LocateEntry(long id);
  void ApplyOrder();
  void SetSortCaption(bool by_access);
  std::string TodayText() const;
  QString AgeText(const std::string& access_date) const;

  Parts parts_;
  EntryTable& entries_;
  Settings& settings_;
  ProgramState& state_;
  StatusPanels& status_;
  EntryDisplay& display_;
};

}  // namespace tv
