/*
 * Builds and runs the General Options sub-page. Build lays the controls out on the tab and
 * connects every text box, spin box and check box to mark the page edited, which enables Save and
 * Cancel Changes; Load and Save make it clean again. Load fills the controls from the settings
 * table, and because filling them fires the edit signals, it clears the edited state at its end.
 * Save refuses texts the code page cannot hold before writing anything. It then writes every
 * option into the current settings record, updates the program state and the views that show them,
 * and commits with ReplaceRec and FlushDbf.
 */
#include "options/generaloptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "bookmarks/bookmarks.h"
#include "editing/edittext.h"
#include "platform/ansi.h"
#include "platform/statuspanels.h"
#include "platform/widgetnames.h"
#include "search/resultspane.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "store/require.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "tree/nodedata.h"
#include "ui/viewtoggles.h"
#include "util/text.h"

namespace tv {

namespace {

namespace f = setting_field;

// A number changed with its arrows only: the box beside them takes no typing.
QSpinBox* ArrowsOnly(QWidget* parent, const char* name, const char* number_name, int min, int max) {
  auto* box = Named(new QSpinBox(parent), name);
  box->setRange(min, max);
  box->setSingleStep(1);
  // Holds the minimum until Load sets the stored value.
  box->setValue(min);
  // The spin box's own line edit is found as its child and made read-only, so only the arrows
  // change the value. Naming it lets it be looked up by that name.
  auto* number = box->findChild<QLineEdit*>();
  number->setObjectName(QLatin1String(number_name));
  number->setReadOnly(true);
  return box;
}

// Only trailing spaces are cut; leading spaces and tabs stay, so " My Tips  " becomes " My Tips".
QString RTrimmed(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text[n - 1] == QLatin1Char(' ')) --n;
  return text.left(n);
}

// Flags are stored as Y or N, matching Load's comparison with "Y".
const char* YesNo(bool on) {
  return on ? "Y" : "N";
}

}  // namespace

GeneralOptions::GeneralOptions(Parts parts, Services services) : parts_(parts), s_(services) {
  Build();
  // Must follow Build, because it uses the Save and Cancel buttons that Build creates.
  SetEdited(false);
}

void GeneralOptions::Build() {
  QWidget* tab = parts_.tab;
  auto* grid = new QGridLayout;
  int row = 0;
  // Label in column 0, box spanning columns 1 and 2, then the row advances; the lambda captures
  // row by reference so later rows follow on.
  auto text_row = [&](const char* label_name, const QString& caption, const char* box_name, int length) {
    grid->addWidget(Named(new QLabel(caption, tab), label_name), row, 0);
    auto* box = Named(new QLineEdit(tab), box_name);
    box->setAccessibleName(QLatin1String(box_name));
    box->setMaxLength(length);
    grid->addWidget(box, row++, 1, 1, 2);
    return box;
  };
  title = text_row("apptitle_label", QStringLiteral("Application  Title : (50) "), "apptitle", kTitleLength);
  tree_top =
      text_row("ttop_name_label", QStringLiteral("TreeTop Display Name : (20)"), "ttop_name", kTreeTopLength);

  auto check = [&](const char* name, const QString& caption) {
    auto* box = Named(new QCheckBox(caption, tab), name);
    // Check boxes span all three columns of their row.
    grid->addWidget(box, row++, 0, 1, 3);
    return box;
  };
  drag_confirm = check("CheckBox4", QStringLiteral("Tip Tree Drag N' Drop Confirmation"));
  delete_confirm = check("CheckBox7", QStringLiteral("Delete Confirmation"));
  row_count = check("CheckBox3", QStringLiteral("Display Row Count"));
  user_name = check("CheckBox2", QStringLiteral("Display USERID logged into computer"));
  clock = check("CheckBox1", QStringLiteral("Display Date and Time."));

  grid->addWidget(Named(new QLabel(QStringLiteral("Quick Find Displays for : "), tab), "quick_find_label"),
                  row, 0);
  quick_find = ArrowsOnly(tab, "UpDown1", "qf", kQuickFindMin, kQuickFindMax);
  grid->addWidget(quick_find, row, 1);
  grid->addWidget(Named(new QLabel(QStringLiteral("secs"), tab), "secs_label"), row++, 2);

  auto* searches_label = new QVBoxLayout;
  searches_label->addWidget(Named(new QLabel(QStringLiteral("Maximum Number of"), tab), "maxsearch_label1"));
  searches_label->addWidget(
      Named(new QLabel(QStringLiteral("Concurrent Searches"), tab), "maxsearch_label2"));
  grid->addLayout(searches_label, row, 0);
  searches = ArrowsOnly(tab, "UpDown3", "ms", kSearchesMin, kSearchesMax);
  grid->addWidget(searches, row++, 1);

  drag_expand = check("CheckBox5", QStringLiteral("Auto expand Nodes when performing drag operations"));
  bookmark_order = check("CheckBox6", QStringLiteral("Display Bookmarks  Sorted by  Access Frequency"));

  auto* buttons = new QHBoxLayout;
  save = Named(new QPushButton(QStringLiteral("Save"), tab), "savebutton");
  cancel = Named(new QPushButton(QStringLiteral("Cancel Changes"), tab), "cancelbutton");
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  buttons->addStretch(1);

  auto* v = new QVBoxLayout(tab);
  v->addLayout(grid);
  v->addLayout(buttons);
  v->addStretch(1);
  // Column 3 holds nothing and takes the spare width, so the controls keep their natural size at
  // the left.
  grid->setColumnStretch(3, 1);

  // Each edit signal only turns the buttons on; nothing is written until Save.
  const auto edited = [this] { SetEdited(true); };
  for (QLineEdit* box : {title, tree_top}) connect(box, &QLineEdit::textChanged, this, edited);
  for (QSpinBox* box : {quick_find, searches}) connect(box, &QSpinBox::valueChanged, this, edited);
  for (QCheckBox* box :
       {drag_confirm, delete_confirm, row_count, user_name, clock, drag_expand, bookmark_order})
    connect(box, &QCheckBox::toggled, this, edited);
  connect(save, &QPushButton::clicked, this, &GeneralOptions::savebuttonClick);
  connect(cancel, &QPushButton::clicked, this, &GeneralOptions::CancelChanges);
}

void GeneralOptions::SetEdited(bool edited) {
  save->setEnabled(edited);
  cancel->setEnabled(edited);
}

// The Save button's enabled state is the only record of the edited state, kept by SetEdited.
bool GeneralOptions::Edited() const {
  return save->isEnabled();
}

void GeneralOptions::ShowBookmarkOrder(bool by_access) {
  // The blocker stops the toggled signal, so this change does not enable Save.
  const QSignalBlocker quiet(bookmark_order);
  bookmark_order->setChecked(by_access);
}

void GeneralOptions::Load() {
  // Load also disables the main window's status and text buttons passed in Parts; null entries are
  // skipped.
  for (QWidget* b : parts_.status_buttons)
    if (b) b->setEnabled(false);
  for (QWidget* b : parts_.text_buttons)
    if (b) b->setEnabled(false);
  SetEdited(false);

  Settings& st = s_.settings;
  const std::pair<QCheckBox*, const char*> flags[] = {
      {drag_confirm, f::kConfirmsOn}, {delete_confirm, f::kDelConfir}, {row_count, f::kShowRecs},
      {user_name, f::kShowId},        {clock, f::kShowClock},          {drag_expand, f::kDrgExpand},
      {bookmark_order, f::kBsort}};
  // Any stored value but Y, N or blank included, leaves the box unchecked.
  for (const auto& [box, field] : flags) box->setChecked(st.Flag(field) == "Y");

  // A stored text longer than the box's limit (another program wrote it) is
  // shown whole, so that saving other options does not cut it.
  const std::pair<QLineEdit*, std::pair<const char*, int>> texts[] = {
      {title, {f::kAppTitle, kTitleLength}}, {tree_top, {f::kTtopName, kTreeTopLength}}};
  for (const auto& [box, field_and_length] : texts) {
    const auto& [field, length] = field_and_length;
    const QString stored = FromAnsi(st.Text(field));
    // A stored title of 60 characters raises the limit to 60, so setText keeps it whole; a shorter
    // one keeps the limit of 50.
    box->setMaxLength(std::max<int>(length, static_cast<int>(stored.size())));
    box->setText(stored);
  }

  const int secs = st.Int(f::kQfindTime);
  quick_find->setValue(secs);
  // The quick-find time reaches the program state on Load as well as on Save.
  s_.state.QuickFindSecs = secs;
  searches->setValue(st.Int(f::kMaxSearch));
  if (schedule_) schedule_->setValue(st.Int(f::kDbfSched));
  SetEdited(false);  // setting the controls counted as edits
}

bool GeneralOptions::Storable(QLineEdit* box) {
  // When a text is refused, status panel 1 names the character and the focus moves to that box;
  // nothing has been written yet.
  const std::optional<QString> bad = FirstUnstorableCharacter(box->text());
  if (!bad) return true;
  s_.status.Set(1, UnstorableMessage(*bad));
  box->setFocus();
  return false;
}

void GeneralOptions::WriteTexts() {
  Settings& st = s_.settings;
  for (const auto& [box, field] : {std::pair{title, f::kAppTitle}, std::pair{tree_top, f::kTtopName}}) {
    // Storable has already refused texts that fail conversion, so the empty fallback is not
    // reached from Save. Trimming before the comparison means an unchanged text with trailing
    // spaces writes nothing.
    const std::string typed = RTrim(ToAnsi(box->text()).value_or(std::string()));
    if (typed != st.Text(field)) st.Dbf().ReplaceStr(field, typed);
  }
}

void GeneralOptions::savebuttonClick() {
  if (!Storable(title) || !Storable(tree_top)) return;
  Settings& st = s_.settings;
  TTzDbf& t = st.Dbf();
  const bool clock_on = clock->isChecked();
  clock_on ? s_.toggles.TurnClockon() : s_.toggles.TurnClockoff();
  s_.toggles.WhoamIloggedinas1Click(ViewToggles::Caller::OptionsSave, user_name->isChecked());
  t.ReplaceStr(f::kShowRecs, YesNo(row_count->isChecked()));
  t.ReplaceStr(f::kConfirmsOn, YesNo(drag_confirm->isChecked()));
  s_.state.ConfirmationsOn = drag_confirm->isChecked();
  WriteTexts();
  t.ReplaceInt(f::kQfindTime, quick_find->value());
  s_.state.QuickFindSecs = quick_find->value();
  t.ReplaceStr(f::kDelConfir, YesNo(delete_confirm->isChecked()));
  s_.state.DeleteConfirmation = delete_confirm->isChecked();
  t.ReplaceStr(f::kDrgExpand, YesNo(drag_expand->isChecked()));
  const char* bsort = YesNo(bookmark_order->isChecked());
  t.ReplaceStr(f::kBsort, bsort);
  s_.bookmarks.sortbookmarks(QLatin1String(bsort));
  // Tree hints are always stored as N, whatever was stored before.
  t.ReplaceStr(f::kTreeHints, "N");
  // The tree's current width is stored along with the options.
  t.ReplaceInt(f::kSpWidth, parts_.tree->width());
  // Without a linked schedule field, the stored schedule is written back unchanged.
  t.ReplaceInt(f::kDbfSched, schedule_ ? schedule_->value() : st.Int(f::kDbfSched));
  t.ReplaceInt(f::kMaxSearch, searches->value());
  // The field changes above are committed by this one ReplaceRec. If Require throws here or at the
  // flush, the page stays edited.
  Require(t.ReplaceRec());
  Require(t.FlushDbf());

  SetEdited(false);
  // Caption and top node take the trimmed texts, and only after the record is stored.
  parts_.window->setWindowTitle(RTrimmed(title->text()));
  RenameTopNode(RTrimmed(tree_top->text()));
  s_.toggles.showrecordstoolbuttonClick(ViewToggles::Caller::OptionsSave, row_count->isChecked());
  s_.data_tree.Tree2XML();
  if (s_.search_results.Visible()) s_.search_results.stvEnter();
}

void GeneralOptions::RenameTopNode(const QString& name) {
  QTreeWidget* tree = parts_.tree;
  // The top node is looked up by the old name in the program state plus kTopNodeData, so
  // TreeTopName is updated only after the search. When no node matches, the new name is still
  // stored.
  if (QTreeWidgetItem* top = GetNodeByTextandID(
          tree, s_.state.TreeTopName,
          QString::fromLatin1(kTopNodeData.data(), static_cast<qsizetype>(kTopNodeData.size())))) {
    tree->setCurrentItem(top);
    top->setText(0, name);
  }
  s_.state.TreeTopName = name;
  // Repaints the tree so the new top-node text shows at once.
  tree->viewport()->update();
}

}  // namespace tv
