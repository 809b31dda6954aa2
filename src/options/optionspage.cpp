/*
 * Builds the options tab widget with three sub-pages inside a scroll area on the page, creates the
 * General Options and Statistics controllers and the hint filter, and loads whichever sub-page
 * comes to the front. optionsbuttonClick switches the stacked pages to this page, refreshes the
 * display and menu captions, and then brings General to the front. Either the tab change or a
 * direct call runs optionspcChange, so General loads once per click. Every sub-page change calls
 * Hook again, so controls added to the backups tab later also get hints.
 */
#include "options/optionspage.h"

#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "options/generaloptions.h"
#include "options/optionhints.h"
#include "options/statisticspage.h"
#include "platform/widgetnames.h"
#include "store/page.h"
#include "store/sender.h"
#include "tree/entrydisplay.h"
#include "ui/menuupdater.h"

namespace tv {

OptionsPage::OptionsPage(Parts parts, Services services) : parts_(parts), s_(services) {
  tabs_ = Named(new QTabWidget, "optionspc");
  auto* general_tab = Named(new QWidget, "general_tab");
  backups_tab_ = Named(new QWidget, "backups_tab");
  // The backups tab gets an empty vertical layout, which is filled through BackupsTab().
  new QVBoxLayout(backups_tab_);
  auto* statistics_tab = Named(new QWidget, "stats_tab");
  tabs_->addTab(general_tab, QStringLiteral("General Options"));
  tabs_->addTab(backups_tab_, QStringLiteral("DataFile Backups"));
  tabs_->addTab(statistics_tab, QStringLiteral("Statistics"));
  // The sub-pages scroll rather than hold the window above its smallest size.
  auto* scroll = new QScrollArea(parts_.page);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(tabs_);
  parts_.page->layout()->addWidget(scroll);

  general_ = std::make_unique<GeneralOptions>(
      GeneralOptions::Parts{general_tab, parts_.window, parts_.tree, parts_.status_buttons,
                            parts_.text_buttons},
      GeneralOptions::Services{s_.settings, s_.state, s_.status, s_.toggles, s_.bookmarks, s_.data_tree,
                               s_.search_results});
  statistics_ = std::make_unique<StatisticsPage>(
      StatisticsPage::Parts{tabs_, statistics_tab, parts_.status_buttons}, s_.entries, s_.pump);
  // The filter is parented to the page widget, which deletes it. It is created after the sub-page
  // controllers so that the Hook in its constructor can find any named controls they have already
  // built.
  hints_ = new OptionHints(parts_.page);

  connect(tabs_, &QTabWidget::currentChanged, this, &OptionsPage::optionspcChange);
  connect(general_.get(), &GeneralOptions::CancelChanges, this, &OptionsPage::optionsbuttonClick);
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::optionsbuttonClick() {
  parts_.pages->setCurrentIndex(PageIndex(Page::Options));
  s_.display.pcChange(Sender::Window);
  s_.captions.UpdateMenuCaptions();
  // Setting the index that is already current emits no currentChanged, so that case calls the
  // loader directly.
  if (tabs_->currentIndex() != kGeneral)
    tabs_->setCurrentIndex(kGeneral);  // its change loads it
  else
    optionspcChange(kGeneral);
}

void OptionsPage::optionspcChange(int index) {
  // Hooking is repeated on every change; HookOne ignores controls that are already hooked.
  hints_->Hook();  // the backups sub-page's controls may have come since
  switch (index) {
    case kGeneral:
      general_->Load();
      break;
    case kBackups:
      Q_EMIT BackupsShown();  // the backups sub-page loads itself, the view buttons with it
      break;
    case kStatistics:
      statistics_->Show();
      break;
    default:
      break;
  }
}

void OptionsPage::SetScheduleField(QSpinBox* field) {
  general_->SetScheduleField(field);
}

void OptionsPage::SetBackupStatus(const BackupStatus* backups) {
  statistics_->SetBackupStatus(backups);
}

void OptionsPage::BookmarkOrderChosen(bool by_access) {
  general_->ShowBookmarkOrder(by_access);
}

}  // namespace tv
