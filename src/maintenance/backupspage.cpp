/*
 * Builds the backups sub-page into a host widget and keeps it in step with the settings table and
 * the program directory. Load fills the two date labels from the stored last-maintenance date and
 * schedule, sets the two arrow-only numbers from settings and rebuilds the tree. The tree holds
 * every file matching the backup mask, grouped under its last-modified day, each with a details
 * text shown as a hover hint, and marked red when ListSets reports its set as failed. Changing
 * either number enables Save and Cancel; Save writes both to the settings record, and Cancel puts
 * the stored values back.
 */
#include "maintenance/backupspage.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <map>

#include "codepage/codepage.h"
#include "maintenance/backupset.h"
#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/imagelist.h"
#include "platform/widgetnames.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/require.h"
#include "store/settings.h"
#include "util/dates.h"
#include "util/fulldate.h"

namespace tv {
namespace {

constexpr int kBackupImage = 35;
// A custom role above Qt::UserRole, so it cannot clash with Qt's own roles. Only file nodes carry
// it, so root and day nodes yield empty details.
constexpr int kDetailsRole = Qt::UserRole + 1;

// A number changed only with its arrows (or the arrow keys): typing is refused.
class ArrowOnlySpinBox : public QSpinBox {
 public:
  ArrowOnlySpinBox(int minimum, int maximum) {
    setRange(minimum, maximum);
    lineEdit()->setReadOnly(true);
  }
};

QString ShownFullDate(const std::string& date) {
  return FromAnsi(OemToAnsi(FullDate(date)));
}

QString ShownTime(const QDateTime& t) {
  return t.isValid() ? QLocale::system().toString(t.toLocalTime(), QLocale::ShortFormat) : QString();
}

// The caption of a backup file: its name up to the dot before the first "2".
QString Caption(const QString& name) {
  // Example: in "tips.dbf.2026.12.13" the first '2' is at index 9, and the backward search from
  // there finds the dot at 8, giving "tips.dbf". A name without a '2', or one starting with '2',
  // is returned whole.
  const int two = name.indexOf(QLatin1Char('2'));
  if (two < 1) return name;
  const int dot = name.lastIndexOf(QLatin1Char('.'), two);
  // With no dot before the '2', the name is cut just before the '2'.
  return dot > 0 ? name.left(dot) : name.left(two);
}

QString CheckLine(const backup::SetInfo* set) {
  const QString head = QStringLiteral("Backup set check : ");
  // A file outside every listed set (null) reads the same as an unchecked set. A failed set shows
  // only its first problem.
  if (!set || set->state == backup::SetState::Unchecked) return head + QStringLiteral("not checked");
  if (set->state == backup::SetState::Good) return head + QStringLiteral("passed");
  return head + QStringLiteral("FAILED - ") +
         (set->problems.empty() ? QString() : QString::fromStdString(set->problems.front()));
}

}  // namespace

BackupsPage::BackupsPage(Parts parts, Settings& settings, EntryTable& entries, QString program_dir)
    : parts_(parts), settings_(settings), entries_(entries), dir_(std::move(program_dir)) {
  Build(parts_.host);
}

void BackupsPage::Build(QWidget* host) {
  auto* page = new QWidget(host);
  page->setObjectName(QStringLiteral("backups_page"));
  // The host must already have a layout, because host->layout() is used without a null check.
  host->layout()->addWidget(page);
  auto* grid = new QGridLayout(page);
  auto* last_caption = new QLabel(QStringLiteral("Last Recorded DataFile Backup"), page);
  last_value_ = Named(new QLabel(page), "last_backup");
  auto* next_caption = new QLabel(QStringLiteral("Next Backup scheduled for "), page);
  next_value_ = Named(new QLabel(page), "next_backup");
  auto* schedule_caption = Named(new QLabel(QStringLiteral("Scheduled Data File Backup"), page), "Label2");
  auto* schedule_default = Named(new QLabel(QStringLiteral("Default : 7 days"), page), "Label3");
  schedule_ = Named(new ArrowOnlySpinBox(1, 30), "dbf_backup_days");
  auto* hold_caption = Named(new QLabel(QStringLiteral("Days to hold Backups"), page), "Label18");
  hold_ = Named(new ArrowOnlySpinBox(1, 30), "backup_days_to_hold");
  save_ = Named(new QPushButton(QStringLiteral("Save"), page), "backup_save");
  cancel_ = Named(new QPushButton(QStringLiteral("Cancel"), page), "backup_cancel");
  maint_ = Named(new QPushButton(QStringLiteral("DataFile Maint"), page), "rundbmaint");
  maint_->setToolTip(ToDisplayLines(QStringLiteral(
      "Click this button to perform Application DataFile Maintenance.\rDataFile Maintenance comprises "
      ":\r\r1. Backup copies of the Application DataFiles in use.\r2. Parent Child relationship data "
      "integrity checks.\r3. Index relinking/rebuild.")));
  auto* group = Named(new QGroupBox(QStringLiteral(" DataFile Backup  Attributes"), page), "backups_group");
  auto* group_layout = new QVBoxLayout(group);
  tree_ = Named(new QTreeWidget(group), "backups_tv");
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // itemEntered, which drives the hover hint, is only emitted while mouse tracking is on.
  tree_->setMouseTracking(true);
  group_layout->addWidget(tree_);

  grid->addWidget(last_caption, 0, 0);
  grid->addWidget(last_value_, 1, 0);
  grid->addWidget(next_caption, 0, 1);
  grid->addWidget(next_value_, 1, 1);
  grid->addWidget(schedule_caption, 2, 0);
  grid->addWidget(schedule_, 2, 1);
  grid->addWidget(schedule_default, 3, 0);
  grid->addWidget(hold_caption, 4, 0);
  grid->addWidget(hold_, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  buttons->addWidget(maint_);
  grid->addLayout(buttons, 5, 0, 1, 2);
  grid->addWidget(group, 6, 0, 1, 2);
  grid->setRowStretch(6, 1);

  // These fire on every value change, including the changes Load and cancelbuttonClick make, which
  // is why both of them disable Save and Cancel afterwards.
  connect(schedule_, &QSpinBox::valueChanged, this, &BackupsPage::Edited);
  connect(hold_, &QSpinBox::valueChanged, this, &BackupsPage::Edited);
  connect(save_, &QPushButton::clicked, this, &BackupsPage::savebuttonClick);
  connect(cancel_, &QPushButton::clicked, this, &BackupsPage::cancelbuttonClick);
  connect(maint_, &QPushButton::clicked, this, &BackupsPage::MaintenanceWanted);
  connect(tree_, &QTreeWidget::itemEntered, this, &BackupsPage::backups_tvMouseMove);
}

void BackupsPage::Edited() {
  save_->setEnabled(true);
  cancel_->setEnabled(true);
}

void BackupsPage::ShowBackupDates() {
  TTzDbf& dbf = settings_.Dbf();
  const std::string maint = dbf.Active() ? dbf.FieldGet(setting_field::kDbfMaint) : std::string();
  // A closed settings table, or an empty, blank or invalid date, shows the placeholder, and the
  // next date is then only a dash.
  if (maint.empty() || IsEmptyDate(maint) || !IsValidDate(maint)) {
    last_value_->setText(QStringLiteral("No Last Backup Recorded on File"));
    next_value_->setText(QStringLiteral("-"));
    return;
  }
  last_value_->setText(ShownFullDate(maint));
  // The next date is the last maintenance date plus the stored schedule in days; for example, a
  // last date of 13 December with a schedule of 7 gives 20 December.
  next_value_->setText(ShownFullDate(DatePlus(maint, settings_.Int(setting_field::kDbfSched))));
}

void BackupsPage::Load() {
  for (QToolButton* b : parts_.status_buttons)
    if (b) b->setEnabled(true);
  ShowBackupDates();
  LoadTree();
  const bool active = settings_.Dbf().Active();
  schedule_->setValue(active ? settings_.Int(setting_field::kDbfSched) : schedule_->minimum());
  hold_->setValue(active ? settings_.Int(setting_field::kBckupHold) : hold_->minimum());
  // Maintenance is offered only when the entries table is open and holds at least one record.
  maint_->setEnabled(entries_.Dbf().Active() && entries_.Dbf().RecCount() > 0);
  // This runs after the setValue calls above, whose valueChanged signals have just enabled both
  // buttons through Edited.
  save_->setEnabled(false);
  cancel_->setEnabled(false);
}

void BackupsPage::LoadTree() {
  tree_->clear();
  // set_of_file points into sets, so the two must live together. Each file name maps to the
  // SetInfo that lists it, which gives its check state.
  const std::vector<backup::SetInfo> sets = backup::ListSets(dir_.toStdString());
  std::map<QString, const backup::SetInfo*> set_of_file;
  for (const backup::SetInfo& s : sets)
    for (const std::string& f : s.files) set_of_file[QString::fromStdString(f)] = &s;

  const QFileInfoList files =
      QDir(dir_).entryInfoList({QStringLiteral("*.db?.2*")}, QDir::Files | QDir::Hidden, QDir::Name);
  auto* root = new QTreeWidgetItem(tree_);
  root->setText(0,
                files.isEmpty() ? QStringLiteral("NO DataFile BackUps") : QStringLiteral("DataFile BackUps"));
  if (parts_.images) root->setIcon(0, parts_.images->Icon(kBackupImage));
  // Day nodes are keyed by the file's last-modified local day, not by the date in its name. They
  // are appended in the order in which their first file appears in the name-sorted list.
  std::map<QDate, QTreeWidgetItem*> dates;
  for (const QFileInfo& file : files) {
    const QDate day = file.lastModified().date();
    QTreeWidgetItem*& date_node = dates[day];
    if (!date_node) {
      date_node = new QTreeWidgetItem(root);
      date_node->setText(0, ShownFullDate(DateFrom(day.year(), day.month(), day.day())));
      if (parts_.images) date_node->setIcon(0, parts_.images->Icon(kBackupImage));
    }
    const auto found = set_of_file.find(file.fileName());
    const backup::SetInfo* set = found == set_of_file.end() ? nullptr : found->second;
    auto* node = new QTreeWidgetItem(date_node);
    QString caption = Caption(file.fileName());
    // Only a failed set is marked; unchecked sets and files in no set show their plain caption.
    if (set && set->state == backup::SetState::Failed) {
      caption += QStringLiteral("  (check FAILED)");
      node->setForeground(0, Qt::red);
    }
    node->setText(0, caption);
    if (parts_.images) node->setIcon(0, parts_.images->Icon(kBackupImage));
    const QStringList lines = {
        QStringLiteral("FileName         : ") + file.fileName(),
        QStringLiteral("Location on disk : ") + QDir::toNativeSeparators(file.absolutePath()),
        QStringLiteral("File Attributes"),
        QStringLiteral("      Created : ") + ShownTime(file.birthTime()),
        QStringLiteral("Last Modified : ") + ShownTime(file.lastModified()),
        QStringLiteral("Last Accessed : ") + ShownTime(file.lastRead()),
        QStringLiteral("File size (kb): ") + QString::number(static_cast<double>(file.size()) / 1024.0),
        CheckLine(set),
    };
    node->setData(0, kDetailsRole, lines.join(QLatin1Char('\r')));
  }
  tree_->setCurrentItem(root);
  root->setExpanded(true);
}

QString BackupsPage::Details(const QTreeWidgetItem* node) {
  return node ? node->data(0, kDetailsRole).toString() : QString();
}

void BackupsPage::backups_tvMouseMove(QTreeWidgetItem* node) {
  const QString details = Details(node);
  // The root has no parent and day nodes have no details, so only file nodes show a hint. Any
  // other node hides a hint left over from a file node.
  if (!node || !node->parent() || details.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(QCursor::pos(), ToDisplayLines(details), tree_);
}

void BackupsPage::savebuttonClick() {
  TTzDbf& dbf = settings_.Dbf();
  // Both numbers go into the current settings record, which is then written and flushed, with each
  // step passed to Require.
  dbf.ReplaceInt(setting_field::kDbfSched, schedule_->value());
  dbf.ReplaceInt(setting_field::kBckupHold, hold_->value());
  Require(dbf.ReplaceRec());
  Require(dbf.FlushDbf());
  save_->setEnabled(false);
  cancel_->setEnabled(false);
}

void BackupsPage::cancelbuttonClick() {
  // This restores the stored values. setValue re-enables the buttons through Edited, so they are
  // disabled again afterwards.
  schedule_->setValue(settings_.Int(setting_field::kDbfSched));
  hold_->setValue(settings_.Int(setting_field::kBckupHold));
  save_->setEnabled(false);
  cancel_->setEnabled(false);
}

}  // namespace tv
