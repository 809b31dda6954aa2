#include "tree/datatree.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "platform/ansi.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/nodedata.h"
#include "store/programstate.h"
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
  QTreeWidget* tv = parts_.tv;
  if (parts_.set_status) parts_.set_status(0, QStringLiteral("Refreshing Tree standby..."));
  tv->setAutoExpandDelay(-1);
  if (parts_.pump) parts_.pump();
  {
    BusyTree busy(tv);
    if (!entries_.Dbf().Active()) entries_.Dbf().Open();
    tv->clear();
    if (parts_.tzMemo1) parts_.tzMemo1->clear();
    ResetBookmarksTree();

    const std::vector<EntryRecord> records = entries_.ReadInParentOrder(parts_.pump);
    const NodeTree tree = BuildTree(records, ToAnsiLossy(state_.TreeTopName), parts_.pump);
    FillTreeWidget(tv, tree, parts_.images, parts_.pump);
    populated_ = true;
    if (parts_.tzMemo1) parts_.tzMemo1->setEnabled(true);
  }
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) tv->setCurrentItem(top);
  tv->collapseAll();
  if (parts_.tree_collapsed) parts_.tree_collapsed();
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) top->setExpanded(true);
  if (parts_.show_page) parts_.show_page(4);
  if (parts_.page_shown) parts_.page_shown();
  tv->viewport()->update();
  Tree2XML();
}

void DataTree::XML2Tree() {
  QTreeWidget* tv = parts_.tv;
  tv->clear();
  int count = 0;
  const NodeTree tree = ReadTreeCache(cache_file_, [&](const QString& text) {
    if (parts_.set_status) parts_.set_status(1, QStringLiteral("Starting Application.....Loading :") + text);
    if (parts_.pump && ++count % 512 == 0) parts_.pump();
  });
  BusyTree busy(tv);
  FillTreeWidget(tv, tree, parts_.images, parts_.pump);
  populated_ = true;
}

void DataTree::Tree2XML() {
  WriteTreeCache(ReadTreeWidget(parts_.tv), cache_file_, app_path_);
}

}  // namespace tv
