// The data tree subsystem: builds the tree `tv` from the entry table
// (ReLoadTree), loads it from the cache file (XML2Tree) and writes the cache
// file (Tree2XML). The window owns it and hands it the parts it works on.
#pragma once

#include <QString>
#include <functional>

#include "store/page.h"

class QTreeWidget;
class QPlainTextEdit;

namespace tv {

class EntryTable;
class ImageList;
struct ProgramState;

class DataTree {
 public:
  struct Parts {
    QTreeWidget* tv = nullptr;
    QTreeWidget* favourites_tv = nullptr;
    QPlainTextEdit* tzMemo1 = nullptr;
    const ImageList* images = nullptr;
    std::function<void(int panel, const QString& text)> set_status;
    std::function<void(Page page)> show_page;
    // Lets pending window messages run (throttled by the caller).
    std::function<void()> pump;
    // A rebuild collapsed the tree: the expand/collapse button's state goes.
    std::function<void()> tree_collapsed;
    // A rebuild showed the tree top page: the page change handler and the
    // menu captions follow.
    std::function<void()> page_shown;
  };

  DataTree(Parts parts, EntryTable& entries, ProgramState& state, QString cache_file, QString app_path);

  // Rebuilds the tree from the entry table, then writes the cache file.
  void ReLoadTree();
  // Replaces the tree by the cache file's content. Throws when the file
  // cannot be read; the caller decides whether to rebuild instead.
  void XML2Tree();
  // Writes the tree to the cache file; throws when it cannot be written.
  void Tree2XML();

  const QString& CacheFile() const { return cache_file_; }
  // Whether a rebuild or a cache load is under way: they let pending window
  // messages run, and nothing may start another one inside them.
  bool Busy() const { return busy_; }
  // How many times the tree was filled (built from the table or loaded from
  // the cache file).
  int Loads() const { return loads_; }
  // Whether the tree was built or loaded in this run (nothing to cache before).
  bool Populated() const { return populated_; }

 private:
  void ResetBookmarksTree();
  Parts parts_;
  EntryTable& entries_;
  ProgramState& state_;
  QString cache_file_;
  QString app_path_;
  bool populated_ = false;
  bool busy_ = false;
  int loads_ = 0;
};

}  // namespace tv
