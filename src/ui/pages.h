// The nine pages on the right of the window ("pc"), in Page order, with the
// controls on them: the text pane `tzMemo1`, the web view `wb`, the tree top
// page's title and hint, the help page's user guide, the folder attributes
// page, the orphan page and the "Details :" panels.
#pragma once

#include <QString>
#include <array>

#include "platform/detailspanels.h"
#include "platform/webview.h"
#include "store/page.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTextBrowser;
class QTreeWidget;
class QWidget;

namespace tv {

class Pages {
 public:
  explicit Pages(const WebViewFactory& web_view);

  QStackedWidget* Stack() const { return stack_; }
  void Show(Page page);
  // The tree top page's hint, which says "LOADING ..." while the program starts.
  void SetLoadingText(const QString& text);
  void HideDetailsPanels();

  QPlainTextEdit* text = nullptr;  // tzMemo1
  QWidget* web = nullptr;          // wb
  QLabel* treetop_title = nullptr;
  QLabel* treetop_hint = nullptr;
  QLabel* folder_name = nullptr;           // Label8
  QLabel* folder_created = nullptr;        // Label9
  std::array<QLabel*, 4> folder_counts{};  // Label10..Label13
  QCheckBox* display_folder = nullptr;
  QTreeWidget* folder_contents = nullptr;  // tvtmp
  QLabel* orphan_attributes = nullptr;     // Label15
  // The "Details :" panels of pages 5, 4, 0 and 1 (slots 0 to 3).
  DetailsPanels details;
  QTextBrowser* help = nullptr;  // userguide: the help page

 private:
  QWidget* BuildTextPage();
  QWidget* BuildWebPage(const WebViewFactory& web_view);
  QWidget* BuildHelpPage();
  QWidget* BuildTreeTopPage();
  QWidget* BuildFolderPage();
  QWidget* BuildOrphanPage();

  QStackedWidget* stack_ = nullptr;
};

}  // namespace tv
