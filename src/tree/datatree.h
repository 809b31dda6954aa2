// The data tree subsystem: builds the tree `tv` from the entry table
// (ReLoadTree), loads it from the cache file (XML2Tree) and writes the cache
// file (Tree2XML). The window owns it and hands it the parts it works on.
#pragma once

#include <QObject>
#include <QString>

#include "tree/cachewriter.h"

class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;

namespace tv {

class EntryTable;
class EventPump;
class ImageList;
class StatusPanels;
struct ProgramState;

class DataTree : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QTreeWidget* tree = nullptr;       // tv
    QTreeWidget* bookmarks = nullptr;  // favourites_tv, emptied by a rebuild
    QPlainTextEdit* text = nullptr;    // tzMemo1, emptied by a rebuild
    QStackedWidget* pages = nullptr;   // pc; a rebuild shows the tree top page
    const ImageList* images = nullptr;
  };

  DataTree(Parts parts, EntryTable& entries, ProgramState& state, StatusPanels& status, EventPump& pump,
           QString cache_file, QString app_path);

  // Tables of more records than this load the tree from the cache file.
  static constexpr int kCacheThreshold = 100;

  // Rebuilds the tree from the entry table, then starts writing the cache
  // file on a thread of its own: the window goes on meanwhile. A write that
  // fails throws TreeCacheError on the window's thread when it is over (the
  // application's error report shows it).
  void ReLoadTree();
  // Replaces the tree by the cache file's content (after a write under way).
  // Throws when the file cannot be read; the caller decides whether to
  // rebuild instead.
  void XML2Tree();
  // Writes the tree to the cache file (after a write under way); throws when
  // it cannot be written.
  void Tree2XML();
  // The toolbar's Refresh: rebuilds the tree, or reloads it from the cache
  // file when the table is large and the file is there.
  void refreshtreetoolbuttonClick();

  const QString& CacheFile() const { return cache_file_; }
  // Whether a rebuild or a cache load is under way: they let pending window
  // messages run, and nothing may start another one inside them.
  bool Busy() const { return busy_; }
  // How many times the tree was filled (built from the table or loaded from
  // the cache file).
  int Loads() const { return loads_; }
  // Whether the tree was built or loaded in this run (nothing to cache before).
  bool Populated() const { return populated_; }

  QTreeWidget* Widget() const { return parts_.tree; }

 Q_SIGNALS:
  // A rebuild collapsed the tree.
  void Collapsed();
  // A rebuild showed the tree top page.
  void TopPageShown();
  // A refresh is over: the selected entry is shown again.
  void Refreshed();

 private:
  void ResetBookmarksTree();
  void Pump();
  Parts parts_;
  EntryTable& entries_;
  ProgramState& state_;
  StatusPanels& status_;
  EventPump& pump_;
  QString cache_file_;
  QString app_path_;
  CacheWriter cache_writer_;
  bool populated_ = false;
  bool busy_ = false;
  int loads_ = 0;
};

}  // namespace tv
