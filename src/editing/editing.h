// The editing commands of the data tree: a new folder, a new tip, Modify (a
// folder's rename, or the modify dialog of a tip), Delete, and the move by
// drag and drop. Each writes through at once (commit and flush) and brings
// the tree up to date in place.
#pragma once

#include <memory>

#include "editing/editcontext.h"

namespace tv {

class Deletion;
class DragDrop;
class FolderCommands;

class Editing {
 public:
  explicit Editing(EditContext context);
  ~Editing();

  void newfoldertoolbuttonClick();
  void newtiptoolbuttonClick();
  void modifytoolbuttonClick();
  void deletetoolbuttonClick();

  Deletion& Deleting() { return *deletion_; }
  DragDrop& Dragging() { return *drag_drop_; }

 private:
  // Runs a tip dialog modally with the text pane off, then shows the selection.
  template <typename Dialog>
  void RunTipDialog();

  EditContext context_;
  std::unique_ptr<FolderCommands> folders_;
  std::unique_ptr<Deletion> deletion_;
  std::unique_ptr<DragDrop> drag_drop_;
};

}  // namespace tv
