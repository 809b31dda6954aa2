/*
 * Shows the data tree's selected entry on the right. tvClick sorts the node into one of these
 * cases: no node, tree top, orphan, entry whose record cannot be found, folder, or tip.
 * LocateEntry seeks the entry table to the node's record along the way. ShowPage switches the
 * stacked widget and then runs pcChange, which sets that page's buttons and labels from the record
 * now current. An HTML tip is written to the page file by TzMemo1DblClick and opened in the web
 * view. Signals ask the window to refresh captions, the row count and bookmark state.
 */
#include "tree/entrydisplay.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>

#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/focus.h"
#include "platform/pagedir.h"
#include "platform/statuspanels.h"
#include "platform/webview.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "tree/folderpage.h"
#include "tree/nodedata.h"
#include "util/text.h"

namespace tv {

// Matches are found in case-folded copies, but the slices are cut from the original text. This
// relies on folding keeping every byte in place. Each match is replaced by the pattern as given,
// so "Foo foo" with pattern "FOO" marks both as "FOO". The search resumes after a match, so
// overlaps are not marked: "aaa" with "aa" marks only the first two letters.
std::string HighlightMarkup(std::string_view text, std::string_view pattern) {
  // An empty pattern is found at every position without advancing `from`, so the loop below would
  // never end.
  if (pattern.empty()) return std::string(text);
  const std::string folded_text = FoldCase(text), folded_pattern = FoldCase(pattern);
  const std::string open =
      std::string("<span style=") + '"' + "color:white; background-color: red;" + '"' + ">";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = folded_text.find(folded_pattern, from)) != std::string::npos;
       from = at + pattern.size()) {
    out.append(text.substr(from, at - from));
    out.append(open).append(pattern).append("</span>");
  }
  out.append(text.substr(from));
  return out;
}

EntryDisplay::EntryDisplay(Parts parts, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
                           FolderAttributesPage& folder_page, StatusPanels& status, QString page_dir)
    : parts_(std::move(parts)),
      entries_(entries),
      state_(state),
      dialogs_(dialogs),
      folder_page_(folder_page),
      status_(status),
      page_dir_(std::move(page_dir)) {}

// The control with the keyboard focus in the window that holds the pages, or null when there is
// none.
QWidget* EntryDisplay::Focused() const {
  return FocusedControl(parts_.pages->window());
}

QString EntryDisplay::PageFile() const {
  return page_dir_ + QStringLiteral("/blah.htm");
}

// Leaves the table on the record FindNode reached. It is true only when that record carries the
// asked-for node id, so a seek that lands elsewhere counts as not found.
bool EntryDisplay::LocateEntry(long id) {
  return entries_.FindNode(id) && entries_.Dbf().FieldGetInt(entry_field::kNodeId) == id;
}

// pcChange is called directly, so it runs even when the page was already the current one.
void EntryDisplay::ShowPage(Page page, Sender sender) {
  parts_.pages->setCurrentIndex(PageIndex(page));
  pcChange(sender);
}

void EntryDisplay::SetTextButtons(bool enabled) {
  for (QWidget* b : parts_.text_buttons)
    if (b) b->setEnabled(enabled);
}

// Reads the favourite flag of the current record, so the table must already be on the entry shown.
void EntryDisplay::FollowBookmarks(const QString& id) {
  Q_EMIT EntryShown(id, entries_.Dbf().FieldGet(entry_field::kFavourite) == "Y");
}

void EntryDisplay::tvClick(Sender sender) {
  Q_EMIT RowCountStale();
  const QWidget* focused = Focused();
  // With no focused control, nothing is changed at all: not the status panels and not the page.
  if (!focused || (parts_.search_results && focused == parts_.search_results))
    return;  // the search results show their own hits
  status_.Set(0, QString());
  status_.Set(1, QString());
  if (parts_.message) parts_.message->clear();

  QTreeWidgetItem* node = parts_.tree->currentItem();
  const auto captions = [this] {
    Q_EMIT CaptionsStale();
    // The row count names the entry now shown.
    Q_EMIT RowCountStale();
  };
  // No node: the tree top page is set without ShowPage, so pcChange does not refresh its labels
  // here.
  if (!node) {
    parts_.pages->setCurrentIndex(PageIndex(Page::TreeTop));
    captions();
    return;
  }
  // The tree top is recognised by its caption, before its node data is parsed.
  if (IsTreeTop(node, state_.TreeTopName)) {
    ShowPage(Page::TreeTop, sender);
    captions();
    return;
  }
  const std::optional<long> id = NodeIdOf(node);
  if (IsOrphanNode(node)) {
    // The lookup only positions the table so that pcChange can read the orphan's folder flag and
    // keywords. A failed lookup still shows the orphan page.
    if (id) LocateEntry(*id);
    ShowPage(Page::Orphan, sender);
    captions();
    return;
  }
  // No page change and no caption update on this path: the previous page stays up while the dialog
  // asks about the check.
  if (!id || !LocateEntry(*id)) {
    const QString text =
        QStringLiteral("Unable to locate data for entry [ ") + node->text(0) + QStringLiteral(" ]") +
        QStringLiteral("\r\r") + QStringLiteral("Click YES to perform Data Integrity Check and Analysis.") +
        QStringLiteral("\r") +
        QStringLiteral("May take several minutes to complete, however it can be cancelled at any time.");
    if (dialogs_.MessageDlg(QString(), text, Dialogs::Kind::Warning, Dialogs::Yes | Dialogs::No) ==
        Dialogs::Answer::Yes)
      Q_EMIT IntegrityCheckWanted();
    return;
  }
  const QString id_text = TNodeData::Get(node);
  // A folder's page is filled from the current record by FolderAttributesPage::Fill through
  // pcChange. The text pane is emptied so no previous tip remains.
  if (entries_.Dbf().FieldGetBool(entry_field::kIsFolder)) {
    ShowPage(Page::FolderAttributes, sender);
    parts_.text->clear();
    captions();
    FollowBookmarks(id_text);
    return;
  }
  parts_.text->setPlainText(ToShownLineEnds(FromAnsi(entries_.Dbf().FieldGet(entry_field::kInfo))));
  // The HTML test runs on a lowered copy of the text just shown. An HTML tip goes to the web view,
  // which TzMemo1DblClick fills.
  if (is_html(ToAnsiLossy(parts_.text->toPlainText().toLower()))) {
    ShowPage(Page::Web, sender);
    SetTextButtons(false);
    TzMemo1DblClick(sender);
  } else {
    ShowPage(Page::Text, sender);
    SetTextButtons(true);
  }
  FollowBookmarks(id_text);
  captions();
}

void EntryDisplay::TzMemo1DblClick(Sender sender, const QString& highlight) {
  for (QWidget* b : parts_.font_buttons)
    if (b) b->hide();
  const std::string stored = entries_.Dbf().FieldGet(entry_field::kInfo);
  // The stored bytes are used as they are for the search results, and case-folded otherwise. A
  // highlight is applied after that choice.
  std::string text = sender == Sender::SearchResults ? stored : FoldCase(stored);
  if (!highlight.isEmpty()) text = HighlightMarkup(text, ToAnsiLossy(highlight));
  // Both failures throw PageFileError and leave the web view on its previous page.
  if (!EnsurePrivateDirectory(page_dir_)) throw PageFileError("Cannot create " + page_dir_.toStdString());
  const QString file = PageFile();
  if (!WritePageFile(file, QByteArray::fromStdString(text + "\n")))
    throw PageFileError("Cannot write " + file.toStdString());
  NavigateWebView(parts_.web, QUrl::fromLocalFile(file));
}

void EntryDisplay::pcChange(Sender sender) {
  // Every page change enables the three status buttons first; the cases below then set the text
  // buttons.
  for (QWidget* b : parts_.status_buttons)
    if (b) b->setEnabled(true);
  switch (static_cast<Page>(parts_.pages->currentIndex())) {
    case Page::Text:
      SetTextButtons(true);
      break;
    case Page::Web:
      SetTextButtons(false);
      break;
    case Page::TreeTop:
      SetTextButtons(false);
      parts_.treetop_title->setText(state_.TreeTopName);
      parts_.treetop_hint->setText(ToDisplayLines(
          QStringLiteral("This descriptor can be modified in the preferences section\rClick \"Program "
                         "Options\" button above (toolbox icon) Ctrl + P or Ctrl + O.")));
      break;
    case Page::FolderAttributes:
      folder_page_.Fill(sender, Focused());
      break;
    // The label reads the current record, which tvClick placed on the orphan's entry when its id
    // could be parsed.
    case Page::Orphan: {
      QLabel* label = parts_.orphan_attributes;
      QFont font = label->font();
      font.setPointSize(10);
      label->setFont(font);
      label->setStyleSheet(QStringLiteral("color: blue"));
      const QString kind = entries_.Dbf().FieldGetBool(entry_field::kIsFolder)
                               ? QStringLiteral("Attributes : Folder ")
                               : QStringLiteral("Attributes : Record of Detail (tip)");
      label->setText(kind + QStringLiteral("\n") + QStringLiteral("Name as stored on disk - ") +
                     FromAnsi(RTrim(entries_.Dbf().FieldGet(entry_field::kKeywords))));
      SetTextButtons(false);
      break;
    }
    case Page::Options:
      Q_EMIT OptionsShown();
      break;
    default:
      break;
  }
}

}  // namespace tv
