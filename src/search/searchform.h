// The search forms: Tsearchform searches every tip, Tsearchformingroup the
// tips below the folder selected when it opened. Each is a small modal form
// made for one search command and freed when it closes. OK (or Enter in the
// box) runs the search; during it Cancel reads "Stop" once something was
// found and ends the search with what it found. A search that finds nothing
// says so in red and stays open; one that finds something adds its results
// node to the results pane and closes.
//
// The form's state:  idle --OK--> searching --walk ends--> idle (nothing found)
//                                     |                 \--> closed (hits)
//                                     +--Cancel/Stop/close--> closed
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <string>

#include "search/resultspane.h"
#include "search/searchwalk.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidgetItem;

namespace tv {

class Tsearchform : public QDialog, private SearchWalk::Observer {
  Q_OBJECT

 public:
  Tsearchform(SearchResultsPane& pane, const SearchResultsPane::Services& services, QWidget* parent);
  ~Tsearchform() override;

  // ---- Handlers --------------------------------------------------------------------------
  void FormShow();
  virtual void FormActivate();
  void searchboxKeyDown(int key);
  void searchboxClick();
  void searchclosebuttonClick();
  void searchokbuttonClick();
  // Escape and the close box act as the Cancel button.
  void reject() override;

  QString StatusText() const;
  bool Searching() const { return searching_; }
  // Window messages run at most this often during a search (milliseconds).
  static constexpr int kPumpInterval = 25;

 protected:
  // What the two forms do differently.
  virtual bool Group() const { return false; }
  virtual QString ResultsText(const QString& pattern) const;
  virtual QString SummaryTitle(const QString& pattern) const;
  virtual QString Progress(int hits) const;
  virtual bool Walk(SearchWalk& walk);

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The form as the walk's observer.
  SearchWalk::Observer& Observer() { return *this; }

  SearchResultsPane& pane_;
  const SearchResultsPane::Services& services_;
  QLabel* prompt_ = nullptr;  // Label1

 private:
  // SearchWalk::Observer
  bool BeforeCandidate(int hits) override;
  void Hit(const SearchHit& hit, int hits) override;
  void AfterCandidate(int) override {}

  void ShowProgress(int hits);
  void SetStatus(const QString& text, bool red = false);
  void Finish(SearchWalk& walk, const QString& pattern, bool walked);

  QLineEdit* box_ = nullptr;
  QCheckBox* match_case_ = nullptr;
  QCheckBox* all_combinations_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* close_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
  QLabel* status_ = nullptr;

  bool searching_ = false;
  bool shown_once_ = false;
  int stop_count_ = 0;
  int progress_shown_ = -1;  // the hit count the texts show
  QTreeWidgetItem* results_ = nullptr;
  QElapsedTimer since_pump_;
};

class Tsearchformingroup : public Tsearchform {
  Q_OBJECT

 public:
  Tsearchformingroup(SearchResultsPane& pane, const SearchResultsPane::Services& services, QWidget* parent);

  void FormActivate() override;
  const QString& GroupName() const { return group_name_; }

 protected:
  bool Group() const override { return true; }
  QString ResultsText(const QString& pattern) const override;
  QString SummaryTitle(const QString& pattern) const override;
  QString Progress(int hits) const override;
  bool Walk(SearchWalk& walk) override;

 private:
  QTreeWidgetItem* folder_ = nullptr;
  QString folder_text_;
  QString group_name_;  // the folder's right-trimmed text
};

// The summary kept in a results node: five lines joined by carriage returns.
QString SearchSummary(const QString& title, int hits, const QString& pattern, bool match_case,
                      bool all_combinations);

}  // namespace tv
