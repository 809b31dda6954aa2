// The folder attributes page: a folder's name and creation stamp, the counts
// of what lies below it (entries, sub-folders, text tips, HTML tips) and,
// when the setting d_folders is "Y", the contents tree `tvtmp` that lists
// everything below the folder. Folders with more than 100 sub-folders below
// them are not listed.
#pragma once

#include <QString>
#include <array>

#include "store/sender.h"

class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tv {

class EntryTable;
class Settings;

// Images of the contents tree's own image list.
enum ContentsImage : int {
  kContentsFolder = 1,
  kContentsTextTip = 3,
  kContentsHtmlTip = 4,
  kContentsHtmlFolder = 5,
};

// The number of folder nodes (image 1 or 3) below a node of the data tree.
int folder_cnt(const QTreeWidgetItem* node);

class FolderAttributesPage {
 public:
  struct Parts {
    QTreeWidget* tree = nullptr;       // the data tree tv
    QTreeWidget* bookmarks = nullptr;  // favourites_tv
    QTreeWidget* contents = nullptr;   // tvtmp
    QLabel* folder_name = nullptr;     // Label8
    QLabel* folder_created = nullptr;  // Label9: the creation stamp
    std::array<QLabel*, 4> counts{};   // Label10..Label13
    QCheckBox* display_folder = nullptr;
    // The word-wrap and the two font-size buttons.
    std::array<QWidget*, 3> text_buttons{};
  };

  // Folders with more sub-folders than this below them are not listed.
  static constexpr int kMaxListedFolders = 100;

  FolderAttributesPage(Parts parts, EntryTable& entries, Settings& settings);

  // Fills the page for the page change that `sender` asked for; `focused` is
  // the control with the keyboard focus. The entry table is on the folder's
  // record.
  void Fill(Sender sender, const QWidget* focused);
  // The check box "Display Folder Contents".
  void display_folderClick();
  // Fills the contents tree and the four counts for a folder node of the data tree.
  void PopulateFolderTreeview(QTreeWidgetItem* folder);

 private:
  void SetCounts(int total, int folders, int texts, int htmls, bool more_folders = false);
  QTreeWidgetItem* AddFolderRoot(QTreeWidgetItem* folder);

  Parts parts_;
  EntryTable& entries_;
  Settings& settings_;
};

}  // namespace tv
