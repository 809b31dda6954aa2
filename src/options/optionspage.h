// The options page (page 8, "options_page"): the sub-pages "General
// Options", "DataFile Backups" and "Statistics" ("optionspc"), opening the
// page (optionsbuttonClick) and the sub-page change that loads whichever
// sub-page comes to the front. The backups sub-page is built elsewhere into
// BackupsTab(); this page tells it when it is shown (BackupsShown).
#pragma once

#include <QObject>
#include <array>
#include <memory>

class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace tv {

class BackupStatus;
class Bookmarks;
class DataTree;
class EntryDisplay;
class EntryTable;
class EventPump;
class GeneralOptions;
class MenuCaptions;
class OptionHints;
class SearchResultsPane;
class Settings;
class StatisticsPage;
class StatusPanels;
class ViewToggles;
struct ProgramState;

class OptionsPage : public QObject {
  Q_OBJECT

 public:
  enum SubPage { kGeneral = 0, kBackups = 1, kStatistics = 2 };

  struct Parts {
    QWidget* page = nullptr;          // options_page, with a vertical layout
    QStackedWidget* pages = nullptr;  // pc
    QWidget* window = nullptr;        // the main window (its caption)
    QTreeWidget* tree = nullptr;      // the data tree tv
    // Clock, user-name and row-count buttons; word-wrap and the two font buttons.
    std::array<QWidget*, 3> status_buttons{};
    std::array<QWidget*, 3> text_buttons{};
  };
  struct Services {
    Settings& settings;
    EntryTable& entries;
    ProgramState& state;
    StatusPanels& status;
    EventPump& pump;
    ViewToggles& toggles;
    MenuCaptions& captions;
    EntryDisplay& display;
    DataTree& data_tree;
    Bookmarks& bookmarks;
    SearchResultsPane& search_results;
  };

  OptionsPage(Parts parts, Services services);
  ~OptionsPage() override;

  // Shows the options page with "General Options" in front, loaded.
  void optionsbuttonClick();
  // A sub-page came to the front.
  void optionspcChange(int index);

  // The backups sub-page's container (a vertical layout, empty here).
  QWidget* BackupsTab() const { return backups_tab_; }
  // Its schedule number, which Save writes; until one is set Save keeps the
  // stored value.
  void SetScheduleField(QSpinBox* field);
  // What the statistics page says of the newest good backup; may be null.
  void SetBackupStatus(const BackupStatus* backups);
  // The bookmarks panel chose an order: the General Options box follows.
  void BookmarkOrderChosen(bool by_access);

  QTabWidget* Tabs() const { return tabs_; }
  GeneralOptions& General() const { return *general_; }
  StatisticsPage& Statistics() const { return *statistics_; }
  OptionHints& Hints() const { return *hints_; }

 Q_SIGNALS:
  // "DataFile Backups" came to the front: its sub-page loads itself.
  void BackupsShown();

 private:
  Parts parts_;
  Services s_;
  QTabWidget* tabs_ = nullptr;
  QWidget* backups_tab_ = nullptr;
  std::unique_ptr<GeneralOptions> general_;
  std::unique_ptr<StatisticsPage> statistics_;
  OptionHints* hints_ = nullptr;  // owned by the page widget
};

}  // namespace tv
