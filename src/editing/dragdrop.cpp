/*
 * Moves an entry by drag and drop in the data tree. An event filter on the tree's viewport turns
 * drag-enter and drag-move events into a cursor choice through tvDragOver and DecideCursor, and
 * drops into tvDragDrop. tvDragDrop runs its refusal checks, finds the source record, checks for
 * duplicates, asks when confirmations are on, and checks the destination's record through
 * TargetRefusal. It then writes the new parentid with MoveEntry and moves the node under the
 * destination. The entry table's current record is shared state: lookups move it, so the source's
 * record number is captured first and the duplicate check puts it back.
 */
#include "editing/dragdrop.h"

#include <QDropEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>

#include "editing/edittext.h"
#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/statuspanels.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "store/settings.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "util/text.h"

namespace tv {
namespace {

// Pixels from the top or bottom edge within which a drag scrolls the tree.
constexpr int kScrollEdge = 10;

// These two texts go to status panel 0, either directly or as TargetRefusal's result.
const QString kCannotFindTarget = QStringLiteral("Cannot find TargetNode ID");
const QString kDataError = QStringLiteral("Data error...cannot update node move");

// Whether `node` lies below `ancestor` (at any depth).
bool IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
  // The walk starts at the parent, so a node is never below itself.
  for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// A top-level node gives an empty text.
QString ParentText(const QTreeWidgetItem* node) {
  return node->parent() ? node->parent()->text(0) : QString();
}

// The entry's name as the node shows it: an orphan's text without its
// " - (" + id + ") - Orphan" suffix.
QString NameOf(const QTreeWidgetItem* node, long nodeid) {
  const QString text = node->text(0);
  if (!IsOrphanNode(node)) return text;
  // With nodeid 42 the suffix is " - (42) - Orphan", so "Notes - (42) - Orphan" yields "Notes".
  // Text without that exact suffix is returned whole.
  const QString suffix = QStringLiteral(" - (%1) - Orphan").arg(nodeid);
  return text.endsWith(suffix) ? text.left(text.size() - suffix.size()) : text;
}

}  // namespace

// Drag and drop events are delivered to the viewport, not to the tree widget itself.
DragDrop::DragDrop(EditContext& context) : c_(context) {
  c_.tree->viewport()->installEventFilter(this);
}

// A drag from another widget or application has a different or null source, and is ignored.
bool DragDrop::FromTree(const QObject* source) const {
  return source && (source == c_.tree || source == c_.tree->viewport());
}

// Returning true for every drag event keeps the tree's own drag handling out. DragEnter resets the
// cursor to NoDrop, and a Keep answer leaves the last cursor shown. Drags are ignored while the
// table is inactive or empty. A drop is accepted whether or not the move happened, and its action
// reports the result.
bool DragDrop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      TTzDbf& t = c_.entries.Dbf();
      if (!FromTree(e->source()) || !t.Active() || t.RecCount() < 1) {
        e->ignore();
        return true;
      }
      if (event->type() == QEvent::DragEnter) last_cursor_ = Cursor::NoDrop;
      const Cursor cursor = tvDragOver(e->position().toPoint());
      if (cursor != Cursor::Keep) last_cursor_ = cursor;
      // A refused place is still accepted, with the no-drop cursor, so that
      // the drop there can say why.
      e->setDropAction(last_cursor_ == Cursor::MayDrop ? DataTreeWidget::kAllowedDrop
                                                       : DataTreeWidget::kRefusedDrop);
      e->accept();
      return true;
    }
    case QEvent::DragLeave:
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      if (!FromTree(e->source())) {
        e->ignore();
        return true;
      }
      const bool moved = tvDragDrop(e->position().toPoint());
      e->setDropAction(moved ? DataTreeWidget::kAllowedDrop : DataTreeWidget::kRefusedDrop);
      e->accept();
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

// The lookup moves the table to the node's record. The folder flag wins over the tip flag, and a
// record with neither, or no record, gives None.
DragDrop::Kind DragDrop::KindOf(const QTreeWidgetItem* node) {
  const std::optional<long> id = NodeIdOf(node);
  if (!id || !c_.entries.LocateNode(*id)) return Kind::None;
  TTzDbf& t = c_.entries.Dbf();
  if (t.FieldGetBool(entry_field::kIsFolder)) return Kind::Folder;
  return t.FieldGetBool(entry_field::kIsTip) ? Kind::Tip : Kind::None;
}

// ---- Dragging over the tree ---------------------------------------------------------------

DragDrop::Cursor DragDrop::tvDragOver(const QPoint& pos) {
  // The dragged node is taken to be the current item. Expanding happens only when the kDrgExpand
  // setting is "Y".
  QTreeWidgetItem* source = c_.tree->currentItem();
  QTreeWidgetItem* destination = c_.tree->itemAt(pos);
  const Cursor cursor = DecideCursor(source, destination);
  if (source && destination && c_.settings.Flag(setting_field::kDrgExpand) == "Y") {
    ExpandWhileDragging(destination);
    ExpandWhileDragging(source);
  }
  ScrollAtEdges(pos);
  return cursor;
}

// This only guides the cursor, and tvDragDrop repeats its own checks. A tip may not go onto the
// top, onto a node of its own name or onto its parent. Example: a tip under folder A dropped on
// folder B: if B is also under A the parents match, so only a folder may take it; otherwise
// anything but a tip may. A folder may not go onto a node of its own name, or onto the top when it
// already sits directly under it, or into its own subtree.
DragDrop::Cursor DragDrop::DecideCursor(QTreeWidgetItem* source, QTreeWidgetItem* destination) {
  const QString& top = c_.state.TreeTopName;
  if (!source || !destination || IsTreeTop(source, top)) return Cursor::NoDrop;
  c_.status.Set(1, QString());
  const Kind from = KindOf(source);
  const Kind onto = KindOf(destination);
  // An orphan takes nothing; the drop says so.
  if (IsOrphanNode(destination)) return Cursor::NoDrop;
  const QString text = destination->text(0);
  const bool onto_top = IsTreeTop(destination, top);
  if (from == Kind::Tip) {
    if (onto_top || text == source->text(0) || text == ParentText(source)) return Cursor::NoDrop;
    if (ParentText(destination) != ParentText(source))
      return onto == Kind::Tip ? Cursor::NoDrop : Cursor::MayDrop;
    return onto == Kind::Folder ? Cursor::MayDrop : Cursor::NoDrop;
  }
  if (from == Kind::Folder) {
    const bool source_at_top = source->parent() && IsTreeTop(source->parent(), top);
    if (text == source->text(0) || (onto_top && source_at_top)) return Cursor::NoDrop;
    // A folder over the top elsewhere keeps whatever cursor was last shown.
    if (onto_top) return Cursor::Keep;
    if (onto != Kind::Folder) return Cursor::NoDrop;
    // Nothing inside the folder's own subtree can take it.
    return IsBelow(destination, source) ? Cursor::NoDrop : Cursor::MayDrop;
  }
  return Cursor::NoDrop;
}

void DragDrop::ExpandWhileDragging(QTreeWidgetItem* node) {
  // Leaves and already-open nodes are left alone. Otherwise the whole subtree below the node is
  // opened.
  if (node->childCount() == 0 || node->isExpanded()) return;
  c_.tree->expandRecursively(c_.tree->indexFromItem(node));
  c_.tree->viewport()->update();
}

void DragDrop::ScrollAtEdges(const QPoint& pos) {
  QScrollBar* bar = c_.tree->verticalScrollBar();
  // With a viewport 300 pixels high, y below 10 scrolls up one step, y of 290 or more scrolls
  // down, and anything else does nothing.
  if (pos.y() < kScrollEdge)
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (pos.y() >= c_.tree->viewport()->height() - kScrollEdge)
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  else
    return;
  c_.tree->viewport()->update();
}

// ---- The drop -----------------------------------------------------------------------------

void DragDrop::Refuse(const QString& text) {
  QPalette palette = c_.message->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  c_.message->setPalette(palette);
  c_.message->setText(text);
}

// Places with the no-drop cursor still get drops, so every rule is checked again here and each
// refusal is explained in red.
bool DragDrop::tvDragDrop(const QPoint& pos) {
  QTreeWidgetItem* source = c_.tree->currentItem();
  QTreeWidgetItem* destination = c_.tree->itemAt(pos);
  const QString& top = c_.state.TreeTopName;
  // No source, no destination, or dragging the top fails silently after clearing panel 1.
  if (!source || !destination || IsTreeTop(source, top)) {
    c_.status.Set(1, QString());
    return false;
  }
  const QString source_text = source->text(0);
  const QString target_text = destination->text(0);
  if (IsOrphanNode(destination)) {
    Refuse(QStringLiteral("Orphan Nodes cannot accept entries."));
    return false;
  }
  if (destination == source || destination == source->parent()) {
    Refuse(QStringLiteral("Destination node is the same as the source node."));
    return false;
  }
  if (destination->parent() && IsTreeTop(destination->parent(), top) && target_text == top) {
    Refuse(QStringLiteral("Already a child of ") + top);
    return false;
  }
  if (IsBelow(destination, source)) {
    Refuse(QStringLiteral("Folder ") + target_text + QStringLiteral(" is a child of Folder ") + source_text);
    return false;
  }
  const bool onto_top = IsTreeTop(destination, top);
  // A destination whose record is missing gives None and passes this check. TargetRefusal catches
  // it later.
  if (!onto_top && KindOf(destination) == Kind::Tip) {
    Refuse(QStringLiteral("Destination is NOT a folder"));
    return false;
  }

  const bool orphan = IsOrphanNode(source);
  const std::optional<long> id = NodeIdOf(source);
  // A source with no readable id or record fails with no message.
  if (!id || !c_.entries.FindNode(*id)) return false;
  TTzDbf& t = c_.entries.Dbf();
  const bool folder = t.FieldGetBool(entry_field::kIsFolder);
  const std::string keywords = RTrim(t.FieldGet(entry_field::kKeywords));
  // A folder is named by its record's keywords, while a tip is named by its node text and parent.
  const QString question = folder ? QStringLiteral("Please confirm... Move Folder \"") + FromAnsi(keywords) +
                                        QStringLiteral("\" to Folder ") + target_text
                                  : QStringLiteral("Please confirm... Move tip \"") + source_text +
                                        QStringLiteral("\" under parent \"") + ParentText(source) +
                                        QStringLiteral("\r to ") + target_text;
  // The record found must be the node's own before anything is written to it.
  const bool own = t.FieldGetInt(entry_field::kNodeId) == *id &&
                   (orphan || SameName(keywords, ToAnsiLossy(TrimEnd(source_text))));
  // TargetRefusal later moves the table to the destination's record, so the source's record number
  // is kept here for MoveEntry.
  const std::int32_t recno = t.RecNo();

  const bool confirm = c_.state.ConfirmationsOn;
  if (DuplicateNode(destination, source)) {
    Refuse(confirm ? QStringLiteral("Duplicate Found ") + source_text + QStringLiteral(" to ") + target_text +
                         QStringLiteral(" ...cannot continue!")
                   : QStringLiteral("Duplicate Node found under parent ") + target_text +
                         QStringLiteral("...  error...cannot complete node move"));
    return false;
  }
  // Any answer but Yes, Cancel included, abandons the move.
  if (confirm &&
      c_.dialogs.MessageDlg(QStringLiteral("Confirm"), question, Dialogs::Kind::Confirmation,
                            Dialogs::Yes | Dialogs::No | Dialogs::Cancel) != Dialogs::Answer::Yes) {
    c_.tree->viewport()->update();
    return false;
  }

  // Parentid 0 stays only for a folder dropped on the top. Every other drop takes the
  // destination's id once its record checks out.
  long parentid = 0;
  if (folder && onto_top) {
    if (orphan && !confirm) {
      c_.status.Set(0, kCannotFindTarget);
      return false;
    }
  } else {
    if (const std::optional<QString> refusal = TargetRefusal(destination, orphan)) {
      // An empty refusal fails without writing to the status panel.
      if (!refusal->isEmpty()) c_.status.Set(0, *refusal);
      return false;
    }
    // TargetRefusal returns none only after the id was read, so it is present here.
    parentid = *NodeIdOf(destination);
  }
  if (!own) {
    // The record under the node's id is another entry's: it stays as it is.
    c_.status.Set(0, kDataError);
    return false;
  }
  c_.entries.MoveEntry(recno, parentid);

  // The node is detached first, whether it has a parent or is top-level, so that it moves with its
  // whole subtree.
  if (QTreeWidgetItem* from = source->parent())
    from->removeChild(source);
  else
    c_.tree->takeTopLevelItem(c_.tree->indexOfTopLevelItem(source));
  destination->addChild(source);
  c_.tree->setCurrentItem(source);
  c_.tree->viewport()->update();
  SortTreeWidget(c_.tree);
  if (orphan) AfterOrphanMoved(source, *id);
  return true;
}

// There are three results: none means the move may go ahead, an empty text means refuse silently,
// and any other text is shown in panel 0. A missing record gives kCannotFindTarget when
// confirmations are on or the source is an orphan, and empty otherwise. An orphan source needs
// only the id to match. Any other source also needs the record's name to equal the node's trimmed
// text, and a mismatch gives kDataError with confirmations on and kCannotFindTarget with them off.
std::optional<QString> DragDrop::TargetRefusal(const QTreeWidgetItem* destination, bool orphan) {
  const bool confirm = c_.state.ConfirmationsOn;
  const std::optional<long> id = NodeIdOf(destination);
  if (!id || !c_.entries.FindNode(*id)) return confirm || orphan ? kCannotFindTarget : QString();
  TTzDbf& t = c_.entries.Dbf();
  const bool same_id = t.FieldGetInt(entry_field::kNodeId) == *id;
  if (orphan) return same_id ? std::nullopt : std::optional<QString>(kDataError);
  if (same_id &&
      SameName(RTrim(t.FieldGet(entry_field::kKeywords)), ToAnsiLossy(TrimEnd(destination->text(0)))))
    return std::nullopt;
  return confirm ? kDataError : kCannotFindTarget;
}

// The source's own record is skipped by id, so an entry never collides with itself. The name
// compared is the source's name without any orphan suffix. All children are scanned even after a
// match.
bool DragDrop::DuplicateNode(const QTreeWidgetItem* destination, const QTreeWidgetItem* source) {
  TTzDbf& t = c_.entries.Dbf();
  const std::string tag = t.CurrentTag();
  const std::int32_t recno = t.RecNo();
  const std::optional<long> target = NodeIdOf(destination);
  const std::optional<long> self = NodeIdOf(source);
  bool duplicate = false;
  if (target && self) {
    const std::string name = ToAnsiLossy(NameOf(source, *self));
    for (const EntryRecord& r : c_.entries.Children(*target))
      if (r.nodeid != *self && SameName(r.keywords, name)) duplicate = true;
  }
  // The drop goes on to write the record it found before.
  static_cast<void>(t.SetOrderToTag(tag));
  // The table is returned to the saved record only when one was current, that is when recno is
  // above 0.
  if (recno > 0) static_cast<void>(t.Go(recno));
  return duplicate;
}

// Once the record has a parent, the node takes its stored name and plain id instead of the orphan
// text. A tip's images follow is_html on its info. An HTML tip also turns its parent into an HTML
// folder, unless the parent is the top.
void DragDrop::AfterOrphanMoved(QTreeWidgetItem* node, long nodeid) {
  if (!c_.entries.LocateNode(nodeid)) return;
  TTzDbf& t = c_.entries.Dbf();
  node->setText(0, FromAnsi(RTrim(t.FieldGet(entry_field::kKeywords))));
  TNodeData::Set(node, QString::number(nodeid));
  Page page = Page::FolderAttributes;
  if (t.FieldGetBool(entry_field::kIsTip)) {
    const bool html = is_html(t.FieldGet(entry_field::kInfo));
    const int image = html ? kImageHtmlTip : kImageTextTip;
    SetItemImages(node, image, image, c_.images);
    QTreeWidgetItem* parent = node->parent();
    if (html && parent && !IsTreeTop(parent, c_.state.TreeTopName))
      SetItemImages(parent, kImageHtmlFolder, kImageHtmlFolder, c_.images);
    page = html ? Page::Web : Page::Text;
  } else {
    SetItemImages(node, kImageFolder, kImageFolderOpen, c_.images);
  }
  SortTreeWidget(c_.tree);
  // Shown as the entry it now is, on its own page.
  c_.pages->setCurrentIndex(PageIndex(page));
  c_.display.tvClick(Sender::Window);
  Q_EMIT c_.events.CaptionsStale();
  c_.tree->viewport()->update();
}

}  // namespace tv
