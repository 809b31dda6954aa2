/*
 * Fills the folder attributes page for a folder node of the data tree. Fill sets the name and
 * creation stamp. When the d_folders setting is "Y" it calls PopulateFolderTreeview, which
 * rebuilds the contents tree. That walk goes through the folder's descendants in display order,
 * counts each by its selected image and hangs each under the contents node of its parent, found
 * through the entry table. Because those lookups move the table, KeepRecord returns it to the
 * folder's record afterwards. display_folderClick stores the check box state in the settings and
 * lists or clears the contents.
 */
#include "tree/folderpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QTreeWidget>
#include <vector>

#include "platform/ansi.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/settings.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "util/text.h"

namespace tv {
namespace {

// The nodes below `node` in display order (each node, then its children).
std::vector<QTreeWidgetItem*> Descendants(const QTreeWidgetItem* node) {
  // The node itself is not included. Children go on a stack in reverse, so the first child comes
  // off first. A node with children A (which has A1) and B yields A, A1, B.
  std::vector<QTreeWidgetItem*> out;
  std::vector<QTreeWidgetItem*> pending;
  for (int c = node->childCount() - 1; c >= 0; --c) pending.push_back(node->child(c));
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.back();
    pending.pop_back();
    out.push_back(item);
    for (int c = item->childCount() - 1; c >= 0; --c) pending.push_back(item->child(c));
  }
  return out;
}

// A theme icon with a style icon as fallback. An image outside the four contents images gives an
// empty icon.
QIcon ContentsIcon(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case kContentsFolder:
      return QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirClosedIcon));
    case kContentsHtmlFolder:
      return QIcon::fromTheme(QStringLiteral("folder-remote"), style->standardIcon(QStyle::SP_DirLinkIcon));
    case kContentsTextTip:
      return QIcon::fromTheme(QStringLiteral("text-x-generic"), style->standardIcon(QStyle::SP_FileIcon));
    case kContentsHtmlTip:
      return QIcon::fromTheme(QStringLiteral("text-html"), style->standardIcon(QStyle::SP_FileLinkIcon));
    default:
      return {};
  }
}

// A negative image leaves the item without an image, and a null data string leaves it without node
// data. The item has no parent until the caller adds it.
QTreeWidgetItem* NewContentsItem(const QString& text, int image, const QString& data) {
  auto* item = new QTreeWidgetItem(QStringList(text));
  if (image >= 0) {
    SetItemImages(item, image, image, nullptr);
    item->setIcon(0, ContentsIcon(image));
  }
  if (!data.isNull()) TNodeData::Set(item, data);
  return item;
}

// Copies the application palette's colour for `role` into the tree's Base, so Window greys the
// tree and Base restores it.
void SetBase(QTreeWidget* tree, QPalette::ColorRole role) {
  QPalette p = tree->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(role));
  tree->setPalette(p);
}

// Puts the entry table back on a record when it goes out of scope: listing
// the contents seeks through the table, and the record of the folder shown
// stays the current one.
class KeepRecord {
 public:
  // The record number is taken at construction. The destructor returns to it unless it is zero or
  // less or the table is closed, and swallows exceptions because a destructor must not throw.
  explicit KeepRecord(EntryTable& entries) : entries_(entries), recno_(entries.Dbf().RecNo()) {}
  ~KeepRecord() {
    try {
      // A record that is gone leaves the table where it is.
      if (recno_ > 0 && entries_.Dbf().Active()) static_cast<void>(entries_.Dbf().Go(recno_));
    } catch (const std::exception&) {
      // Nothing to put back on.
    }
  }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

 private:
  EntryTable& entries_;
  std::int32_t recno_;
};

}  // namespace

// Counts by each descendant's normal image (folder or HTML folder); the node itself is not
// counted. A null node counts 0.
int folder_cnt(const QTreeWidgetItem* node) {
  if (!node) return 0;
  int count = 0;
  for (const QTreeWidgetItem* item : Descendants(node)) {
    const int image = ItemImage(item);
    if (image == kImageFolder || image == kImageHtmlFolder) ++count;
  }
  return count;
}

FolderAttributesPage::FolderAttributesPage(Parts parts, EntryTable& entries, Settings& settings)
    : parts_(std::move(parts)), entries_(entries), settings_(settings) {}

void FolderAttributesPage::Fill(Sender sender, const QWidget* focused) {
  const bool from_bookmarks = sender == Sender::Bookmarks;
  // Sources other than the data tree, the bookmarks or the window leave the page untouched, unless
  // the data tree has the focus.
  const bool from_tree = sender == Sender::DataTree || (focused && focused == parts_.tree);
  if (!from_tree && !from_bookmarks && sender != Sender::Window) return;  // the layout sizes the tree

  const QTreeWidgetItem* node =
      from_bookmarks && parts_.bookmarks ? parts_.bookmarks->currentItem() : parts_.tree->currentItem();
  parts_.folder_name->setText(QStringLiteral("Folder : [") + (node ? node->text(0) : QString()) +
                              QStringLiteral("]"));
  const std::string ctime = RTrim(entries_.Dbf().FieldGet(entry_field::kCtime));
  // A trimmed stamp of fewer than two characters counts as missing.
  parts_.folder_created->setText(ctime.size() < 2 ? QStringLiteral("Folder creation date not available.")
                                                  : QStringLiteral("Created : ") + FromAnsi(ctime));
  if (settings_.Flag(setting_field::kDFolders) == "Y") {
    parts_.display_folder->setChecked(true);  // `clicked` is not emitted
    // Because setChecked does not emit `clicked`, the contents are listed here directly rather
    // than through display_folderClick.
    PopulateFolderTreeview(parts_.tree->currentItem());
  }
  for (QWidget* b : parts_.text_buttons)
    if (b) b->setEnabled(false);
}

void FolderAttributesPage::display_folderClick() {
  if (!parts_.display_folder->isChecked()) {
    settings_.WriteText(setting_field::kDFolders, "N");
    parts_.contents->clear();
    SetCounts(0, 0, 0, 0);
    return;
  }
  settings_.WriteText(setting_field::kDFolders, "Y");
  PopulateFolderTreeview(parts_.tree->currentItem());
}

void FolderAttributesPage::SetCounts(int total, int folders, int texts, int htmls, bool more_folders) {
  // Each count is right-aligned in six columns. A suspended listing shows "  Sub Folders :
  // 100+".
  parts_.counts[0]->setText(QString::asprintf("Total Entries : %6d", total));
  parts_.counts[1]->setText(QString::asprintf("  Sub Folders : %6d", folders) +
                            (more_folders ? QStringLiteral("+") : QString()));
  parts_.counts[2]->setText(QString::asprintf("Text Entries  : %6d", texts));
  parts_.counts[3]->setText(QString::asprintf("HTML Entries  : %6d", htmls));
}

// The root "Folder <name> Contents" and, under it, the folder itself.
QTreeWidgetItem* FolderAttributesPage::AddFolderRoot(QTreeWidgetItem* folder) {
  // The root has no node data. The folder's own node keeps the folder's node data, and its icon
  // follows the folder's selected image.
  QTreeWidget* tvtmp = parts_.contents;
  const QString name = folder->text(0);
  QTreeWidgetItem* root =
      NewContentsItem(QStringLiteral("Folder ") + name + QStringLiteral(" Contents"), kContentsFolder, {});
  tvtmp->addTopLevelItem(root);
  const int image = ItemSelectedImage(folder) == kImageHtmlFolder ? kContentsHtmlFolder : kContentsFolder;
  QTreeWidgetItem* self = NewContentsItem(name, image, TNodeData::Get(folder));
  root->addChild(self);
  root->setExpanded(true);
  return self;
}

void FolderAttributesPage::PopulateFolderTreeview(QTreeWidgetItem* folder) {
  QTreeWidget* tvtmp = parts_.contents;
  // The normal background is restored first, so a suspended listing's grey does not carry over to
  // the next folder.
  SetBase(tvtmp, QPalette::Base);
  if (!folder) {
    tvtmp->clear();
    SetCounts(0, 0, 0, 0);
    return;
  }
  // The whole subtree is walked to count folders before anything is listed. Above the limit, only
  // the root, the folder and a notice are shown, with the counts 0 and "100+".
  if (folder_cnt(folder) > kMaxListedFolders) {
    SetBase(tvtmp, QPalette::Window);
    tvtmp->clear();
    QTreeWidgetItem* self = AddFolderRoot(folder);
    self->addChild(NewContentsItem(QStringLiteral("Folder count greater than 100...Display suspended."),
                                   kContentsFolder, {}));
    self->setExpanded(true);
    SetCounts(0, kMaxListedFolders, 0, 0, true);
    tvtmp->setCurrentItem(tvtmp->topLevelItem(0));
    return;
  }
  tvtmp->clear();
  QTreeWidgetItem* self = AddFolderRoot(folder);
  QTreeWidgetItem* root = tvtmp->topLevelItem(0);
  // A folder without children shows just the root and itself, with all counts zero.
  if (folder->childCount() == 0) {
    SetCounts(0, 0, 0, 0);
    tvtmp->setCurrentItem(root);
    return;
  }

  KeepRecord keep(entries_);
  // Turns updates back on when the function leaves, even through an exception from the entry
  // table.
  struct Repaint {
    QTreeWidget* tree;
    ~Repaint() { tree->setUpdatesEnabled(true); }
  } repaint{tvtmp};
  tvtmp->setUpdatesEnabled(false);
  // Contents nodes by node id, to find an entry's parent among them.
  QHash<long, QTreeWidgetItem*> by_id;
  // Seeds the map with the folder, so its direct children find their parent among the contents
  // nodes.
  if (const std::optional<long> id = NodeIdOf(folder)) by_id.insert(*id, self);
  QTreeWidgetItem* current = self;
  int total = 0, folders = 0, texts = 0, htmls = 0;
  for (QTreeWidgetItem* node : Descendants(folder)) {
    ++total;
    const std::optional<long> id = NodeIdOf(node);
    // Nodes without an id or a record are counted in the total but not listed.
    if (!id || !entries_.FindNode(*id)) continue;  // counted, not listed
    const long parentid = entries_.Dbf().FieldGetInt(entry_field::kParentId);
    // Looking up the parent moves the table onto the parent's record, so the keywords read are the
    // parent's name. If the parent is not among the listed nodes, or its caption differs, the item
    // goes under the previous `current`.
    if (entries_.FindNode(parentid)) {
      const QString parent_name = FromAnsi(RTrim(entries_.Dbf().FieldGet(entry_field::kKeywords)));
      const auto it = by_id.constFind(parentid);
      if (it != by_id.constEnd() && (*it)->text(0) == parent_name) current = *it;
    }
    // Example: a text tip T (id 9, parent 7) inside folder G (id 7, parent 5), which is inside
    // folder F (id 5). G goes under F's node, and T finds G through by_id[7]. The counts come to
    // total 2, folders 1, texts 1.
    int image = -1;
    switch (ItemSelectedImage(node)) {
      case kImageFolderOpen:
        image = kContentsFolder;
        ++folders;
        break;
      case kImageHtmlFolder:
        image = kContentsHtmlFolder;
        ++folders;
        break;
      case kImageTextTip:
        image = kContentsTextTip;
        ++texts;
        break;
      case kImageHtmlTip:
        image = kContentsHtmlTip;
        ++htmls;
        break;
      default:
        break;
    }
    QTreeWidgetItem* added =
        NewContentsItem(node->text(0), image, image >= 0 ? QString::number(*id) : QString());
    current->addChild(added);
    // Items with no known image get no node data and no map entry, so nothing can be placed under
    // them.
    if (image >= 0) {
      by_id.insert(*id, added);
      for (QTreeWidgetItem* p = current; p; p = p->parent()) p->setExpanded(true);
    }
  }
  tvtmp->setCurrentItem(root);
  SetCounts(total, folders, texts, htmls);
}

}  // namespace tv
