/*
 * The modify dialog for a tip. On its first show it fills the boxes from the selected node's
 * entry, but only when that entry is a tip. On Save it checks the trimmed keyword and text,
 * refuses a name already used by another tip under the same parent, writes the entry and renames
 * the tree node. Save turns on only through the user's own edits, because FormActivate blocks the
 * boxes' signals while it fills them. A table error thrown by Save is caught in
 * saveeditbuttonClick and reported, and the dialog stays open.
 */
#include "editing/edittip.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "editing/edittext.h"
#include "platform/ansi.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "tree/nodedata.h"

namespace tv {
namespace {

// The object names and captions of this dialog's controls, in the order of the fields of
// TipDialog::Names.
const TipDialog::Names kNames = {"edittip",
                                 "edittipbox",
                                 "editkeyword",
                                 "Label2",
                                 "editmemo",
                                 "GroupBox1",
                                 "saveeditbutton",
                                 "editcancelbutton",
                                 QStringLiteral("Save"),
                                 QStringLiteral("Cancel Edit")};

}  // namespace

// `true` selects the lenient font steps, so the odd sizes 9 to 15 also step up.
Tedittip::Tedittip(EditContext& context) : TipDialog(context, kNames, true) {
  setWindowTitle(QStringLiteral("Modifying a Tip/Script"));
  connect(keyword_box_, &QLineEdit::textChanged, this, &Tedittip::editkeywordChange);
  // An edit of the text enables Save as a key released in either box does.
  connect(text_box_, &QPlainTextEdit::textChanged, this, [this] { save_->setEnabled(true); });
  // Both boxes are watched so that any key released in them turns Save on (see eventFilter).
  keyword_box_->installEventFilter(this);
  text_box_->installEventFilter(this);
  connect(save_, &QPushButton::clicked, this, &Tedittip::saveeditbuttonClick);
}

void Tedittip::showEvent(QShowEvent* e) {
  TipDialog::showEvent(e);
  // Only the first show fills the boxes. A later show keeps what the user has typed.
  if (activated_) return;
  activated_ = true;
  FormActivate();
}

bool Tedittip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) save_->setEnabled(true);
  // The key release is only observed here. The base class's filter decides what happens to the
  // event.
  return TipDialog::eventFilter(watched, event);
}

void Tedittip::FormActivate() {
  // Filling the boxes is no change of the user's: Save stays off.
  const QSignalBlocker keyword_quiet(keyword_box_);
  const QSignalBlocker text_quiet(text_box_);
  save_->setEnabled(false);
  folder_box_->clear();
  keyword_box_->clear();
  text_box_->clear();
  const QTreeWidgetItem* node = c_.tree->currentItem();
  const std::optional<long> id = NodeIdOf(node);
  // With no selection, no id, no matching entry or an entry that is not a tip, every box stays
  // empty and Save stays off. The field reads below happen only after LocateNode has succeeded for
  // this id.
  if (!id || !c_.entries.LocateNode(*id) || !c_.entries.Dbf().FieldGetBool(entry_field::kIsTip)) return;
  // A top-level node has no parent, so the folder box gets an empty caption and Save later
  // refuses.
  const QString parent = node->parent() ? TrimBoth(node->parent()->text(0)) : QString();
  folder_box_->addItem(parent);
  folder_box_->setEnabled(false);
  keyword_box_->setText(TrimBoth(FromAnsi(c_.entries.Dbf().FieldGet(entry_field::kKeywords))));
  // The trimmed length is counted against 60 and the singular form is always used. A 12-character
  // keyword shows "Keyword : (48)".
  counter_->setText(QStringLiteral("Keyword : (%1)").arg(kMaxNameLength - keyword_box_->text().size()));
  group_box_->setTitle(QStringLiteral(" Tip/Script details - Node :") + parent + QStringLiteral(" "));
  // Stored line ends are turned into the box's form. Save turns them back with ToStoredLineEnds.
  text_box_->setPlainText(ToShownLineEnds(TrimBoth(FromAnsi(c_.entries.Dbf().FieldGet(entry_field::kInfo)))));
  keyword_box_->setFocus(Qt::OtherFocusReason);
}

void Tedittip::editkeywordChange() {
  counter_->setText(KeywordCounter(keyword_box_->text()));
  save_->setEnabled(true);
  cancel_->setEnabled(true);
}

void Tedittip::saveeditbuttonClick() {
  try {
    Save();
  } catch (const std::exception& e) {
    ReportFailure(e);
  }
}

void Tedittip::Save() {
  // Both values are trimmed before any check, so a keyword of only blanks counts as empty.
  const QString keyword = TrimBoth(keyword_box_->text());
  const QString text = TrimBoth(text_box_->toPlainText());
  // The refusal puts focus on the keyword box when it is empty, and otherwise on the text box,
  // including when only the folder caption is empty.
  if (TrimBoth(folder_box_->currentText()).isEmpty() || keyword.isEmpty() || text.isEmpty()) {
    Refuse(
        QStringLiteral("You cannot delete all text in modify mode. Choose the Delete option if this entry is "
                       "not required.!"),
        keyword.isEmpty() ? static_cast<QWidget*>(keyword_box_) : text_box_);
    return;
  }
  if (!Storable(keyword, text)) return;
  QTreeWidgetItem* node = c_.tree->currentItem();
  const std::optional<long> id = NodeIdOf(node);
  if (!node || !id) return;
  // A node whose parent has no id, or that has no parent at all, uses parent id 0.
  const long parentid = NodeIdOf(node->parent()).value_or(0);
  // The name as the keywords field keeps it is what must be unique, and
  // what the tree shows.
  const QString name = StoredName(keyword);
  if (c_.entries.HasDuplicate(parentid, *ToAnsi(name), EntryKind::Tip, *id, true))
    return Refuse(QStringLiteral("Unable To Save Entry....Duplicate found!!"), keyword_box_);

  // The full keyword is written, not the cut name, and the text gets the stored line ends.
  // Storable has already checked both against the code page.
  c_.entries.UpdateEntry(*id, *ToAnsi(keyword), *ToAnsi(ToStoredLineEnds(text)));
  Q_EMIT c_.events.TipRenamed(QString::number(*id), name);
  // Refuse serves here as a success note, shown before Finish closes the dialog.
  Refuse(QStringLiteral("Entry modified and file saved to disk."), nullptr);
  // Only a changed caption touches the tree and rewrites the tree cache.
  if (node->text(0) != name) {
    node->setText(0, name);
    c_.tree->viewport()->update();
    WriteTreeCache();
  }
  Finish();
}

}  // namespace tv
