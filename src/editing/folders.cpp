/*
 * Folder commands: creating a folder under the selected node, or under a selected tip's folder,
 * and renaming a folder. Both go through AskName, which repeats the input box until a name passes
 * the command's check or the user cancels. A new folder is added to the entry table first. The
 * node id the table returns becomes the new tree item's node data, and then the tree is sorted and
 * the main display refreshed. Status panel 1 carries every refusal and is cleared on Cancel and
 * before each check.
 */
#include "editing/folders.h"

#include <QStackedWidget>
#include <QTreeWidget>
#include <optional>

#include "editing/edittext.h"
#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/statuspanels.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "util/dates.h"
#include "util/times.h"

namespace tv {
namespace {

// Shown when OK is pressed with nothing typed.
const QString kNameMissing = QStringLiteral("You must enter a folder name to continue.");

// The creation stamp: today, " - ", the time in 12-hour form.
std::string CreationStamp() {
  // The date and " - " are cut to 13 characters. A 10-character date plus " - " is exactly 13, so
  // nothing is lost.
  const std::string date = (Today() + " - ").substr(0, 13);
  return date + AmPm(TimeNow());
}

// The node id of the node by its node data; 0 for the top node.
long ParentIdOf(const QTreeWidgetItem* node) {
  return NodeIdOf(node).value_or(0);
}

}  // namespace

template <typename Refusal>
std::optional<QString> FolderCommands::AskName(const QString& title, const QString& prompt, Refusal refusal) {
  // `name` lives across the loop, so after a refusal the box comes back holding the rejected text.
  QString name;
  while (true) {
    if (!c_.dialogs.InputQuery(title, prompt, name)) {
      c_.status.Set(1, QString());
      return std::nullopt;
    }
    // An empty name is refused without calling `refusal`. The name is not trimmed, so a name of
    // blanks gets past this test.
    if (name.isEmpty()) {
      c_.status.Set(1, kNameMissing);
      continue;
    }
    c_.status.Set(1, QString());
    // A refusal's text stays in panel 1 while the box is shown again.
    if (const std::optional<QString> refused = refusal(name)) {
      c_.status.Set(1, *refused);
      continue;
    }
    return name;
  }
}

void FolderCommands::ShowRowCount() {
  Q_EMIT c_.events.RowCountStale();
}

void FolderCommands::newfoldertoolbuttonClick() {
  Q_EMIT c_.events.CaptionsStale();
  QTreeWidgetItem* target = c_.tree->currentItem();
  if (!target) return;
  const bool top = IsTreeTop(target, c_.state.TreeTopName);
  // Only the top node and folders receive a folder directly. For a tip, its parent receives the
  // new folder, and a tip with no parent ends the command.
  if (!top && !c_.entries.Check_If_Folder(RefOf(target), c_.state.TreeTopName)) {
    // A tip: its folder receives the new folder, and stays selected.
    if (!target->parent()) return;
    target = target->parent();
    c_.tree->setCurrentItem(target);
  }
  // The receiving node's own id is the parent checked for duplicates. The top node counts as 0.
  const long parentid = top ? 0 : ParentIdOf(target);
  const QString receiver = TrimEnd(target->text(0));
  const std::optional<QString> typed = AskName(
      QStringLiteral("Create New Folder"), QStringLiteral("Create New Folder under Node : ") + receiver,
      [&](const QString& name) -> std::optional<QString> {
        // The stored form (cut to 60 characters) is what is checked, so two long names that share
        // their first 60 characters count as duplicates.
        if (const std::optional<QString> c = FirstUnstorableCharacter(name)) return UnstorableMessage(*c);
        // The name as the field keeps it is what must be unique.
        if (c_.entries.HasDuplicate(parentid, ToAnsiLossy(StoredName(name)), EntryKind::Folder))
          return QStringLiteral("Unable to create folder....Duplicate found");
        return std::nullopt;
      });
  if (typed) {
    NewEntry entry;
    entry.parentid = ParentIdOf(target);
    // The full typed name is stored, while the tree item shows the cut form.
    entry.keywords = ToAnsiLossy(*typed);
    entry.is_folder = true;
    entry.ctime = CreationStamp();
    // AddEntry's returned id is attached to the item, so later lookups from the tree find this
    // entry.
    const long nodeid = c_.entries.AddEntry(entry);

    auto* node = new QTreeWidgetItem(QStringList(StoredName(*typed)));
    SetItemImages(node, kImageFolder, kImageFolderOpen, c_.images);
    TNodeData::Set(node, QString::number(nodeid));
    target->addChild(node);
    c_.tree->setCurrentItem(node);
    c_.tree->scrollToItem(node);
    // Sorting comes after selecting, so the new item stays current wherever it sorts to.
    SortTreeWidget(c_.tree);
    c_.tree->viewport()->update();
    c_.display.tvClick(Sender::Window);
    c_.pages->setCurrentIndex(PageIndex(Page::FolderAttributes));
    c_.display.pcChange(Sender::Window);
  }
  // Runs on Cancel too.
  ShowRowCount();
}

void FolderCommands::RenameFolder(QTreeWidgetItem* node, long nodeid) {
  if (!c_.entries.Check_If_Folder(RefOf(node), c_.state.TreeTopName)) return;
  // The parent id is read from the table's current record once Check_If_Folder has accepted the
  // node.
  const long parentid = c_.entries.Dbf().FieldGetInt(entry_field::kParentId);
  const QString current = node->text(0);
  while (true) {
    const std::optional<QString> typed = AskName(
        QStringLiteral("Rename Folder Name [") + current + QStringLiteral("]"),
        QStringLiteral("Current Name is - ") + current, [&](const QString& name) -> std::optional<QString> {
          // Renaming refuses names that are too long instead of cutting them. A 61-character name
          // is refused.
          if (name.size() > kMaxNameLength) return QStringLiteral("Maximum - 60 characters exceeded");
          if (const std::optional<QString> c = FirstUnstorableCharacter(name)) return UnstorableMessage(*c);
          // Unlike creation's check, the folder's own id goes along with the name.
          if (c_.entries.HasDuplicate(parentid, ToAnsiLossy(name), EntryKind::Folder, nodeid))
            return QStringLiteral("Unable to rename folder....Duplicate found");
          return std::nullopt;
        });
    if (!typed) return;
    // When the entry cannot be found, the box is asked again, starting empty because AskName's
    // text is local to each call.
    if (!c_.entries.LocateNode(nodeid)) continue;
    c_.entries.UpdateEntry(nodeid, ToAnsiLossy(*typed));
    // The typed name is used untrimmed, both in the table and as the caption.
    if (node->text(0) != *typed) node->setText(0, *typed);
    c_.tree->viewport()->update();
    Q_EMIT c_.events.FolderRenamed(QString::number(nodeid), *typed);
    SortTreeWidget(c_.tree);
    c_.display.tvClick(Sender::Window);
    // After the display, which clears the panel: the user sees it was saved.
    c_.status.Set(1, QStringLiteral("Folder Name Altered and Saved to Disk."));
    return;
  }
}

}  // namespace tv
