// The global search's own walk (search/searchwalk.h, as the search form runs
// it) over an entry table made from a `tvbench --generate` data set, timed
// beside `cat` of the same table's memo file in the same run, and beside the
// table component's scan-and-match (GoTop, Skip, FieldGet of the text, the
// text lowered and a substring search), which is what a search through the
// table commands costs.
//
//   bench_search DATASET_DIR WORK_DIR [--runs R] [--term WORD] [--form]
//
// WORK_DIR receives tips.dbf/.dbt/.mdx once (put it on tmpfs: every memo
// write flushes its file). The term (lower case) defaults to the data set's
// needle, which 1 % of the tips hold once; the walk runs case-insensitive
// with "Show ALL combinations", as the search form opens, and the hits are
// checked against the data set. Each line gives the median, min and max seconds over the
// runs and the ratio of the median to cat's. "longest gap" is the longest
// time the walk went without asking its observer whether to go on: how long
// the search form could be kept from repainting or seeing Stop ("first
// question": from the start of the walk to its first candidate).
//
// --form also runs the search as a user does, in the main window on the
// offscreen platform (over a copy of the tables, which start-up packs): the
// toolbar's Search, the term, OK. Its line adds the longest time a 10 ms
// window timer waited meanwhile: how late a repaint or Stop would be.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/dataset.h"
#include "common/entry_table.h"
#include "common/median.h"
#include "common/quiet_dialogs.h"
#include "component/tzdbf.h"
#include "engine.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "search/searchform.h"
#include "search/searchwalk.h"
#include "tvbench/entry_writer.h"
#include "ui/mainform.h"
#include "util/dates.h"

namespace fs = std::filesystem;
using tvbench::Cat;
using tvbench::Clock;
using tvbench::ConfigureEntryTable;
using tvbench::Seconds;

namespace {

struct Figures {
  std::vector<double> seconds;
  double longest_gap = 0;
  double first_question = 0;
  double Median() const { return tvbench::Median(seconds); }
};

// Counts hits and the longest time between two questions.
class Observer : public tv::SearchWalk::Observer {
 public:
  bool BeforeCandidate(int) override {
    const Clock::time_point now = Clock::now();
    (asked ? gap : first) = std::max(asked ? gap : first, Seconds(last, now));
    asked = true;
    last = now;
    return true;
  }
  void Hit(const tv::SearchHit&, int) override {}
  void AfterCandidate(int) override {}
  Clock::time_point last = Clock::now();
  bool asked = false;
  double first = 0;  // from the start to the first question
  double gap = 0;    // between two questions
};

std::int64_t ComponentScan(tv::TTzDbf& t, const std::string& term) {
  tvbench::Require(t.SetOrderToTag("NODEID"), "SetOrderToTag");
  std::int64_t hits = 0;
  for (t.GoTop(); !t.Eof();) {
    std::string text = t.FieldGet("info");
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (::memmem(text.data(), text.size(), term.data(), term.size())) ++hits;
    if (!t.Skip(1)) break;
  }
  return hits;
}

// Whether `text` holds `term` (lower case), its ASCII letters in either case.
bool HoldsTerm(const std::string& text, const std::string& term) {
  return std::search(text.begin(), text.end(), term.begin(), term.end(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
         }) != text.end();
}

// One search through the window's toolbar and form; returns the hits shown.
int SearchInForm(tv::Tmainform& w, const std::string& term, Figures& form) {
  QTimer ticker;
  ticker.setInterval(10);
  Clock::time_point last;
  double longest = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, Seconds(last, now));
    last = now;
  });
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<tv::Tsearchform*>(QApplication::activeModalWidget());
    if (!f) return;
    f->findChild<QLineEdit*>(QStringLiteral("searchbox"))->setText(QString::fromStdString(term));
    const Clock::time_point t0 = last = Clock::now();
    ticker.start();
    f->findChild<QPushButton*>(QStringLiteral("searchokbutton"))->click();
    ticker.stop();
    form.seconds.push_back(Seconds(t0, Clock::now()));
    if (f->isVisible()) f->reject();
  });
  w.findChild<QToolButton*>(QStringLiteral("findtoolbutton"))->click();
  form.longest_gap = std::max(form.longest_gap, longest);
  const QTreeWidget* stv = w.findChild<QTreeWidget*>(QStringLiteral("stv"));
  const int hits = stv->topLevelItemCount() ? stv->topLevelItem(0)->child(0)->childCount() : 0;
  w.findChild<QToolButton*>(QStringLiteral("searchdeletebutton"))->click();
  return hits;
}

void Print(const char* what, const Figures& f, double cat) {
  std::vector<double> v = f.seconds;
  std::sort(v.begin(), v.end());
  std::printf("%-22s %10.4f %10.4f %10.4f %7.2fx", what, f.Median(), v.front(), v.back(), f.Median() / cat);
  if (f.first_question > 0)
    std::printf("   first question after %.4f s, longest gap %.4f s", f.first_question, f.longest_gap);
  else if (f.longest_gap > 0)
    std::printf("   longest timer wait %.4f s", f.longest_gap);
  std::printf("\n");
}

int Usage() {
  std::fprintf(stderr, "usage: bench_search DATASET_DIR WORK_DIR [--runs R] [--term WORD] [--form]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tv::TvApplication app(argc, argv);
  if (argc < 3) return Usage();
  const fs::path dataset = argv[1], work = argv[2];
  int runs = 5;
  std::string term = tvbench::kNeedle;
  bool with_form = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--form") == 0) {
      with_form = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--term") == 0 && i + 1 < argc) {
      term = argv[++i];
    } else {
      return Usage();
    }
  }
  if (runs < 1 || term.empty()) return Usage();
  try {
    tv::Eng().errors.SetReportAtOnce(false);
    tv::SetCenturyOn();
    std::vector<tvbench::Entry> entries = tvbench::ReadDataset(dataset.string());
    std::int64_t expected = 0;
    for (const tvbench::Entry& e : entries)
      if (e.is_tip && HoldsTerm(e.info, term)) ++expected;

    fs::create_directories(work);
    tv::TTzDbf table("tips");
    if (!fs::exists(work / "tips.dbf")) {
      std::fprintf(stderr, "writing %zu entries into %s\n", entries.size(), work.c_str());
      ConfigureEntryTable(table, work);
      table.Open();
      for (const tvbench::Entry& e : entries) tvbench::WriteEntry(table, e);
      tvbench::Require(table.FlushDbf(), "FlushDbf");
      table.Close();
    }
    // The data set is not needed beyond this point; a program does not hold
    // a copy of its table in memory, and the timings should not pay for one.
    const std::size_t count = entries.size();
    std::vector<tvbench::Entry>().swap(entries);
    ConfigureEntryTable(table, work);
    table.Open();
    const std::uintmax_t memo_bytes = fs::file_size(work / "tips.dbt");

    Figures cat, walk, component;
    Cat(work / "tips.dbt");  // into the page cache
    for (int r = 0; r < runs; ++r) {
      // The component's scan runs between cat and the walk: a read racing
      // the end of cat's can stall in the system for a tenth of a second,
      // which would show as a gap of the walk that is none of its own.
      Clock::time_point t0 = Clock::now();
      Cat(work / "tips.dbt");
      cat.seconds.push_back(Seconds(t0, Clock::now()));

      t0 = Clock::now();
      const std::int64_t hits = ComponentScan(table, term);
      component.seconds.push_back(Seconds(t0, Clock::now()));
      if (hits != expected) throw std::runtime_error("the component scan found " + std::to_string(hits));

      Observer observer;
      t0 = observer.last = Clock::now();
      tv::SearchWalk search(table, term, tv::SearchOptions{false, true});
      tvbench::Require(search.Global(observer), "SearchWalk::Global");
      walk.seconds.push_back(Seconds(t0, Clock::now()));
      walk.longest_gap = std::max(walk.longest_gap, observer.gap);
      walk.first_question = std::max(walk.first_question, observer.first);
      if (search.Hits() != expected)
        throw std::runtime_error("the walk found " + std::to_string(search.Hits()) + " tips, not " +
                                 std::to_string(expected));
    }
    table.Close();

    Figures form;
    if (with_form) {
      const fs::path copy = work / "form";
      fs::create_directories(copy);
      for (const char* f : {"tips.dbf", "tips.dbt", "tips.mdx"})
        fs::copy_file(work / f, copy / f, fs::copy_options::overwrite_existing);
      tvbench::QuietDialogs dialogs;
      tv::Tmainform w(QString::fromStdString(copy.string()), dialogs,
                      [](QWidget* p) { return new QWidget(p); });
      w.resize(1000, 700);
      w.show();
      w.StartUp().FormActivate();
      if (!w.StartUp().Started()) throw std::runtime_error("the window did not start");
      for (int r = 0; r < runs; ++r) {
        const int hits = SearchInForm(w, term, form);
        if (hits != expected) throw std::runtime_error("the form showed " + std::to_string(hits) + " tips");
      }
      if (!dialogs.messages.isEmpty()) throw std::runtime_error(dialogs.messages.join('|').toStdString());
      w.close();
    }

    std::printf("%zu entries, memo file %.1f MB, term \"%s\" in %lld tips, %d runs\n", count,
                static_cast<double>(memo_bytes) / 1e6, term.c_str(), static_cast<long long>(expected), runs);
    std::printf("%-22s %10s %10s %10s %8s\n", "", "median s", "min s", "max s", "vs cat");
    Print("cat tips.dbt", cat, cat.Median());
    Print("search walk", walk, cat.Median());
    Print("component scan", component, cat.Median());
    if (with_form) Print("search form", form, cat.Median());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_search: %s\n", e.what());
    return 1;
  }
  return 0;
}
