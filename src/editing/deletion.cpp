/*
 * Deletes the selected tree entry. Delete_Nodes finds the node's record and sends a tip or
 * childless folder to DeleteSingle, and a folder with children to DeleteFamily. Both paths mark
 * the nodes that will go with the marked image, keeping their old images in saved_images_, and put
 * them back when the answer is No. The family path removes each marked node's record through
 * RemoveRecord, then deletes the tree node with its subtree and packs the table. It also turns the
 * window's controls off, with a scope guard that turns them on again on any exit.
 */
#include "editing/deletion.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/eventpump.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "util/text.h"

namespace tv {
namespace {

// The node and every node below it, each before its children.
std::vector<QTreeWidgetItem*> Family(QTreeWidgetItem* node) {
  // The explicit stack gives pre-order without recursion, because children are pushed last-first
  // and so pop first-first. For A with children B and C, where B has child D: pop A and push C, B;
  // pop B and push D; pop D; pop C. The result is A, B, D, C.
  std::vector<QTreeWidgetItem*> family;
  std::vector<QTreeWidgetItem*> pending{node};
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.back();
    pending.pop_back();
    family.push_back(item);
    for (int i = item->childCount() - 1; i >= 0; --i) pending.push_back(item->child(i));
  }
  return family;
}

// Names compared ignoring the case of A to Z only.
bool SameAsciiName(std::string_view a, std::string_view b) {
  // Only A to Z are folded, so "Abc" matches "aBC", while bytes above 127 must be equal exactly.
  // Different lengths fail before any comparison.
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

// As a Tool window it is top-level, so the centring uses the window's geometry. With a null window
// it stays where Qt places it.
Tdeletion_form::Tdeletion_form(QWidget* window)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("deletion_form"));
  setFixedSize(310, 70);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("Deletion is in Progress..........standby"), this);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  setAutoFillBackground(true);
  if (window) move(window->geometry().center() - rect().center());
}

// The tip flag is read from the record LocateRecord has just made current. A node whose record is
// missing or orphaned gets a red message and nothing is deleted.
void Deletion::Delete_Nodes(QTreeWidgetItem* node) {
  if (!node) return;
  if (!LocateRecord(node)) {
    ShowMessage(QStringLiteral("Unable to locate Data. Run Data Integrity Check to remove."), Qt::red);
    return;
  }
  const bool tip = c_.entries.Dbf().FieldGetBool(entry_field::kIsTip);
  if (tip || node->childCount() == 0)
    DeleteSingle(node, tip);
  else
    DeleteFamily(node);
}

// Clearing first means only the latest marking can be undone. A folder whose record says it is a
// tip is marked alone, even when it has children. marked_count_ is the number of nodes marked, for
// example 4 for a folder with three nodes below it, and it feeds the progress text.
void Deletion::MarkFamilyToDelete(QTreeWidgetItem* node) {
  saved_images_.clear();
  const bool single = node->childCount() == 0 || c_.entries.Check_If_Tip(RefOf(node), c_.state.TreeTopName);
  const std::vector<QTreeWidgetItem*> marked = single ? std::vector<QTreeWidgetItem*>{node} : Family(node);
  for (QTreeWidgetItem* item : marked) {
    saved_images_.insert(item, {ItemImage(item), ItemSelectedImage(item)});
    if (!single && item->childCount() > 0) item->setExpanded(true);
    SetItemImages(item, kImageMarked, kImageMarked, c_.images);
  }
  marked_count_ = static_cast<int>(marked.size());
}

// The whole subtree is walked, but only nodes with a saved entry are restored. Erasing each entry
// makes a second call do nothing. For a folder, updates are suspended so that the tree repaints
// once rather than once per node.
void Deletion::UnMarkFamilyToDelete(QTreeWidgetItem* node) {
  const bool folder = node->childCount() > 0;
  if (folder) c_.tree->setUpdatesEnabled(false);
  for (QTreeWidgetItem* item : Family(node)) {
    const auto saved = saved_images_.constFind(item);
    if (saved == saved_images_.constEnd()) continue;
    SetItemImages(item, saved->first, saved->second, c_.images);
    saved_images_.erase(saved);
  }
  if (folder) c_.tree->setUpdatesEnabled(true);
  c_.tree->scrollToItem(node);
}

// Marking and asking happen only when DeleteConfirmation is on. With it off the entry goes at
// once.
void Deletion::DeleteSingle(QTreeWidgetItem* node, bool tip) {
  const QString name = node->text(0);
  if (c_.state.DeleteConfirmation) {
    MarkFamilyToDelete(node);
    Repaint();
    const QString question = (tip ? QStringLiteral("Delete Entry ") : QStringLiteral("Delete Folder ")) +
                             name + QStringLiteral(" as marked?\r") +
                             (tip ? QStringLiteral("Selecting YES will permanently remove the Entry.")
                                  : QStringLiteral("Selecting YES will permanently remove this Entry."));
    if (!Ask(question)) {
      UnMarkFamilyToDelete(node);
      return;
    }
  }
  // Only the tree is switched off: the work is short and lets no messages run.
  const bool hold_tree = !tip || !c_.state.DeleteConfirmation;
  // The scope guard re-enables the tree on every exit from here on, exceptions included.
  if (hold_tree) c_.tree->setEnabled(false);
  const auto tree_on = qScopeGuard([&] {
    if (hold_tree) c_.tree->setEnabled(true);
  });
  // The record must go before the node, because RemoveRecord reads the node's id and text.
  RemoveRecord(node);
  delete node;
  c_.entries.PackTable(false);
  Repaint();
  Q_EMIT c_.events.RowCountStale();
  c_.display.tvClick(Sender::Window);
}

// This path always asks, whatever DeleteConfirmation says. With the setting off, the question
// gains an extra line.
void Deletion::DeleteFamily(QTreeWidgetItem* node) {
  const QString name = node->text(0);
  MarkFamilyToDelete(node);
  Repaint();
  QString question = QStringLiteral("Delete Folder ") + name +
                     QStringLiteral(" and all SUB Folder and detail entries (records) as marked?\r");
  if (!c_.state.DeleteConfirmation)
    question += QStringLiteral("Confirmation required when deleting Multiple Entries!!\r");
  question += QStringLiteral("Selecting YES will permanently remove all Entries.");
  if (!Ask(question)) {
    UnMarkFamilyToDelete(node);
    return;
  }

  // The splash lives on the stack, so it disappears when the function returns on any path.
  Tdeletion_form splash(c_.window);
  splash.show();
  c_.controls.TurnOffEverything();
  // Whatever happens, the window is usable again afterwards.
  auto restore = qScopeGuard([&] {
    c_.message->clear();
    c_.controls.TurnOnEverything();
  });

  // The set is taken before the walk, and no node leaves the tree during it.
  const QString progress =
      QStringLiteral("Deleting...") + QString::number(marked_count_) + QStringLiteral(" entries...Standby");
  // Pumping each step lets the splash and the progress text repaint. Nodes not showing the marked
  // image are skipped, so a folder marked alone keeps its children's records. With marked_count_ 5
  // the text reads "Deleting...5 entries...Standby".
  for (QTreeWidgetItem* item : Family(node)) {
    c_.pump.Pump();
    if (ItemImage(item) != kImageMarked) continue;
    c_.tree->setCurrentItem(item);
    ShowMessage(progress, Qt::darkGreen);
    RemoveRecord(item);
  }
  // The nodes are about to be deleted, so their pointers must not stay in the map.
  saved_images_.clear();

  const auto remove_nodes = [&] {
    c_.tree->setCurrentItem(node);
    delete node;  // its children go with it
    Repaint();
  };
  // The two settings differ only in order: the nodes are removed before or after the table is
  // packed.
  if (c_.state.DeleteConfirmation) {
    ShowMessage(QStringLiteral("Deleting...Finalising"), Qt::darkGreen);
    remove_nodes();
    c_.entries.PackTable(true);
  } else {
    c_.entries.PackTable(true);
    remove_nodes();
  }
  Q_EMIT c_.events.RowCountStale();
  Q_EMIT c_.events.CaptionsStale();
  c_.message->clear();
  c_.controls.TurnOnEverything();
  // Clearing the message and turning the controls on are done explicitly above, so the guard is
  // dismissed to avoid doing them twice.
  restore.dismiss();
  splash.close();
  c_.display.tvClick(Sender::Window);
}

// On success the entry table is left on the node's record. Callers read fields from that record.
bool Deletion::LocateRecord(const QTreeWidgetItem* node) {
  // The node data is read as it stands: an orphan's "orphan:" text is no id.
  if (IsOrphanNode(node)) return false;
  const std::optional<long> id = NodeIdOf(node);
  return id && c_.entries.LocateNode(*id);
}

void Deletion::RemoveRecord(const QTreeWidgetItem* node) {
  if (!LocateRecord(node)) return;
  TTzDbf& t = c_.entries.Dbf();
  // The record is removed only if its right-trimmed keywords match the node's text converted to
  // ANSI, ignoring ASCII case. Otherwise the id points at another entry.
  if (!SameAsciiName(RTrim(t.FieldGet(entry_field::kKeywords)), ToAnsiLossy(node->text(0)))) return;
  // The bookmark flag is read before DeleteCurrent, while the record is still current.
  const bool bookmarked = RTrim(t.FieldGet(entry_field::kFavourite)) == "Y";
  c_.entries.DeleteCurrent();
  // The bookmark goes once the record has.
  if (bookmarked) Q_EMIT c_.events.FavouriteDeleted(TNodeData::Get(node));
}

// Only Yes counts; No or closing the dialog both mean no.
bool Deletion::Ask(const QString& question) {
  return c_.dialogs.MessageDlg(QStringLiteral("Confirm"), question, Dialogs::Kind::Confirmation,
                               Dialogs::Yes | Dialogs::No) == Dialogs::Answer::Yes;
}

void Deletion::ShowMessage(const QString& text, Qt::GlobalColor colour) {
  QPalette palette = c_.message->palette();
  palette.setColor(QPalette::WindowText, colour);
  c_.message->setPalette(palette);
  c_.message->setText(text);
}

void Deletion::Repaint() {
  c_.tree->viewport()->update();
}

}  // namespace tv
