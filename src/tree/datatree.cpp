#include "tree/datatree.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTreeWidget>

#include "platform/ansi.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/programstate.h"
#include "tree/nodedata.h"
#include "tree/treebuild.h"
#include "tree/treecache.h"
#include "tree/treewidget.h"

namespace tv {
namespace {

// Wait cursor and suspended repainting for the length of a build, also when
// it ends in an error.
class BusyTree {
 public:
  explicit BusyTree(QTreeWidget* tree) : tree_(tree) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tree_->setUpdatesEnabled(false);
  }
  ~BusyTree() {
    tree_->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
  }
  BusyTree(const BusyTree&) = delete;
  BusyTree& operator=(const BusyTree&) = delete;

 private:
  QTreeWidget* tree_;
};

}  // namespace

DataTree::DataTree(Parts parts, EntryTable& entries, ProgramState& state, QString cache_file,
                   QString app_path)
    : parts_(std::move(parts)),
      entries_(entries),
      state_(state),
      cache_file_(std::move(cache_file)),
      app_path_(std::move(app_path)) {}

void DataTree::ResetBookmarksTree() {
  if (!parts_.favourites_tv) return;
  parts_.favourites_tv->clear();
  auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("Bookmarks")));
  SetItemImages(root, kImageBookmarks, kImageBookmarks, parts_.images);
  TNodeData::Set(root, QStringLiteral("0"));
  parts_.favourites_tv->addTopLevelItem(root);
}

void DataTree::ReLoadTree() {
  if (busy_) return;
  const QScopedValueRollback<bool> in_progress(busy_, true);
  ++loads_;
  QTreeWidget* tv = parts_.tv;
  if (parts_.set_status) parts_.set_status(0, QStringLiteral("Refreshing Tree standby..."));
  tv->setAutoExpandDelay(-1);
  if (parts_.pump) parts_.pump();
  NodeTree tree;
  {
    BusyTree busy(tv);
    if (!entries_.Dbf().Active()) entries_.Dbf().Open();
    tv->clear();
    if (parts_.tzMemo1) parts_.tzMemo1->clear();
    ResetBookmarksTree();

    const std::vector<EntryRecord> records = entries_.ReadInParentOrder(parts_.pump);
    tree = BuildTree(records, ToAnsiLossy(state_.TreeTopName), parts_.pump);
    FillTreeWidget(tv, tree, parts_.images, parts_.pump);
    populated_ = true;
    if (parts_.tzMemo1) parts_.tzMemo1->setEnabled(true);
  }
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) tv->setCurrentItem(top);
  tv->collapseAll();
  if (parts_.tree_collapsed) parts_.tree_collapsed();
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) top->setExpanded(true);
  if (parts_.show_page) parts_.show_page(Page::TreeTop);
  if (parts_.page_shown) parts_.page_shown();
  tv->viewport()->update();
  // The widget holds exactly the tree just built: no need to read it back.
  WriteTreeCache(tree, cache_file_, app_path_);
}

void DataTree::XML2Tree() {
  if (busy_) return;
  const QScopedValueRollback<bool> in_progress(busy_, true);
  ++loads_;
  QTreeWidget* tv = parts_.tv;
  tv->clear();
  const QString loading = QStringLiteral("Starting Application.....Loading :");
  int count = 0;
  QString last;
  // The status panel names the item being read. Only what is there when
  // window messages run can be seen, so it is set at those moments and at
  // the end rather than for every item.
  const NodeTree tree = ReadTreeCache(cache_file_, [&](const QString& text) {
    last = text;
    if (++count % 512 != 0) return;
    if (parts_.set_status) parts_.set_status(1, loading + text);
    if (parts_.pump) parts_.pump();
  });
  if (parts_.set_status) parts_.set_status(1, loading + last);
  BusyTree busy(tv);
  FillTreeWidget(tv, tree, parts_.images, parts_.pump);
  populated_ = true;
}

void DataTree::Tree2XML() {
  WriteTreeCache(ReadTreeWidget(parts_.tv), cache_file_, app_path_);
}

}  // namespace tv
