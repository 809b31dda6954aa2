/*
 * A dialog that adds a tip under the folder selected in the data tree. On its first show it puts
 * the receiving folder's name in the disabled folder box; each keyword edit updates the counter
 * and enables saving. Saving checks for empty texts and duplicates, adds the record through the
 * entry table, then adds a matching node under the receiving folder, selects it, and refreshes the
 * tree cache and row count.
 */
#include "editing/addtip.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "component/dataset_error.h"
#include "editing/edittext.h"
#include "platform/ansi.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "store/settings.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"

namespace tv {
namespace {

const TipDialog::Names kNames = {"addnew",
                                 "categorycombox",
                                 "addkeyword",
                                 "Keyword",
                                 "addtext",
                                 "gb1",
                                 "savebutton",
                                 "cancelbutton",
                                 QStringLiteral("Save"),
                                 QStringLiteral("Cancel")};

QString UnderNode(const QString& name) {
  return QStringLiteral(" Information Detail to be added under Node :") + name + QStringLiteral(" ");
}

}  // namespace

Taddnew::Taddnew(EditContext& context) : TipDialog(context, kNames, false) {
  setWindowTitle(QStringLiteral("Add New Tip or Script"));
  keyword_box_->setMaxLength(kMaxNameLength);
  connect(keyword_box_, &QLineEdit::textChanged, this, &Taddnew::addkeywordChange);
  connect(save_, &QPushButton::clicked, this, &Taddnew::savebuttonClick);
}

// FormActivate runs on the first show only, so showing the dialog again does not add the folder
// name twice.
void Taddnew::showEvent(QShowEvent* e) {
  TipDialog::showEvent(e);
  if (activated_) return;
  activated_ = true;
  FormActivate();
}

void Taddnew::FormActivate() {
  // Save stays off until the keyword is edited.
  save_->setEnabled(false);
  setWindowTitle(FromAnsi(c_.settings.Text(setting_field::kAppTitle)));
  const QTreeWidgetItem* node = c_.tree->currentItem();
  if (node && IsTreeTop(node, c_.state.TreeTopName)) {
    folder_box_->addItem(c_.state.TreeTopName);
    group_box_->setTitle(UnderNode(c_.state.TreeTopName));
  } else if (node) {
    // The receiving folder: a tip's parent, or the folder itself, found by
    // the node's id (a name alone may begin another entry's name too).
    QString name;
    if (c_.entries.Check_If_Tip(RefOf(node), c_.state.TreeTopName) && node->parent())
      name = TrimEnd(node->parent()->text(0));
    else if (c_.entries.Check_If_Folder(RefOf(node), c_.state.TreeTopName))
      name = TrimEnd(node->text(0));
    // isNull rather than isEmpty: a folder whose trimmed name is empty is still listed, while a
    // node that is neither tip nor folder leaves the box empty.
    if (!name.isNull()) {
      folder_box_->addItem(name);
      group_box_->setTitle(UnderNode(name));
    }
  }
  folder_box_->setEnabled(false);
  keyword_box_->setFocus(Qt::OtherFocusReason);
}

void Taddnew::addkeywordChange() {
  counter_->setText(KeywordCounter(keyword_box_->text()));
  save_->setEnabled(true);
  cancel_->setEnabled(true);
}

void Taddnew::savebuttonClick() {
  // Any std::exception from the save goes to ReportFailure instead of leaving the handler.
  try {
    Save();
  } catch (const std::exception& e) {
    ReportFailure(e);
  }
}

void Taddnew::Save() {
  const QString keyword = TrimEnd(keyword_box_->text());
  const QString text = TrimEnd(text_box_->toPlainText());
  if (keyword.isEmpty()) return Refuse(QStringLiteral("Cannot Save - Keywords NOT entered!"), keyword_box_);
  if (text.isEmpty()) return Refuse(QStringLiteral("Cannot Save - Text NOT entered!"), text_box_);
  // Stops here when Storable refuses the texts.
  if (!Storable(keyword, text)) return;

  QTreeWidgetItem* receiver = c_.tree->currentItem();
  if (!receiver) return;
  // A selected tip saves into its parent folder, and the data tree's selection moves there too,
  // matching the folder FormActivate showed.
  if (c_.entries.Check_If_Tip(RefOf(receiver), c_.state.TreeTopName) && receiver->parent()) {
    receiver = receiver->parent();
    c_.tree->setCurrentItem(receiver);
  }
  // A node with no parsable id gives parent id 0.
  const long parentid = NodeIdOf(receiver).value_or(0);
  const std::string name = *ToAnsi(keyword);
  if (c_.entries.HasDuplicate(parentid, name, EntryKind::Tip)) {
    Refuse(QStringLiteral("Unable To Create Entry....Duplicate found!!"), keyword_box_);
    // Re-enables save and cancel so the keyword can be changed and saved again.
    addkeywordChange();
    return;
  }

  NewEntry entry;
  entry.parentid = parentid;
  entry.keywords = name;
  entry.info = *ToAnsi(ToStoredLineEnds(text));
  // The HTML flag is taken from the text as stored, with its stored line ends.
  entry.is_html = is_html(entry.info);
  entry.ctime = ToAnsiLossy(QDate::currentDate().toString(c_.state.ShortDateFormat));
  entry.favourite = 'N';
  const long nodeid = c_.entries.AddEntry(entry);

  folder_box_->clear();
  keyword_box_->clear();
  text_box_->clear();
  auto* node = new QTreeWidgetItem(QStringList(keyword));
  const int image = entry.is_html ? kImageHtmlTip : kImageTextTip;
  SetItemImages(node, image, image, c_.images);
  TNodeData::Set(node, QString::number(nodeid));
  // The node is added only after AddEntry returns, so a throw there leaves the tree unchanged.
  receiver->addChild(node);
  c_.tree->setCurrentItem(node);
  c_.tree->scrollToItem(node);
  c_.tree->viewport()->update();
  // The tree changed, so the cache is rewritten and listeners are told the row count is stale.
  WriteTreeCache();
  Q_EMIT c_.events.RowCountStale();
  Finish();
}

}  // namespace tv
