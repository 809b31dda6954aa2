// Creating a folder under the selected node and renaming the selected
// folder, through the one-line input box. Refusals go to status panel 1 and
// the box comes again with what was typed.
#pragma once

#include <QString>

#include "editing/editcontext.h"

class QTreeWidgetItem;

namespace tv {

class FolderCommands {
 public:
  explicit FolderCommands(EditContext& context) : c_(context) {}

  void newfoldertoolbuttonClick();
  // Modify on a folder node.
  void RenameFolder(QTreeWidgetItem* node, long nodeid);

 private:
  // Asks for a name until one passes `refusal` (which returns the status
  // text that refuses it, or nothing) or the user cancels; none on Cancel.
  template <typename Refusal>
  std::optional<QString> AskName(const QString& title, const QString& prompt, Refusal refusal);
  // The row count, when it is shown, names the current record.
  void ShowRowCount();

  EditContext& c_;
};

}  // namespace tv
