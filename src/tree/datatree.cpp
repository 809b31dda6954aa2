#include "tree/datatree.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTreeWidget>

#include "platform/ansi.h"
#include "platform/eventpump.h"
#include "platform/statuspanels.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/page.h"
#include "store/programstate.h"
#include "tree/nodedata.h"
#include "tree/phasetrace.h"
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

// A text as the tree shows it: what the program's code page holds of it.
QString InCodePage(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return FromAnsi(ToAnsiLossy(text));
  return text;
}

}  // namespace

DataTree::DataTree(Parts parts, EntryTable& entries, ProgramState& state, StatusPanels& status,
                   EventPump& pump, QString cache_file, QString app_path)
    : parts_(std::move(parts)),
      entries_(entries),
      state_(state),
      status_(status),
      pump_(pump),
      cache_file_(std::move(cache_file)),
      app_path_(std::move(app_path)),
      cache_writer_(cache_file_, app_path_) {
  connect(&cache_writer_, &CacheWriter::Failed, this,
          [](const QString& problem) { throw TreeCacheError(problem.toStdString()); });
}

void DataTree::Pump() {
  pump_.Pump();
}

void DataTree::ResetBookmarksTree() {
  if (!parts_.bookmarks) return;
  parts_.bookmarks->clear();
  auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("Bookmarks")));
  SetItemImages(root, kImageBookmarks, kImageBookmarks, parts_.images);
  TNodeData::Set(root, QStringLiteral("0"));
  parts_.bookmarks->addTopLevelItem(root);
}

void DataTree::ReLoadTree() {
  if (busy_) return;
  const QScopedValueRollback<bool> in_progress(busy_, true);
  ++loads_;
  QTreeWidget* tv = parts_.tree;
  status_.Set(0, QStringLiteral("Refreshing Tree standby..."));
  tv->setAutoExpandDelay(-1);
  Pump();
  NodeTree tree;
  {
    BusyTree busy(tv);
    if (!entries_.Dbf().Active()) entries_.Dbf().Open();
    tv->clear();
    if (parts_.text) parts_.text->clear();
    ResetBookmarksTree();

    const auto pump = [this] { Pump(); };
    const std::vector<EntryRecord> records = entries_.ReadInParentOrder(pump);
    phase_trace::Mark("records read");
    tree = BuildTree(records, ToAnsiLossy(state_.TreeTopName), pump);
    phase_trace::Mark("tree built");
    FillTreeWidget(tv, tree, parts_.images, pump);
    phase_trace::Mark("tree widget filled");
    populated_ = true;
    if (parts_.text) parts_.text->setEnabled(true);
  }
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) tv->setCurrentItem(top);
  tv->collapseAll();
  Q_EMIT Collapsed();
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) top->setExpanded(true);
  if (parts_.pages) parts_.pages->setCurrentIndex(PageIndex(Page::TreeTop));
  Q_EMIT TopPageShown();
  tv->viewport()->update();
  phase_trace::Mark("tree shown");
  // The widget holds exactly the tree just built: no need to read it back.
  cache_writer_.Start(std::move(tree));
}

void DataTree::XML2Tree() {
  if (busy_) return;
  const QScopedValueRollback<bool> in_progress(busy_, true);
  ++loads_;
  cache_writer_.Wait();
  QTreeWidget* tv = parts_.tree;
  tv->clear();
  const QString loading = QStringLiteral("Starting Application.....Loading :");
  int count = 0;
  QString last;
  // The items are made as the file is read and go into the widget together
  // at the end.
  std::vector<QTreeWidgetItem*> items;
  QList<QTreeWidgetItem*> roots;
  try {
    // The status panel names the item being read. Only what is there when
    // window messages run can be seen, so it is set at those moments and at
    // the end rather than for every item.
    ReadTreeCacheItems(
        cache_file_,
        [&](const QString& text) {
          last = text;
          if (++count % 512 != 0) return;
          status_.Set(1, loading + text);
          Pump();
        },
        [&](int parent, QString text, int image, int selected, QString data) {
          auto* item = new DataTreeItem(InCodePage(text), image, selected, InCodePage(data), parts_.images);
          if (parent < 0)
            roots.append(item);
          else
            items[static_cast<std::size_t>(parent)]->addChild(item);
          items.push_back(item);
          return static_cast<int>(items.size()) - 1;
        });
  } catch (...) {
    qDeleteAll(roots);  // each takes its children with it
    throw;
  }
  status_.Set(1, loading + last);
  phase_trace::Mark("cache file read");
  BusyTree busy(tv);
  tv->addTopLevelItems(roots);
  populated_ = true;
  phase_trace::Mark("tree widget filled");
}

void DataTree::refreshtreetoolbuttonClick() {
  if (busy_) return;  // a click let through by the rebuild's own message loop
  QTreeWidget* tv = parts_.tree;
  if (entries_.Dbf().RecCount() <= kCacheThreshold || !QFile::exists(cache_file_)) {
    ReLoadTree();
  } else {
    try {
      XML2Tree();
    } catch (const std::exception&) {
      ReLoadTree();  // an unreadable cache file never leaves the tree empty
    }
    if (QTreeWidgetItem* top = tv->topLevelItem(0)) tv->setCurrentItem(top);
  }
  Q_EMIT Collapsed();
  if (QTreeWidgetItem* top = tv->topLevelItem(0)) top->setExpanded(true);
  Q_EMIT Refreshed();
}

void DataTree::Tree2XML() {
  cache_writer_.Wait();
  WriteTreeCache(ReadTreeWidget(parts_.tree), cache_file_, app_path_);
}

}  // namespace tv
