/*
 * Routes the data tree's toolbar commands to the folder, deletion and drag-drop objects it owns.
 * All three hold its own copy of EditContext. Tip dialogs run modally through RunTipDialog, and
 * each command ends by emitting CaptionsStale so that the menu captions follow.
 */
#include "editing/editing.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

#include "editing/addtip.h"
#include "editing/deletion.h"
#include "editing/dragdrop.h"
#include "editing/edittip.h"
#include "editing/folders.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"

namespace tv {

// context_ is declared before the helpers, so it is initialised first. The helpers keep references
// to this member copy, not to the argument.
Editing::Editing(EditContext context)
    : context_(context),
      folders_(std::make_unique<FolderCommands>(context_)),
      deletion_(std::make_unique<Deletion>(context_)),
      drag_drop_(std::make_unique<DragDrop>(context_)) {}

// Defined here, where the helper classes are complete, as std::unique_ptr's deleter requires.
Editing::~Editing() = default;

template <typename Dialog>
void Editing::RunTipDialog() {
  context_.text_view->setEnabled(false);
  {
    // The inner scope destroys the dialog before the text pane is enabled again.
    Dialog dialog(context_);
    dialog.exec();
  }
  context_.text_view->setEnabled(true);
}

void Editing::newfoldertoolbuttonClick() {
  folders_->newfoldertoolbuttonClick();
  Q_EMIT context_.events.CaptionsStale();
}

void Editing::newtiptoolbuttonClick() {
  RunTipDialog<Taddnew>();
  SortTreeWidget(context_.tree);
  context_.display.tvClick(Sender::Window);
  Q_EMIT context_.events.CaptionsStale();
}

void Editing::modifytoolbuttonClick() {
  QTreeWidgetItem* node = context_.tree->currentItem();
  const std::optional<long> id = NodeIdOf(node);
  // The top node's id 0 has no record: nothing to modify.
  if (!node || !id || !context_.entries.LocateNode(*id)) return;
  // The located record's tip flag chooses between the tip dialog and a folder rename.
  if (context_.entries.Dbf().FieldGetBool(entry_field::kIsTip)) {
    RunTipDialog<Tedittip>();
    context_.display.tvClick(Sender::Window);
  } else {
    folders_->RenameFolder(node, *id);
  }
  Q_EMIT context_.events.CaptionsStale();
}

void Editing::deletetoolbuttonClick() {
  deletion_->Delete_Nodes(context_.tree->currentItem());
  Q_EMIT context_.events.CaptionsStale();
}

}  // namespace tv
