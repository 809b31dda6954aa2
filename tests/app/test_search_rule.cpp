// The search without a window: the match rule over whole texts and over
// texts handed in pieces, and the walk over an entry table (order, deleted
// records, folders, a group, the OEM code page, stopping, hits).
#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"
#include "codepage/codepage.h"
#include "component/tzdbf.h"
#include "engine.h"
#include "search/matchrule.h"
#include "search/searchwalk.h"
#include "store/entrytable.h"

using namespace tv;
using namespace tvtest;

namespace {

// Feeds `text` in pieces of `size` bytes.
MatchVerdict InPieces(TermMatcher& m, const std::string& text, std::size_t size) {
  m.Reset();
  for (std::size_t at = 0; at < text.size(); at += size)
    if (m.Feed(text.data() + at, std::min(size, text.size() - at))) break;
  return m.Finish();
}

// Records what the walk tells and stops after `stop_after` hits.
struct Recorder : SearchWalk::Observer {
  int stop_after = -1;
  int candidates = 0;
  std::vector<SearchHit> hits;
  bool BeforeCandidate(int n) override {
    if (n == stop_after) return false;
    ++candidates;
    return true;
  }
  void Hit(const SearchHit& hit, int) override { hits.push_back(hit); }
  void AfterCandidate(int) override {}
  QStringList Names() const {
    QStringList names;
    for (const SearchHit& h : hits) names << QString::fromStdString(h.name);
    return names;
  }
};

}  // namespace

Q_DECLARE_METATYPE(tv::MatchVerdict)

class SearchRuleTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void matchRule_data();
  void matchRule();
  void walkOverTheTable();
  void groupWalkAndStop();
};

void SearchRuleTest::matchRule_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("term");
  QTest::addColumn<bool>("match_case");
  QTest::addColumn<bool>("all");
  QTest::addColumn<MatchVerdict>("verdict");
  const auto hit = MatchVerdict::kHit, inside = MatchVerdict::kNotOnItsOwn,
             none = MatchVerdict::kNoOccurrence;
  QTest::newRow("inside a word, all combinations")
      << QByteArray("concatenate") << QByteArray("cat") << false << true << hit;
  QTest::newRow("inside a word, exact word")
      << QByteArray("concatenate") << QByteArray("cat") << false << false << inside;
  QTest::newRow("word starts the text")
      << QByteArray("cat sat") << QByteArray("cat") << false << false << hit;
  QTest::newRow("word ends the text") << QByteArray("the cat") << QByteArray("cat") << false << false << hit;
  QTest::newRow("whole text") << QByteArray("cat") << QByteArray("cat") << false << false << hit;
  QTest::newRow("line breaks and tabs")
      << QByteArray("a\r\ncat\tb") << QByteArray("cat") << false << false << hit;
  QTest::newRow("followed by a comma")
      << QByteArray("the cat, sat") << QByteArray("cat") << false << false << inside;
  QTest::newRow("ends a word") << QByteArray("bobcat sat") << QByteArray("cat") << false << false << inside;
  QTest::newRow("in brackets") << QByteArray("(cat)") << QByteArray("cat") << false << false << inside;
  QTest::newRow("only the first occurrence counts")
      << QByteArray("concatenate and a cat") << QByteArray("cat") << false << false << inside;
  QTest::newRow("mixed case finds capitals")
      << QByteArray("THE CAT") << QByteArray("CaT") << false << false << hit;
  QTest::newRow("exact case does not") << QByteArray("THE CAT") << QByteArray("CaT") << true << true << none;
  QTest::newRow("exact case finds its own")
      << QByteArray("a CaT b") << QByteArray("CaT") << true << false << hit;
  QTest::newRow("not there") << QByteArray("dog") << QByteArray("cat") << false << true << none;
  QTest::newRow("longer than the text") << QByteArray("ca") << QByteArray("cat") << false << true << none;
  QTest::newRow("a blank in the term")
      << QByteArray("big cat here") << QByteArray("g c") << false << true << hit;
  QTest::newRow("letters only fold") << QByteArray("A[B") << QByteArray("a{b") << false << true << none;
  QTest::newRow("accented letters keep their case")
      << QByteArray("CAF\xC9") << QByteArray("caf\xE9") << false << true << none;
}

// Every case whole and in pieces of every size, so that an occurrence or a
// neighbour on a piece boundary is found as in one piece.
void SearchRuleTest::matchRule() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, term);
  QFETCH(bool, match_case);
  QFETCH(bool, all);
  QFETCH(MatchVerdict, verdict);
  const SearchOptions options{match_case, all};
  TermMatcher m(SearchPattern(term.toStdString(), match_case), options);
  QCOMPARE(m.Match(text.toStdString()), verdict);
  for (std::size_t size = 1; size <= static_cast<std::size_t>(text.size()); ++size)
    QCOMPARE(InPieces(m, text.toStdString(), size), verdict);
  // Long texts take the sixteen-at-a-time probe: the same answers there. The
  // blank before the text stands for its start.
  const std::string padded = std::string(40, 'x') + ' ' + text.toStdString();
  for (std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{17}, padded.size()})
    QCOMPARE(InPieces(m, padded, size), verdict);

  LastMatchFlags flags{true, false};
  flags.Note(verdict, options);
  if (verdict == MatchVerdict::kHit) {
    QCOMPARE(flags.match_case, match_case);
    QCOMPARE(flags.all_combinations, all);
  } else {
    QCOMPARE(flags.match_case, true);  // left as it was
    QCOMPARE(flags.all_combinations, verdict == MatchVerdict::kNotOnItsOwn);
  }
}

void SearchRuleTest::walkOverTheTable() {
  QTemporaryDir dir;
  std::string long_text(70000, 'x');
  long_text.replace(65534, 8, " needle ");  // across the walk's 64 KB pieces
  WriteEntries(dir.path(), {Tip(5, 1, "Fifth", "a needle here"), Folder(1, 0, "needle folder"),
                            Tip(3, 1, "Third", "<html><body>\r\nNeedle\r\n</body></html>"),
                            Tip(4, 1, "Fourth", "haystack"), Tip(2, 1, "Second", long_text),
                            Tip(6, 1, "Gone", "needle"), Tip(7, 1, "Caf\xE9", "cr\xE8me br\xFBl\xE9\x65")});
  EntryTable table;
  table.Dbf().SetDbfFileName((dir.path() + QStringLiteral("/tips.dbf")).toStdString());
  table.Dbf().Open();
  QVERIFY(table.FindNode(6));
  QVERIFY(table.Dbf().DeleteRec());

  Recorder r;
  SearchWalk walk(table.Dbf(), "needle", SearchOptions{false, false});
  QVERIFY(walk.Global(r));
  // NODEID order; the folder's name and the deleted tip are not found.
  QCOMPARE(r.Names(), (QStringList{"Second", "Third", "Fifth"}));
  QCOMPARE(r.candidates, 6);
  QCOMPARE(r.hits[0].nodeid, 2L);
  QVERIFY(r.hits[1].html && !r.hits[0].html);
  QCOMPARE(walk.Pattern(), std::string("needle"));
  QVERIFY(!walk.Flags().all_combinations);

  // A term beyond ASCII is looked for in the text as the program reads it,
  // translated from the OEM code page.
  QVERIFY(table.FindNode(7));
  QCOMPARE(table.Dbf().FieldGet("info"), std::string("cr\xE8me br\xFBl\xE9\x65"));
  Recorder accented;
  SearchWalk bru(table.Dbf(), "BR\xDBL\xC9", SearchOptions{false, true});
  QVERIFY(bru.Global(accented));
  QVERIFY(accented.hits.empty());  // only ASCII letters fold
  SearchWalk brule(table.Dbf(), "br\xFBl\xE9", SearchOptions{true, true});
  QVERIFY(brule.Global(accented));
  QCOMPARE(accented.hits.size(), std::size_t{1});
  QCOMPARE(accented.hits[0].name, std::string("Caf\xE9"));
}

void SearchRuleTest::groupWalkAndStop() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Top"), Tip(2, 1, "A", "cat"), Tip(3, 1, "B", "cat"),
                            Tip(4, 1, "C", "cat"), Folder(5, 1, "cat")});
  EntryTable table;
  table.Dbf().SetDbfFileName((dir.path() + QStringLiteral("/tips.dbf")).toStdString());
  table.Dbf().Open();

  Recorder group;
  SearchWalk walk(table.Dbf(), "cat", SearchOptions{});
  QVERIFY(walk.Group({4, 5, 2, 99}, group));  // a folder and an unknown id are passed over
  QCOMPARE(group.Names(), (QStringList{"C", "A"}));
  QCOMPARE(group.candidates, 4);
  QCOMPARE(Eng().errors.Code(), 0);

  Recorder stopped;
  stopped.stop_after = 2;
  SearchWalk again(table.Dbf(), "cat", SearchOptions{});
  QVERIFY(again.Global(stopped));
  QCOMPARE(stopped.Names(), (QStringList{"A", "B"}));
  QCOMPARE(again.Hits(), 2);
}

QTEST_GUILESS_MAIN(SearchRuleTest)
#include "test_search_rule.moc"
