// Menu caption decisions without a window: the case chosen from the facts,
// and what each case does to the popup items, the toolbar, the bookmark
// buttons, status panel 2 and the font-size buttons.
#include <QTest>
#include <optional>
#include <vector>

#include "ui/menucaptions.h"

using namespace tv;

namespace {

// One expected control: its caption or hint (none: kept as it was) and its
// enabled state (none: kept).
struct Expect {
  // Object name as listed in kPopupItemNames or kMenuButtonNames; Find looks it up there.
  const char* control;
  // An engaged empty QString means the caption is cleared, which differs from keep, where the
  // caption is left as it was.
  std::optional<QString> text;
  std::optional<bool> enabled;
};

// One case of the table: name doubles as the failure message; only the controls listed in expects
// are checked.
struct Row {
  const char* name;
  MenuFacts facts;
  MenuCase wanted;
  std::vector<Expect> expects;
  // Marker for status panel 2; nullopt means the panel is left as it was.
  std::optional<QString> marker;
  FontButtons fonts;
};

// Spelled keep so that rows read "keep" where an Expect's optional is left empty.
const std::nullopt_t keep = std::nullopt;

// A selected ordinary node "Linux" under "Docs", data "7", record found, on the text page; on its
// own it needs a record lookup.
MenuFacts Base() {
  MenuFacts f;
  f.page = Page::Text;
  f.node_selected = true;
  f.tree_top_name = QStringLiteral("My-Data");
  f.top_text = QStringLiteral("My-Data");
  f.parent_text = QStringLiteral("Docs");
  f.node_text = QStringLiteral("Linux");
  f.node_data = QStringLiteral("7");
  f.record_found = true;
  return f;
}

// Each row differs from Base only in the fields its lambda sets.
MenuFacts With(std::function<void(MenuFacts&)> change) {
  MenuFacts f = Base();
  change(f);
  return f;
}

// Popup items are searched first, then buttons; an unknown name gives nullptr, which fails the
// check at once.
const ControlPlan* Find(const MenuPlan& plan, const char* name) {
  for (int i = 0; i < kPopupItemCount; ++i)
    if (qstrcmp(kPopupItemNames[i], name) == 0) return &plan.popup[i];
  for (int i = 0; i < kMenuButtonCount; ++i)
    if (qstrcmp(kMenuButtonNames[i], name) == 0) return &plan.buttons[i];
  return nullptr;
}

// Quotes tell an empty caption ("") apart from <keep> in failure messages.
QString Show(const std::optional<QString>& t) {
  return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("<keep>");
}
QString Show(const std::optional<bool>& b) {
  return b ? (*b ? QStringLiteral("on") : QStringLiteral("off")) : QStringLiteral("<keep>");
}

}  // namespace

class MenuCaptionsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void casesAndTheirControls();
  void lookupOnlyWhereTheCaseNeedsIt();
  void bookmarkRuleKeepsOddValues();
};

void MenuCaptionsTest::casesAndTheirControls() {
  // The refresh hint keeps its carriage returns; the tree-top and tip rows compare against it
  // exactly.
  const QString refresh = QStringLiteral("Refresh Data Tree....\r\rShortcut Keys :- Ctrl + R");
  const std::vector<Row> rows = {
      {"T: the top node",
       With([](MenuFacts& f) {
         // Node text equal to the tree top name together with data "0" marks the top node.
         f.node_text = QStringLiteral("My-Data");
         f.node_data = QStringLiteral("0");
         f.record_found = false;
       }),
       MenuCase::TreeTop,
       {{"popup_newfolder", QStringLiteral("New Folder under My-Data"), true},
        {"popup_newtip", QString(), false},
        {"popup_modify", QString(), false},
        {"popup_search", QStringLiteral("Search"), true},
        {"popup_search_in_category", QStringLiteral("Search in ..."), false},
        {"popup_help", QStringLiteral("Show Help"), true},
        {"newfoldertoolbutton", QStringLiteral("New Folder under My-Data"), true},
        {"newtiptoolbutton", QString(), false},
        {"findtoolbutton", QStringLiteral("Search"), true},
        {"refreshtreetoolbutton", refresh, true},
        {"printtoolbutton", QString(), false},
        {"exit_toolbutton", keep, true},
        {"expand_collapse_tree_toolbutton", QStringLiteral("Expand tree"), true},
        {"bmaddspeedbutton", QString(), false},
        {"bmdeletespeedbutton", QString(), false}},
       QString(),
       FontButtons::Hide},
      {"T: a folder named like the top",
       With([](MenuFacts& f) { f.node_text = QStringLiteral("My-Data"); }),
       MenuCase::TreeTop,
       {{"popup_newfolder", QStringLiteral("New Folder under My-Data"), true}},
       QString(),
       FontButtons::Hide},
      {"X: an orphan",
       With([](MenuFacts& f) {
         // The data prefix "orphan:" is what makes the node an orphan.
         f.node_text = QStringLiteral("Lost - (9) - Orphan");
         f.node_data = QStringLiteral("orphan:9");
       }),
       MenuCase::Orphan,
       {{"popup_newfolder", keep, false},
        {"popup_delete", keep, false},
        {"popup_AddRemovefromBookmarks", QString(), false},
        {"popup_search", keep, false},
        {"popup_search_in_category", QStringLiteral("Search in ..."), false},
        {"popup_help", keep, false},
        {"popup_print", keep, false},
        {"newfoldertoolbutton", keep, false},
        {"findtoolbutton", keep, false},
        {"refreshtreetoolbutton", QString(), false},
        {"exit_toolbutton", keep, true},
        {"expand_collapse_tree_toolbutton", QString(), true},
        {"bmaddspeedbutton", QString(), false}},
       QString(),
       FontButtons::Hide},
      {"M: the record is gone",
       With([](MenuFacts& f) {
         f.record_found = false;
         // The trailing spaces are gone in the delete caption "Unable to locate Gone".
         f.node_text = QStringLiteral("Gone  ");
       }),
       MenuCase::MissingRecord,
       {{"popup_newfolder", QStringLiteral("Nothing Selected"), false},
        {"popup_modify", QString(), false},
        {"popup_delete", QStringLiteral("Unable to locate Gone"), false},
        {"popup_search", QStringLiteral("Search"), true},
        {"popup_help", QStringLiteral("Show Help"), true},
        {"newfoldertoolbutton", keep, keep},
        {"modifytoolbutton", keep, keep},
        {"exit_toolbutton", keep, keep},
        {"bmaddspeedbutton", QString(), false},
        {"bmdeletespeedbutton", QString(), false}},
       std::nullopt,
       FontButtons::Keep},
      {"P: a bookmarked tip",
       With([](MenuFacts& f) {
         f.is_tip = true;
         // Favourite "Y" gives a Remove caption and marker "*B"; "N" in the next row gives Add and
         // "*".
         f.favourite = QStringLiteral("Y");
       }),
       MenuCase::Tip,
       {{"popup_newfolder", QStringLiteral("New Folder under Docs"), false},
        {"popup_newtip", QStringLiteral("Add New Detail Record under Docs"), false},
        {"popup_modify", QStringLiteral("Modify Entry Linux"), true},
        {"popup_delete", QStringLiteral("Delete Entry Linux"), true},
        {"popup_AddRemovefromBookmarks", QStringLiteral("Remove Linux from Bookmarks"), true},
        {"popup_print", QStringLiteral("Print Entry Linux"), true},
        {"popup_search_in_category", QStringLiteral("Search in ..."), false},
        {"newfoldertoolbutton", QString(), false},
        {"modifytoolbutton", QStringLiteral("Modify Entry Linux"), true},
        {"deletetoolbutton", QStringLiteral("Delete Entry Linux"), true},
        {"printtoolbutton", QStringLiteral("Print Entry Linux"), true},
        {"refreshtreetoolbutton", refresh, true},
        {"expand_collapse_tree_toolbutton", QString(), true},
        {"bmaddspeedbutton", QString(), false},
        {"bmdeletespeedbutton", QStringLiteral("Remove Linux from Bookmarks"), true}},
       QStringLiteral("*B"),
       FontButtons::Show},
      {"P: a tip not bookmarked",
       With([](MenuFacts& f) {
         f.is_tip = true;
         f.favourite = QStringLiteral("N");
       }),
       MenuCase::Tip,
       {{"popup_AddRemovefromBookmarks", QStringLiteral("Add Linux to Bookmarks"), true},
        {"bmaddspeedbutton", QStringLiteral("Add Linux to Bookmarks"), true},
        {"bmdeletespeedbutton", QString(), false}},
       QStringLiteral("*"),
       FontButtons::Show},
      {"F: a folder with children",
       With([](MenuFacts& f) {
         f.is_folder = true;
         f.folder_with_children = true;
         // A bookmarked folder shows marker "B" without the star tips get.
         f.favourite = QStringLiteral("Y");
       }),
       MenuCase::FolderWithChildren,
       {{"popup_newfolder", QStringLiteral("New Folder under Linux"), true},
        {"popup_newtip", QStringLiteral("Add New Detail Record under Linux"), true},
        {"popup_modify", QStringLiteral("Rename Folder Linux"), true},
        {"popup_delete", QStringLiteral("Delete Folder Linux"), true},
        {"popup_search_in_category", QStringLiteral("Search in Group Linux"), true},
        {"popup_print", QString(), false},
        {"newtiptoolbutton", QStringLiteral("Add New Detail Record under Linux"), true},
        {"modifytoolbutton", QStringLiteral("Rename Folder Linux"), true},
        {"printtoolbutton", QString(), false},
        {"bmdeletespeedbutton", QStringLiteral("Remove Linux from Bookmarks"), true}},
       QStringLiteral("B"),
       FontButtons::Hide},
      {"E: an empty folder, blank favourite",
       With([](MenuFacts& f) {
         f.is_folder = true;
         // A blank favourite counts as not bookmarked, so the caption offers Add.
         f.favourite = QStringLiteral(" ");
       }),
       MenuCase::EmptyFolder,
       {{"popup_newfolder", QStringLiteral("New Folder under Linux"), true},
        {"popup_search_in_category", QStringLiteral("Search in ..."), false},
        {"popup_AddRemovefromBookmarks", QStringLiteral("Add Linux to Bookmarks"), true},
        {"deletetoolbutton", QStringLiteral("Delete Folder Linux"), true}},
       QString(),
       FontButtons::Hide},
      {"O: the options page",
       With([](MenuFacts& f) {
         f.page = Page::Options;
         // The options page decides the case even though the node is a tip.
         f.is_tip = true;
       }),
       MenuCase::OptionsOrHelp,
       {{"popup_newfolder", QString(), false},
        {"popup_help", QStringLiteral("Show Help"), true},
        {"popup_search", QString(), false},
        {"findtoolbutton", QString(), false},
        {"exit_toolbutton", keep, true}},
       QString(),
       FontButtons::DisableWithWordWrap},
      {"R: search results visible",
       With([](MenuFacts& f) {
         f.search_results_visible = true;
         // This case writes "bookmarks" in lower case, unlike the other cases' "Bookmarks".
         f.favourite = QStringLiteral("N");
       }),
       MenuCase::SearchResults,
       {{"popup_newfolder", QStringLiteral("Not Available whilst Search Result Visible"), false},
        {"popup_newtip", QStringLiteral("Not Available whilst Search Result Visible"), false},
        {"popup_AddRemovefromBookmarks", QStringLiteral("Add Linux to bookmarks"), true},
        {"findtoolbutton", QString(), true},
        {"popup_search_in_category", QStringLiteral("Search in ..."), false}},
       QString(),
       FontButtons::ShowIfSearchInOff},
      {"N: nothing selected",
       With([](MenuFacts& f) { f.node_selected = false; }),
       MenuCase::NoSelection,
       {{"popup_newfolder", QStringLiteral("Nothing Selected"), false},
        {"popup_search", QStringLiteral("Search"), true},
        {"newfoldertoolbutton", QString(), false}},
       QString(),
       FontButtons::Hide},
      {"no focus: nothing changes",
       With([](MenuFacts& f) { f.has_focus = false; }),
       MenuCase::Unchanged,
       {{"popup_newfolder", keep, keep}, {"exit_toolbutton", keep, keep}},
       std::nullopt,
       FontButtons::Keep},
  };
  // Every row is checked in order; the first mismatch stops the test, with its row and control
  // named.
  for (const Row& row : rows) {
    const MenuPlan plan = DecideMenuCaptions(row.facts);
    QVERIFY2(plan.menu_case == row.wanted, row.name);
    for (const Expect& e : row.expects) {
      const ControlPlan* c = Find(plan, e.control);
      QVERIFY2(c, e.control);
      const QString where = QString::fromLatin1(row.name) + QStringLiteral(" / ") + QLatin1String(e.control);
      // Optionals compare equal only when both are empty or both hold the same value, so keep and
      // a cleared caption stay distinct.
      QVERIFY2(c->text == e.text, qPrintable(where + QStringLiteral(": ") + Show(c->text)));
      QVERIFY2(c->enabled == e.enabled, qPrintable(where + QStringLiteral(": ") + Show(c->enabled)));
    }
    QVERIFY2(plan.status_marker == row.marker, row.name);
    QVERIFY2(plan.font_buttons == row.fonts, row.name);
  }
  // Cases that end the quick find, refuse drags, run the closing steps.
  QVERIFY(DecideMenuCaptions(With([](MenuFacts& f) { f.node_selected = false; })).cancel_quickfind);
  QVERIFY(DecideMenuCaptions(With([](MenuFacts& f) { f.search_results_visible = true; })).refuse_drags);
  QVERIFY(DecideMenuCaptions(With([](MenuFacts& f) { f.is_tip = true; })).after_steps);
  // An orphan node runs no closing steps.
  QVERIFY(
      !DecideMenuCaptions(With([](MenuFacts& f) { f.node_data = QStringLiteral("orphan:3"); })).after_steps);
}

void MenuCaptionsTest::lookupOnlyWhereTheCaseNeedsIt() {
  // The help page needs no lookup, focus in the search form needs only a folder check, and the top
  // node and orphans need none.
  QCOMPARE(LookupNeeded(With([](MenuFacts& f) { f.page = Page::Help; })), MenuLookup::None);
  QCOMPARE(LookupNeeded(With([](MenuFacts& f) { f.focus_in_searchform = true; })), MenuLookup::FolderCheck);
  QCOMPARE(LookupNeeded(With([](MenuFacts& f) { f.node_text = QStringLiteral("My-Data"); })),
           MenuLookup::None);
  QCOMPARE(LookupNeeded(With([](MenuFacts& f) { f.node_data = QStringLiteral("orphan:2"); })),
           MenuLookup::None);
  // An ordinary node needs its record to be looked up.
  QCOMPARE(LookupNeeded(Base()), MenuLookup::Record);
  // The top test is by exact text: another letter case is an ordinary node.
  QCOMPARE(LookupNeeded(With([](MenuFacts& f) { f.node_text = QStringLiteral("my-data"); })),
           MenuLookup::Record);
}

// A favourite other than "Y", "N" or blank leaves the bookmark controls' text and enabled state as
// they were.
void MenuCaptionsTest::bookmarkRuleKeepsOddValues() {
  const MenuPlan plan = DecideMenuCaptions(With([](MenuFacts& f) {
    f.is_tip = true;
    f.favourite = QStringLiteral("X");
  }));
  // The bookmark popup item gets neither a caption nor an enabled state, so both are kept.
  QVERIFY(!plan.popup[kPopupBookmark].text && !plan.popup[kPopupBookmark].enabled);
  // Neither the add button's enabled state nor the remove button's caption is set.
  QVERIFY(!plan.buttons[kButtonBookmarkAdd].enabled && !plan.buttons[kButtonBookmarkRemove].text);
}

// No application object is made, since the decisions are tested without any window.
QTEST_APPLESS_MAIN(MenuCaptionsTest)
#include "test_menu_captions.moc"
