// Building the main window's widgets. Every control carries the name the
// rest of the program knows it by (objectName).
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/mainform.h"

namespace tv {
namespace {

// Sets the Qt objectName and hands back the same pointer with its own type, so a widget can be
// created, named and stored in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Makes a flat, text-only tool button under `parent`; an empty `hint` leaves it without a tooltip,
// and `checkable` makes it a two-state toggle rather than a push button.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                        bool checkable = false) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// A one-column tree with its header hidden; uniform row heights let Qt skip measuring each row,
// which keeps large trees fast.
QTreeWidget* NewTree(QWidget* parent, const char* name) {
  auto* t = Named(new QTreeWidget(parent), name);
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setUniformRowHeights(true);
  return t;
}

// The page is created without a parent and gets one when it is added to the stacked widget; the
// QVBoxLayout installs itself on the page, so later code reaches it through page->layout().
QWidget* NewPage(const char* name) {
  auto* page = Named(new QWidget, name);
  new QVBoxLayout(page);
  return page;
}

}  // namespace

// The order matters: the left pane must exist before BuildPopupMenus, because the first popup menu
// is parented to tv_, and the second to the search-results tree.
void Tmainform::BuildLayout(const WebViewFactory& web_view) {
  setObjectName(QStringLiteral("mainform"));
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  // Zero margins and spacing keep the toolbar strip, the message bar and the splitters flush
  // against each other and the window edges.
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(BuildToolbars());
  v->addWidget(BuildMessageBar());

  // Splitter4 holds Splitter1 on the left and the bookmarks panel on the right; Splitter1 holds
  // the left pane and the page stack.
  Splitter4_ = Named(new QSplitter(Qt::Horizontal, central), "Splitter4");
  Splitter1_ = Named(new QSplitter(Qt::Horizontal), "Splitter1");
  Splitter1_->addWidget(BuildLeftPane());
  Splitter1_->addWidget(BuildPages(web_view));
  // Stretch factor 1 on index 1 sends extra width to the page stack, so the tree pane keeps its
  // width when the window grows.
  Splitter1_->setStretchFactor(1, 1);
  Splitter4_->addWidget(Splitter1_);
  Splitter4_->addWidget(BuildBookmarksPanel());
  // Index 0 (Splitter1) takes the spare width, so the bookmarks panel keeps its own width.
  Splitter4_->setStretchFactor(0, 1);
  // Stretch 1 gives the splitters all the height left over after the two bars above.
  v->addWidget(Splitter4_, 1);
  setCentralWidget(central);

  BuildStatusBar();
  BuildPopupMenus();
  // Both timers are only created and given a 1000 ms interval here; neither is started in this
  // method.
  Timer1_ = Named(new QTimer(this), "Timer1");
  Timer1_->setInterval(1000);
  Timer2_ = Named(new QTimer(this), "Timer2");
  Timer2_->setInterval(1000);
}

// The strip puts the main toolbar on the left, a stretch in the middle and the small button panel
// on the right edge.
QWidget* Tmainform::BuildToolbars() {
  auto* strip = Named(new QWidget, "toolbarpanel");
  auto* h = new QHBoxLayout(strip);
  h->setContentsMargins(2, 2, 2, 2);
  toolbar_ = Named(new QToolBar(strip), "toolbar");
  toolbar_->setMovable(false);
  QWidget* t = toolbar_;
  newfoldertoolbutton_ = ToolButton(t, "newfoldertoolbutton", QStringLiteral("New Folder"), {});
  newtiptoolbutton_ = ToolButton(t, "newtiptoolbutton", QStringLiteral("New Tip"), {});
  modifytoolbutton_ = ToolButton(t, "modifytoolbutton", QStringLiteral("Modify"), {});
  deletetoolbutton_ = ToolButton(t, "deletetoolbutton", QStringLiteral("Delete"), {});
  findtoolbutton_ = ToolButton(t, "findtoolbutton", QStringLiteral("Search"), {});
  printtoolbutton_ = ToolButton(t, "printtoolbutton", QStringLiteral("Print"), {});
  refreshtreetoolbutton_ = ToolButton(t, "refreshtreetoolbutton", QStringLiteral("Refresh"), {});
  helpbutton_ = ToolButton(t, "helpbutton", QStringLiteral("Help"), {});
  bmtoolbutton_ = ToolButton(t, "bmtoolbutton", QStringLiteral("BookMarks"), {});
  bmaddspeedbutton_ = ToolButton(t, "bmaddspeedbutton", QStringLiteral("Add"), {});
  bmdeletespeedbutton_ = ToolButton(t, "bmdeletespeedbutton", QStringLiteral("Remove"), {});
  aboutbutton_ = ToolButton(t, "aboutbutton", QStringLiteral("About"), {});
  // Of all the toolbar buttons, only the options button is given a tooltip here.
  optionsbutton_ =
      ToolButton(t, "optionsbutton", QStringLiteral("Options"), QStringLiteral("Program Options"));
  exit_toolbutton_ = ToolButton(t, "exit_toolbutton", QStringLiteral("Exit"), {});
  // Buttons are added in this list's order, which is the left-to-right order on screen.
  for (QToolButton* b :
       {newfoldertoolbutton_, newtiptoolbutton_, modifytoolbutton_, deletetoolbutton_, findtoolbutton_,
        printtoolbutton_, refreshtreetoolbutton_, helpbutton_, bmtoolbutton_, bmaddspeedbutton_,
        bmdeletespeedbutton_, aboutbutton_, optionsbutton_, exit_toolbutton_})
    toolbar_->addWidget(b);
  h->addWidget(toolbar_);
  h->addStretch(1);

  smalltoolbarpanel_ = Named(new QWidget(strip), "smalltoolbarpanel");
  auto* s = new QHBoxLayout(smalltoolbarpanel_);
  s->setContentsMargins(0, 0, 0, 0);
  QWidget* p = smalltoolbarpanel_;
  // The five view buttons are checkable so they hold an on/off state; the two font buttons are
  // plain push buttons.
  displayclocktoolbutton_ = ToolButton(p, "displayclocktoolbutton", QStringLiteral("Clock"), {}, true);
  showrecordstoolbutton_ = ToolButton(p, "showrecordstoolbutton", QStringLiteral("Rows"), {}, true);
  displayuidtoolbutton_ = ToolButton(p, "displayuidtoolbutton", QStringLiteral("User"), {}, true);
  expand_collapse_tree_toolbutton_ =
      ToolButton(p, "expand_collapse_tree_toolbutton", QStringLiteral("Expand"), {}, true);
  wordwraptoolbutton_ = ToolButton(p, "wordwraptoolbutton", QStringLiteral("Wrap"), {}, true);
  smallfontbutton_ = ToolButton(p, "smallfontbutton", QStringLiteral("A-"), {});
  bigfontbutton_ = ToolButton(p, "bigfontbutton", QStringLiteral("A+"), {});
  for (QToolButton* b :
       {displayclocktoolbutton_, showrecordstoolbutton_, displayuidtoolbutton_,
        expand_collapse_tree_toolbutton_, wordwraptoolbutton_, smallfontbutton_, bigfontbutton_})
    s->addWidget(b);
  h->addWidget(smalltoolbarpanel_);
  return strip;
}

// errmsg_ gets stretch 1, so it takes the free width and pushes the quick-find controls to the
// right.
QWidget* Tmainform::BuildMessageBar() {
  auto* bar = Named(new QWidget, "quickfindbar");
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(4, 2, 4, 2);
  errmsg_ = Named(new QLabel(bar), "errmsg");
  quickfind_label_ = Named(new QLabel(QStringLiteral("Quick Find :"), bar), "quickfind_label");
  quickfind_label_->setToolTip(QStringLiteral("ESC to cancel"));
  quickfind_box_ = Named(new QLineEdit(bar), "quickfind_box");
  // The box accepts at most 15 characters, and its width is capped at 160 pixels.
  quickfind_box_->setMaxLength(15);
  quickfind_box_->setMaximumWidth(160);
  qt_ = Named(new QLabel(bar), "qt");
  h->addWidget(errmsg_, 1);
  h->addWidget(quickfind_label_);
  h->addWidget(quickfind_box_);
  h->addWidget(qt_);
  return bar;
}

// A vertical splitter with the data tree on top and the search-results panel below, which starts
// hidden.
QWidget* Tmainform::BuildLeftPane() {
  Splitter3_ = Named(new QSplitter(Qt::Vertical), "Splitter3");
  tv_ = NewTree(Splitter3_, "tv");
  // With CustomContextMenu, a right-click emits customContextMenuRequested instead of showing Qt's
  // default menu.
  tv_->setContextMenuPolicy(Qt::CustomContextMenu);
  Splitter3_->addWidget(tv_);

  stvPanel_ = Named(new QWidget, "stvPanel");
  auto* v = new QVBoxLayout(stvPanel_);
  v->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  // Stretch 1 on the heading pushes the close button to the right end of the header row.
  header->addWidget(Named(new QLabel(QStringLiteral("Search Results")), "Label19"), 1);
  auto* delete_panel = Named(new QWidget, "search_delete_image_panel");
  auto* dh = new QHBoxLayout(delete_panel);
  dh->setContentsMargins(0, 0, 0, 0);
  dh->addWidget(ToolButton(delete_panel, "searchdeletebutton", QStringLiteral("X"),
                           QStringLiteral("Close Search Results")));
  header->addWidget(delete_panel);
  v->addLayout(header);
  stv_ = NewTree(stvPanel_, "stv");
  stv_->setContextMenuPolicy(Qt::CustomContextMenu);
  v->addWidget(stv_, 1);
  Splitter3_->addWidget(stvPanel_);
  // While the results panel is hidden, the splitter gives all its height to the tree.
  stvPanel_->hide();
  return Splitter3_;
}

// Builds one details row for a page; `slot` must be a valid index of details_panels_ and
// details_labels_, and the calls below use 0 to 3. The objectName set by Named is overwritten at
// once, so slot 2 ends up as "detailspanel2" with label "detailslabel2". The panel starts hidden.
QWidget* Tmainform::DetailsPanel(int slot) {
  auto* panel = Named(new QWidget, "detailspanel");
  panel->setObjectName(QStringLiteral("detailspanel%1").arg(slot));
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(2, 2, 2, 2);
  auto* label = new QLabel(QStringLiteral("Details :"), panel);
  label->setObjectName(QStringLiteral("detailslabel%1").arg(slot));
  h->addWidget(label);
  h->addStretch(1);
  details_panels_[static_cast<std::size_t>(slot)] = panel;
  details_labels_[static_cast<std::size_t>(slot)] = label;
  panel->hide();
  return panel;
}

QWidget* Tmainform::BuildPages(const WebViewFactory& web_view) {
  pc_ = Named(new QStackedWidget, "pc");

  QWidget* textpage = NewPage("textpage");
  tzMemo1_ = Named(new QPlainTextEdit(textpage), "tzMemo1");
  // The style hint lets Qt fall back to some other monospace font when Courier New is not
  // installed.
  tzMemo1_->setReadOnly(true);
  tzMemo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont memo_font(QStringLiteral("Courier New"));
  memo_font.setStyleHint(QFont::Monospace);
  memo_font.setPointSize(8);
  tzMemo1_->setFont(memo_font);
  textpage->layout()->addWidget(tzMemo1_);
  textpage->layout()->addWidget(DetailsPanel(2));

  QWidget* wbpage = NewPage("wbpage");
  // When the factory is empty, a plain QWidget takes the viewer's place, so wb_ is never null.
  wb_ = web_view ? web_view(wbpage) : new QWidget(wbpage);
  wb_->setObjectName(QStringLiteral("wb"));
  wb_->setAccessibleName(QStringLiteral("wb"));
  wbpage->layout()->addWidget(wb_);
  wbpage->layout()->addWidget(DetailsPanel(3));

  QWidget* preferencespage = NewPage("preferencespage");
  QWidget* helppage = NewPage("helppage");

  QWidget* treetoppage = NewPage("treetoppage");
  treetop_title_ = Named(new QLabel(QStringLiteral("Data Tree"), treetoppage), "treetoptitle");
  // The title font is the label's default font made 6 points larger, so a 9-point default becomes
  // 15; it is reused for the folder and orphan page titles.
  QFont title_font = treetop_title_->font();
  title_font.setPointSize(title_font.pointSize() + 6);
  title_font.setBold(true);
  treetop_title_->setFont(title_font);
  loading_label_ = Named(new QLabel(QStringLiteral("LOADING APPLICATION Defaults.....Standby"), treetoppage),
                         "loadinglabel");
  treetoppage->layout()->addWidget(treetop_title_);
  treetoppage->layout()->addWidget(loading_label_);
  // The cast holds because NewPage always installs a QVBoxLayout, and addStretch exists only on
  // box layouts; the stretch pushes the details panel to the bottom.
  static_cast<QVBoxLayout*>(treetoppage->layout())->addStretch(1);
  treetoppage->layout()->addWidget(DetailsPanel(1));

  QWidget* folder_attributes_page = NewPage("folder_attributes_page");
  auto* folder_title =
      Named(new QLabel(QStringLiteral("Folder Attributes"), folder_attributes_page), "folderattributestitle");
  folder_title->setFont(title_font);
  folder_attributes_page->layout()->addWidget(folder_title);
  Label8_ = Named(new QLabel(QStringLiteral("Folder :"), folder_attributes_page), "Label8");
  Label9_ = Named(new QLabel(QStringLiteral("Created on : "), folder_attributes_page), "Label9");
  folder_attributes_page->layout()->addWidget(Label8_);
  folder_attributes_page->layout()->addWidget(Label9_);
  // Fixed pitch, so that the colons of the four counts line up.
  QFont count_font(QStringLiteral("Courier New"));
  count_font.setStyleHint(QFont::Monospace);
  const char* count_names[] = {"Label10", "Label11", "Label12", "Label13"};
  const char* count_captions[] = {"Record Count :", "Sub Folders :", "Text Entries :", "HTML Entries :"};
  // The loop runs over count_labels_, pairing index i of count_names with index i of
  // count_captions; both lists have four entries, so count_labels_ must not hold more than four.
  for (std::size_t i = 0; i < count_labels_.size(); ++i) {
    count_labels_[i] =
        Named(new QLabel(QLatin1String(count_captions[i]), folder_attributes_page), count_names[i]);
    count_labels_[i]->setFont(count_font);
    folder_attributes_page->layout()->addWidget(count_labels_[i]);
  }
  display_folder_ = Named(new QCheckBox(QStringLiteral("Display Folder Contents"), folder_attributes_page),
                          "display_folder");
  folder_attributes_page->layout()->addWidget(display_folder_);
  tvtmp_ = NewTree(folder_attributes_page, "tvtmp");
  folder_attributes_page->layout()->addWidget(tvtmp_);
  folder_attributes_page->layout()->addWidget(DetailsPanel(0));

  QWidget* orphanpage = NewPage("orphanpage");
  auto* orphan_title_panel = Named(new QWidget(orphanpage), "orphantitlepanel");
  auto* orphan_title_row = new QHBoxLayout(orphan_title_panel);
  // The 40-pixel right margin keeps the warning picture away from the page's right edge.
  orphan_title_row->setContentsMargins(0, 0, 40, 0);
  auto* orphan_title = Named(new QLabel(QStringLiteral("  Orphan Node"), orphan_title_panel), "orphantitle");
  orphan_title->setFont(title_font);
  auto* orphan_picture = Named(new QLabel(orphan_title_panel), "orphanpicture");
  // The picture is the style's standard warning icon, drawn at 32×32 pixels.
  orphan_picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  orphan_title_row->addWidget(orphan_title, 1);
  orphan_title_row->addWidget(orphan_picture);
  Label15_ = Named(new QLabel(orphanpage), "Label15");
  auto* orphan_text = Named(new QTextBrowser(orphanpage), "orphantext");
  orphan_text->setHtml(QStringLiteral(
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
  orphanpage->layout()->addWidget(orphan_title_panel);
  orphanpage->layout()->addWidget(Label15_);
  orphanpage->layout()->addWidget(orphan_text);

  QWidget* fav_page = NewPage("fav_page");
  QWidget* options_page = NewPage("options_page");
  // Each page's index in pc_ follows this order: textpage 0, wbpage 1, preferencespage 2, helppage
  // 3, treetoppage 4, folder_attributes_page 5, orphanpage 6, fav_page 7, options_page 8.
  // Inserting or reordering a page shifts every index after it.
  for (QWidget* page : {textpage, wbpage, preferencespage, helppage, treetoppage, folder_attributes_page,
                        orphanpage, fav_page, options_page})
    pc_->addWidget(page);
  return pc_;
}

// The panel starts hidden; the sort checkbox is not kept in a member, so only its objectName "cb8"
// identifies it.
QWidget* Tmainform::BuildBookmarksPanel() {
  bm_panel_ = Named(new QWidget, "bm_panel");
  auto* v = new QVBoxLayout(bm_panel_);
  v->setContentsMargins(0, 0, 0, 0);
  auto* header = Named(new QWidget(bm_panel_), "Panel10");
  bm_header_ = header;
  auto* h = new QVBoxLayout(header);
  h->addWidget(Named(new QLabel(QStringLiteral("Bookmarks"), header), "Label20"));
  Label22_ = Named(new QLabel(header), "Label22");
  h->addWidget(Label22_);
  h->addWidget(Named(new QCheckBox(QStringLiteral("Sort Order"), header), "cb8"));
  v->addWidget(header);
  favourites_tv_ = NewTree(bm_panel_, "favourites_tv");
  v->addWidget(favourites_tv_, 1);
  bm_panel_->hide();
  return bm_panel_;
}

void Tmainform::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  // The array holds one minimum pixel width for each of the kStatusPanels labels, in order.
  const int widths[kStatusPanels] = {170, 250, 20, 300, 50};
  for (int i = 0; i < kStatusPanels; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("statuspanel%1").arg(i));
    panel->setMinimumWidth(widths[i]);
    panel->setFrameShape(QFrame::StyledPanel);
    status_panels_[static_cast<std::size_t>(i)] = panel;
    // Permanent widgets are not covered by temporary status messages. Only the last panel gets
    // stretch 1, so it takes any spare width.
    bar->addPermanentWidget(panel, i == kStatusPanels - 1 ? 1 : 0);
  }
}

void Tmainform::BuildPopupMenus() {
  PopupMenu1_ = Named(new QMenu(tv_), "PopupMenu1");
  // The shortcut is set only when a key sequence is given; each action is named so it can be
  // identified by objectName.
  auto item = [this](const char* name, const QString& caption, const QKeySequence& keys = {}) {
    QAction* a = PopupMenu1_->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    return a;
  };
  item("popup_newfolder", QStringLiteral("Add New Node"));
  item("popup_newtip", QStringLiteral("Add New Tip"));
  item("popup_modify", QStringLiteral("Modify"));
  PopupMenu1_->addSeparator();
  item("popup_delete", QStringLiteral("Delete"));
  PopupMenu1_->addSeparator();
  item("popup_AddRemovefromBookmarks", QStringLiteral("Add/Remove from Bookmarks"));
  item("popup_search", QStringLiteral("Search"), QKeySequence(Qt::CTRL | Qt::Key_S));
  item("popup_search_in_category", QStringLiteral("Search in"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  item("popup_print", QStringLiteral("Print"));
  item("popup_help", QStringLiteral("Help"));

  // Parented to stv_, so Qt deletes this menu along with the search-results tree.
  PopupMenu2_ = Named(new QMenu(stv_), "PopupMenu2");
  PopupMenu2_->addAction(QStringLiteral("Delete Search Result"))
      ->setObjectName(QStringLiteral("DeleteSearchResult1"));
}

}  // namespace tv
