// The "General Options" sub-page: the controls of the stored preferences,
// loading them from the settings table, tracking edits, Save and "Cancel
// Changes".
//
//   clean  --(any edit: typing, an arrow, a check box)-->  edited
//   edited --(Load, Save)-->                               clean
// Clean: "Save" and "Cancel Changes" disabled; edited: both enabled. Edits
// stay in the controls until the next Load, which runs each time the
// sub-page comes to the front; nothing is written before Save.
#pragma once

#include <QObject>
#include <QString>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

namespace tv {

class Bookmarks;
class DataTree;
class SearchResultsPane;
class Settings;
class StatusPanels;
class ViewToggles;
struct ProgramState;

class GeneralOptions : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QWidget* tab = nullptr;       // the sub-page the controls are built on
    QWidget* window = nullptr;    // its caption is the application title
    QTreeWidget* tree = nullptr;  // the data tree tv
    // Clock, user-name and row-count buttons; word-wrap and the two font buttons.
    std::array<QWidget*, 3> status_buttons{};
    std::array<QWidget*, 3> text_buttons{};
  };
  struct Services {
    Settings& settings;
    ProgramState& state;
    StatusPanels& status;
    ViewToggles& toggles;
    Bookmarks& bookmarks;
    DataTree& data_tree;
    SearchResultsPane& search_results;
  };

  // The text boxes' lengths and the numbers' ranges.
  static constexpr int kTitleLength = 50;
  static constexpr int kTreeTopLength = 20;
  static constexpr int kQuickFindMin = 5, kQuickFindMax = 30;
  static constexpr int kSearchesMin = 1, kSearchesMax = 10;

  GeneralOptions(Parts parts, Services services);

  // Fills the controls from the settings table; the sub-page is clean.
  void Load();
  void savebuttonClick();
  bool Edited() const;
  // The backups sub-page's schedule number, which Save writes to dbf_sched.
  void SetScheduleField(QSpinBox* field) { schedule_ = field; }
  // The bookmarks panel chose an order: the box follows without counting as
  // an edit.
  void ShowBookmarkOrder(bool by_access);

  // The controls, by what they hold.
  QLineEdit* title = nullptr;     // apptitle
  QLineEdit* tree_top = nullptr;  // ttop_name
  QCheckBox* drag_confirm = nullptr;
  QCheckBox* delete_confirm = nullptr;  // CheckBox7
  QCheckBox* row_count = nullptr;       // CheckBox3
  QCheckBox* user_name = nullptr;
  QCheckBox* clock = nullptr;      // CheckBox1
  QSpinBox* quick_find = nullptr;  // UpDown1, its number qf
  QSpinBox* searches = nullptr;
  QCheckBox* drag_expand = nullptr;
  QCheckBox* bookmark_order = nullptr;
  QPushButton* save = nullptr;
  QPushButton* cancel = nullptr;

 Q_SIGNALS:
  // "Cancel Changes": the options page opens again, which reloads.
  void CancelChanges();

 private:
  void Build();
  void SetEdited(bool edited);
  // Texts the files' code page cannot hold are refused before anything is
  // written, naming the first such character; the typed text stays.
  bool Storable(QLineEdit* box);
  void WriteTexts();
  void RenameTopNode(const QString& name);

  Parts parts_;
  Services s_;
  QSpinBox* schedule_ = nullptr;
};

}  // namespace tv
