#include "tree/entrydisplay.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>

#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/pagedir.h"
#include "platform/webview.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/programstate.h"
#include "tree/folderpage.h"
#include "tree/nodedata.h"
#include "util/text.h"

namespace tv {
namespace {

bool Named(const QObject* object, const char* name) {
  return object && object->objectName() == QLatin1String(name);
}

}  // namespace

EntryDisplay::EntryDisplay(Parts parts, EntryTable& entries, ProgramState& state, Dialogs& dialogs,
                           FolderAttributesPage& folder_page, QString page_dir)
    : parts_(std::move(parts)),
      entries_(entries),
      state_(state),
      dialogs_(dialogs),
      folder_page_(folder_page),
      page_dir_(std::move(page_dir)) {}

QString EntryDisplay::PageFile() const {
  return page_dir_ + QStringLiteral("/blah.htm");
}

bool EntryDisplay::LocateEntry(long id) {
  return entries_.FindNode(id) && entries_.Dbf().FieldGetInt("nodeid") == id;
}

void EntryDisplay::ShowPage(Page page, QObject* sender) {
  parts_.pc->setCurrentIndex(PageIndex(page));
  pcChange(sender);
}

void EntryDisplay::SetTextButtons(bool enabled) {
  for (QWidget* b : parts_.text_buttons)
    if (b) b->setEnabled(enabled);
}

void EntryDisplay::FollowBookmarks(const QString& id) {
  if (parts_.follow_bookmarks) parts_.follow_bookmarks(id, entries_.Dbf().FieldGet("favourite") == "Y");
}

void EntryDisplay::tvClick(QObject* sender) {
  if (parts_.refresh_row_count) parts_.refresh_row_count();
  const QWidget* focused = parts_.focused ? parts_.focused() : nullptr;
  if (!focused || Named(focused, "stv")) return;  // the search results show their own hits
  if (parts_.set_status) {
    parts_.set_status(0, QString());
    parts_.set_status(1, QString());
  }
  if (parts_.errmsg) parts_.errmsg->clear();

  QTreeWidgetItem* node = parts_.tv->currentItem();
  const auto captions = [this] {
    if (parts_.update_menu_captions) parts_.update_menu_captions();
    // The row count names the entry now shown.
    if (parts_.refresh_row_count) parts_.refresh_row_count();
  };
  if (!node) {
    parts_.pc->setCurrentIndex(PageIndex(Page::TreeTop));
    captions();
    return;
  }
  if (IsTreeTop(node, state_.TreeTopName)) {
    ShowPage(Page::TreeTop, sender);
    captions();
    return;
  }
  const std::optional<long> id = NodeIdOf(node);
  if (IsOrphanNode(node)) {
    if (id) LocateEntry(*id);
    ShowPage(Page::Orphan, sender);
    captions();
    return;
  }
  if (!id || !LocateEntry(*id)) {
    const QString text =
        QStringLiteral("Unable to locate data for entry [ ") + node->text(0) + QStringLiteral(" ]") +
        QStringLiteral("\r\r") + QStringLiteral("Click YES to perform Data Integrity Check and Analysis.") +
        QStringLiteral("\r") +
        QStringLiteral("May take several minutes to complete, however it can be cancelled at any time.");
    if (dialogs_.MessageDlg(QString(), text, Dialogs::Kind::Warning, Dialogs::Yes | Dialogs::No) ==
            Dialogs::Answer::Yes &&
        parts_.integrity_check)
      parts_.integrity_check();
    return;
  }
  const QString id_text = TNodeData::Get(node);
  if (entries_.Dbf().FieldGetBool("is_folder")) {
    ShowPage(Page::FolderAttributes, sender);
    parts_.tzMemo1->clear();
    captions();
    FollowBookmarks(id_text);
    return;
  }
  parts_.tzMemo1->setPlainText(FromAnsi(entries_.Dbf().FieldGet("info")));
  if (is_html(ToAnsiLossy(parts_.tzMemo1->toPlainText().toLower()))) {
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

void EntryDisplay::TzMemo1DblClick(QObject* sender) {
  Q_UNUSED(sender);  // the search results' highlighting comes with quick find
  for (QWidget* b : parts_.font_buttons)
    if (b) b->hide();
  const std::string text = FoldCase(entries_.Dbf().FieldGet("info"));
  if (!EnsurePrivateDirectory(page_dir_)) throw PageFileError("Cannot create " + page_dir_.toStdString());
  const QString file = PageFile();
  if (!WritePageFile(file, QByteArray::fromStdString(text + "\n")))
    throw PageFileError("Cannot write " + file.toStdString());
  NavigateWebView(parts_.wb, QUrl::fromLocalFile(file));
}

void EntryDisplay::pcChange(QObject* sender) {
  for (QWidget* b : parts_.status_buttons)
    if (b) b->setEnabled(true);
  switch (static_cast<Page>(parts_.pc->currentIndex())) {
    case Page::Text:
      SetTextButtons(true);
      break;
    case Page::Web:
      SetTextButtons(false);
      break;
    case Page::TreeTop:
      SetTextButtons(false);
      parts_.treetop_title->setText(state_.TreeTopName);
      parts_.treetop_label->setText(ToDisplayLines(
          QStringLiteral("This descriptor can be modified in the preferences section\rClick \"Program "
                         "Options\" button above (toolbox icon) Ctrl + P or Ctrl + O.")));
      break;
    case Page::FolderAttributes:
      folder_page_.Fill(sender, parts_.focused ? parts_.focused() : nullptr);
      break;
    case Page::Orphan: {
      QLabel* label = parts_.Label15;
      QFont font = label->font();
      font.setPointSize(10);
      label->setFont(font);
      label->setStyleSheet(QStringLiteral("color: blue"));
      const QString kind = entries_.Dbf().FieldGetBool("is_folder")
                               ? QStringLiteral("Attributes : Folder ")
                               : QStringLiteral("Attributes : Record of Detail (tip)");
      label->setText(kind + QStringLiteral("\n") + QStringLiteral("Name as stored on disk - ") +
                     FromAnsi(RTrim(entries_.Dbf().FieldGet("keywords"))));
      SetTextButtons(false);
      break;
    }
    case Page::Options:
      if (parts_.options_shown) parts_.options_shown();
      break;
    default:
      break;
  }
}

}  // namespace tv
