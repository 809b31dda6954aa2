/*
 * Builds two boxes of picture-and-text lines on the Statistics tab, one of seven entry counts and
 * one of four storage-health lines, and fills both from one EntryStatistics pass. Show enables the
 * status buttons on every showing, but counts only when nothing has been computed yet. While
 * counting, the tab caption reads "...Generating...Standby", and the event pump runs so the
 * caption gets painted. A guard object puts the caption back whether Compute returns or throws.
 * Fill pads the figures into fixed columns, and the fixed-pitch font makes those columns line up.
 */
#include "options/statisticspage.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "options/backupstatus.h"
#include "platform/ansi.h"
#include "platform/eventpump.h"
#include "platform/widgetnames.h"
#include "store/entrystats.h"
#include "store/entrytable.h"
#include "store/require.h"

namespace tv {

namespace {

// Index i here matches kCountFormats[i], figures[i] in Fill and counts[i]; all four hold seven
// entries.
const char* const kCountCaptions[] = {"Datafile Rows :",     "No. Folders :",  "No. Tips :", "No. HTML Tips",
                                      "Raw ASCII Text Tips", "Orphaned Nodes", "Total"};
const char* const kCountFormats[] = {"Datafile Rows         - %6d", "No. Folders           - %6d",
                                     "No. Tips              - %6d", "No. HTML Tips         - %6d",
                                     "Raw ASCII Text Tips   - %6d", "Orphaned Nodes        - %6d",
                                     "  Total               - %6d"};
// These four entries match the four health labels in order.
const char* const kHealthCaptions[] = {"Deleted Records", "Memo File Slack", "Newest Good Backup", "Index"};

QFont FixedPitch() {
  QFont font(QStringLiteral("Courier New"));
  // The Monospace style hint lets font matching fall back to another fixed-pitch face when Courier
  // New is missing.
  font.setStyleHint(QFont::Monospace);
  return font;
}

// A group of text lines, each beside a small picture.
QGroupBox* LineGroup(QWidget* parent, const char* name, const QString& title, const char* const* captions,
                     QLabel** lines, std::size_t n, QStyle::StandardPixmap picture) {
  auto* group = Named(new QGroupBox(title, parent), name);
  group->setFont(FixedPitch());
  auto* v = new QVBoxLayout(group);
  const QPixmap pixmap = QApplication::style()->standardIcon(picture).pixmap(16, 16);
  for (std::size_t i = 0; i < n; ++i) {
    auto* row = new QHBoxLayout;
    auto* image = new QLabel(group);
    image->setPixmap(pixmap);
    // lines must have room for n labels. Each label starts out with its caption, which Fill later
    // replaces.
    lines[i] = new QLabel(QLatin1String(captions[i]), group);
    // The names are 1-based, for example "statsgroup_line1" through "statsgroup_line7".
    lines[i]->setObjectName(QStringLiteral("%1_line%2").arg(QLatin1String(name)).arg(i + 1));
    lines[i]->setFont(FixedPitch());
    row->addWidget(image);
    row->addWidget(lines[i], 1);
    v->addLayout(row);
  }
  // The trailing stretch keeps the rows packed at the top of the box.
  v->addStretch(1);
  return group;
}

QString HealthLine(const char* label, const QString& value) {
  // The label is padded to 22 columns, for example "Index" plus 17 spaces and then "- agrees with
  // the table". Longer labels are not cut.
  return QStringLiteral("%1- %2").arg(QString::fromLatin1(label).leftJustified(22), value);
}

}  // namespace

StatisticsPage::StatisticsPage(Parts parts, EntryTable& entries, EventPump& pump)
    : parts_(parts), entries_(entries), pump_(pump) {
  Build();
}

void StatisticsPage::Build() {
  auto* h = new QHBoxLayout(parts_.tab);
  h->addWidget(LineGroup(parts_.tab, "statsgroup", QStringLiteral(" DataFile Statistics "), kCountCaptions,
                         counts.data(), counts.size(), QStyle::SP_FileIcon));
  h->addWidget(LineGroup(parts_.tab, "healthgroup", QStringLiteral("Storage health"), kHealthCaptions,
                         health.data(), health.size(), QStyle::SP_DriveHDIcon));
  h->addStretch(1);
}

int StatisticsPage::TabIndex() const {
  // The index is looked up on each call so that it follows the tab's current position.
  return parts_.tabs->indexOf(parts_.tab);
}

void StatisticsPage::Show() {
  // Buttons are enabled on every showing, even when the old figures are kept.
  for (QWidget* b : parts_.status_buttons)
    if (b) b->setEnabled(true);
  if (computed_) return;
  // The caption says "Statistics" again however the count ends.
  struct Caption {
    // The guard's destructor runs on normal return and during unwinding, so the caption is always
    // restored and painted.
    StatisticsPage& page;
    ~Caption() {
      page.parts_.tabs->setTabText(page.TabIndex(), QStringLiteral("Statistics"));
      page.pump_.Pump();
    }
  };
  parts_.tabs->setTabText(TabIndex(), QStringLiteral("Statistics....Generating...Standby"));
  // repaint paints the tab bar at once instead of scheduling an update, so the "Generating"
  // caption is visible before the long count.
  parts_.tabs->tabBar()->repaint();
  pump_.Pump();
  Caption restore{*this};
  Compute();
}

void StatisticsPage::Compute() {
  EntryStatistics stats;
  Require(CountEntries(entries_.Dbf(), stats));
  Fill(stats);
  // computed_ is set only after Fill, so a count that throws leaves the page to be computed again
  // at the next showing.
  computed_ = true;
}

void StatisticsPage::Fill(const EntryStatistics& s) {
  // The order must match kCountFormats.
  const int figures[] = {s.rows, s.folders, s.tips, s.html_tips, s.text_tips, s.orphans, s.Total()};
  // "%6d" right-aligns each figure in six columns, so rows = 45 gives "Datafile Rows         -
  // 45".
  for (std::size_t i = 0; i < counts.size(); ++i)
    counts[i]->setText(QString::asprintf(kCountFormats[i], figures[i]));

  const StorageHealth& h = s.health;
  health[0]->setText(HealthLine("Deleted Records", QString::number(h.deleted).rightJustified(6)));
  // For example, this gives "120 bytes of 4096", or "no memo file" when there is no memo.
  QString slack = h.has_memo ? QStringLiteral("%1 bytes of %2").arg(h.memo_slack).arg(h.memo_bytes)
                             : QStringLiteral("no memo file");
  // The bad-pointer note is added only when the count is positive.
  if (h.memo_bad_refs > 0) slack += QStringLiteral(", %1 bad memo pointers").arg(h.memo_bad_refs);
  health[1]->setText(HealthLine("Memo File Slack", slack));
  // Both a null status and an empty answer give "none known".
  const QString backup = backups_ ? backups_->NewestGoodBackup() : QString();
  health[2]->setText(
      HealthLine("Newest Good Backup", backup.isEmpty() ? QStringLiteral("none known") : backup));
  QString index;
  switch (h.index) {
    case StorageHealth::Index::kAgrees:
      index = QStringLiteral("agrees with the table");
      break;
    case StorageHealth::Index::kDisagrees:
      index = QStringLiteral("DISAGREES with the table (%1 problems)").arg(h.index_problems.size());
      break;
    case StorageHealth::Index::kNone:
      index = QStringLiteral("none open");
      break;
  }
  health[3]->setText(HealthLine("Index", index));
  QStringList problems;
  for (const std::string& p : h.index_problems) problems << FromAnsi(p);
  // Each index problem is converted from Windows-1252 and put on its own tooltip line; the tooltip
  // is empty when there are none.
  health[3]->setToolTip(problems.join(QLatin1Char('\n')));
}

}  // namespace tv
