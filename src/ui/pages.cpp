/*
 * Builds the window's page stack. The constructor creates nine pages in a fixed order and adds
 * them to one stacked widget, and Show switches pages through PageIndex. Each Build function
 * creates a page with a vertical layout and fills the public widget members that other code reads
 * and writes. Four of the pages get a details panel from details.Build, each with its own number.
 */
#include "ui/pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "help/userguide.h"
#include "platform/widgetnames.h"

namespace tv {
namespace {

// The Build functions reach this layout later through page->layout() and rely on it being a
// QVBoxLayout.
QWidget* NewPage(const char* name) {
  auto* page = Named(new QWidget, name);
  new QVBoxLayout(page);
  return page;
}

// The title is six points larger than the base font, and bold.
QFont TitleFont(const QFont& base) {
  QFont font = base;
  font.setPointSize(font.pointSize() + 6);
  font.setBold(true);
  return font;
}

// With the default of -1 the point size is left alone; only a positive value sets it.
QFont FixedPitch(int points = -1) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  if (points > 0) font.setPointSize(points);
  return font;
}

}  // namespace

Pages::Pages(const WebViewFactory& web_view) {
  stack_ = Named(new QStackedWidget, "pc");
  // Each page's stack index is its position in this list. MenuCaptions::Gather reads that index
  // back as a Page, so reordering the list changes which page it sees.
  QWidget* pages[] = {BuildTextPage(),   BuildWebPage(web_view), NewPage("preferencespage"),
                      BuildHelpPage(),   BuildTreeTopPage(),     BuildFolderPage(),
                      BuildOrphanPage(), NewPage("fav_page"),    NewPage("options_page")};
  for (QWidget* page : pages) stack_->addWidget(page);
}

void Pages::Show(Page page) {
  stack_->setCurrentIndex(PageIndex(page));
}

void Pages::SetLoadingText(const QString& text) {
  // Replaces the label that starts as the loading message on the tree top page.
  treetop_hint->setText(text);
}

void Pages::HideDetailsPanels() {
  details.Hide();
}

QWidget* Pages::BuildTextPage() {
  QWidget* page = NewPage("textpage");
  text = Named(new QPlainTextEdit(page), "tzMemo1");
  text->setReadOnly(true);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setFont(FixedPitch(8));
  page->layout()->addWidget(text);
  // The details panel is added below the memo, inside the same vertical layout.
  page->layout()->addWidget(details.Build(2));
  return page;
}

QWidget* Pages::BuildWebPage(const WebViewFactory& web_view) {
  QWidget* page = NewPage("wbpage");
  // The web view comes from NewDeferredWebView; its object and accessible names are set
  // afterwards.
  web = NewDeferredWebView(web_view, page);
  web->setObjectName(QStringLiteral("wb"));
  web->setAccessibleName(QStringLiteral("wb"));
  page->layout()->addWidget(web);
  page->layout()->addWidget(details.Build(3));
  return page;
}

QWidget* Pages::BuildHelpPage() {
  QWidget* page = NewPage("helppage");
  help = NewUserGuideView(page);
  page->layout()->addWidget(help);
  return page;
}

QWidget* Pages::BuildTreeTopPage() {
  QWidget* page = NewPage("treetoppage");
  treetop_title = Named(new QLabel(QStringLiteral("Data Tree"), page), "treetoptitle");
  treetop_title->setFont(TitleFont(treetop_title->font()));
  treetop_hint =
      Named(new QLabel(QStringLiteral("LOADING APPLICATION Defaults.....Standby"), page), "loadinglabel");
  page->layout()->addWidget(treetop_title);
  page->layout()->addWidget(treetop_hint);
  // The cast holds because NewPage always installs a QVBoxLayout; the stretch pushes the details
  // panel to the bottom.
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
  page->layout()->addWidget(details.Build(1));
  return page;
}

QWidget* Pages::BuildFolderPage() {
  QWidget* page = NewPage("folder_attributes_page");
  auto* title = Named(new QLabel(QStringLiteral("Folder Attributes"), page), "folderattributestitle");
  title->setFont(TitleFont(title->font()));
  page->layout()->addWidget(title);
  folder_name = Named(new QLabel(QStringLiteral("Folder :"), page), "Label8");
  folder_created = Named(new QLabel(QStringLiteral("Created on : "), page), "Label9");
  page->layout()->addWidget(folder_name);
  page->layout()->addWidget(folder_created);
  // Fixed pitch, so that the colons of the four counts line up.
  const char* names[] = {"Label10", "Label11", "Label12", "Label13"};
  const char* captions[] = {"Record Count :", "Sub Folders :", "Text Entries :", "HTML Entries :"};
  // names and captions each hold four entries, so folder_counts must not grow past four.
  for (std::size_t i = 0; i < folder_counts.size(); ++i) {
    folder_counts[i] = Named(new QLabel(QLatin1String(captions[i]), page), names[i]);
    folder_counts[i]->setFont(FixedPitch());
    page->layout()->addWidget(folder_counts[i]);
  }
  display_folder = Named(new QCheckBox(QStringLiteral("Display Folder Contents"), page), "display_folder");
  page->layout()->addWidget(display_folder);
  folder_contents = NewTree(page, "tvtmp");
  page->layout()->addWidget(folder_contents);
  page->layout()->addWidget(details.Build(0));
  return page;
}

QWidget* Pages::BuildOrphanPage() {
  QWidget* page = NewPage("orphanpage");
  auto* title_panel = Named(new QWidget(page), "orphantitlepanel");
  auto* title_row = new QHBoxLayout(title_panel);
  // Keeps a 40-pixel gap to the right of the warning picture.
  title_row->setContentsMargins(0, 0, 40, 0);
  auto* title = Named(new QLabel(QStringLiteral("  Orphan Node"), title_panel), "orphantitle");
  title->setFont(TitleFont(title->font()));
  auto* picture = Named(new QLabel(title_panel), "orphanpicture");
  // Uses the style's standard warning icon at 32 by 32 pixels.
  picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  title_row->addWidget(title, 1);
  title_row->addWidget(picture);
  orphan_attributes = Named(new QLabel(page), "Label15");
  auto* explanation = Named(new QTextBrowser(page), "orphantext");
  explanation->setHtml(QStringLiteral(
      "<p align=center style='color:blue; font-weight:bold; text-decoration:underline; font-size:x-large'>"
      "Orphan Node has been detected.</p>"
      "<p style='color:navy; text-decoration:underline'>Orphan</p>"
      "<p>A child node on your data tree is without a parent node.</p>"
      "<p>Fix : Create a folder, then Drag and Drop this Node to the newly created folder. This action will "
      "re-create the parent child relationship.</p>"
      "<p align=center style='font-weight:bold; font-style:italic; text-decoration:underline'>or</p>"
      "<p>Drag the orphan node to any other folder....this action will set this node as a child of the "
      "chosen "
      "Parent.</p>"));
  page->layout()->addWidget(title_panel);
  page->layout()->addWidget(orphan_attributes);
  page->layout()->addWidget(explanation);
  return page;
}

}  // namespace tv
