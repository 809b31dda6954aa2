/*
 * Builds and runs the About dialog. The constructor lays out a two-node tree, an OK button, a
 * stacked widget with the banner and about pages, and a status bar; the texts are filled in on the
 * first show. A click on a tree node, or Return, Enter, Up or Down released in the tree, calls
 * TreeView1Click, which picks the page by the node's text. The event filter also watches the
 * e-mail label and the about page, colouring the link while the pointer is on it and starting the
 * mail program on a left click.
 */
#include "help/aboutbox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "help/identity.h"
#include "platform/dialogs.h"
#include "platform/widgetnames.h"

namespace tv {
namespace {

const char kAboutDocument[] =
    "<p><b>tipvault</b> keeps short technical notes (tips) in a tree of folders, as plain text or as "
    "HTML pages, and finds them again by search, quick find and bookmarks.</p>"
    "<p>Everything is stored in dBASE IV files (<i>tips.dbf</i>, <i>tips.dbt</i>, <i>tips.mdx</i> and "
    "<i>sysvar.dbf</i>) through the program's own table engine, so other dBASE tools can read them "
    "too. Every change is written to disk at once.</p>"
    "<p>Press Ctrl+H in the main window for the user guide.</p>";

// The page must already have a layout, since the label goes into page->layout(); BuildAboutPage
// creates its QVBoxLayout first.
QLabel* PageLabel(QWidget* page, const char* name, const QString& text = {}) {
  auto* label = Named(new QLabel(text, page), name);
  label->setAlignment(Qt::AlignHCenter);
  page->layout()->addWidget(label);
  return label;
}

}  // namespace

Taboutbox::Taboutbox(const QString& app_title, Dialogs& dialogs, MailOpener open_mail, QWidget* parent)
    : QDialog(parent), title_(app_title), dialogs_(dialogs), open_mail_(std::move(open_mail)) {
  setObjectName(QStringLiteral("aboutbox"));
  setModal(true);
  // A fixed border: a title and a close box, nothing to resize or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  auto* left = new QVBoxLayout;
  tree_ = NewTree(this, "TreeView1");
  tree_->setAccessibleName(QStringLiteral("TreeView1"));
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setFixedWidth(200);
  auto* root = new QTreeWidgetItem(tree_, QStringList(title_));
  new QTreeWidgetItem(root, QStringList(QStringLiteral("About ") + title_));
  root->setExpanded(true);
  // Key releases reach eventFilter, so moving the selection with the keyboard changes the page
  // just as a click does.
  tree_->installEventFilter(this);
  auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), "okbutton");
  left->addWidget(tree_, 1);
  left->addWidget(ok);

  pages_ = Named(new QStackedWidget(this), "PageControl1");
  pages_->addWidget(BuildBannerPage());
  pages_->addWidget(BuildAboutPage());
  pages_->setFixedSize(400, 320);

  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(pages_, 1);
  status_ = Named(new QStatusBar(this), "StatusBar1");
  status_->setSizeGripEnabled(false);
  auto* v = new QVBoxLayout(this);
  v->addLayout(body, 1);
  v->addWidget(status_);
  // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // The clicked item is ignored; TreeView1Click reads the current item, which the click has
  // already set.
  connect(tree_, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
}

QWidget* Taboutbox::BuildBannerPage() {
  auto* page = Named(new QWidget, "bannerpage");
  page->setAutoFillBackground(true);
  // The selector by object name gives the gradient to the page alone, not to the label inside it.
  page->setStyleSheet(
      QStringLiteral("#bannerpage { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1f4e8c, "
                     "stop:1 #9cc3f0); }"));
  auto* v = new QVBoxLayout(page);
  banner_ = Named(new QLabel(page), "bannercaption");
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setStyleSheet(QStringLiteral("color: white; font-size: 22pt; font-weight: bold;"));
  v->addWidget(banner_, 1);
  return page;
}

QWidget* Taboutbox::BuildAboutPage() {
  auto* page = Named(new QWidget, "aboutpage");
  // Mouse tracking delivers moves without a pressed button, so eventFilter sees the pointer leave
  // the link for the page.
  page->setMouseTracking(true);
  page->installEventFilter(this);
  auto* v = new QVBoxLayout(page);
  auto* icon = Named(new QLabel(page), "programicon");
  icon->setPixmap(ProgramIcon().pixmap(48, 48));
  icon->setAlignment(Qt::AlignHCenter);
  v->addWidget(icon);
  version_ = PageLabel(page, "versionlabel");
  PageLabel(page, "bylabel", QStringLiteral("By"));
  maker_ = PageLabel(page, "makerlabel");
  mail_link_ = PageLabel(page, "maillink");
  mail_link_->setToolTip(QStringLiteral("Contact %1 by e-mail").arg(QLatin1String(kMakerName)));
  mail_link_->setMouseTracking(true);
  mail_link_->installEventFilter(this);
  // link_hot_ starts true, so this call gets past the equality test and applies the blue style and
  // arrow cursor.
  SetLinkHot(false);
  document_ = Named(new QTextBrowser(page), "aboutmemo");
  document_->setReadOnly(true);
  document_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  document_->setHtml(QLatin1String(kAboutDocument));
  v->addWidget(document_, 1);
  return page;
}

void Taboutbox::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Each showing starts on the banner page.
  pages_->setCurrentIndex(static_cast<int>(AboutPage::Banner));
  FormActivate();
}

void Taboutbox::FormActivate() {
  if (activated_) return;  // a message box closing over the dialog changes nothing
  activated_ = true;
  banner_->setText(QStringLiteral("\n\n%1\n%2").arg(QLatin1String(kProgramName), QLatin1String(kMakerName)));
  version_->setText(QLatin1String(kVersionLine));
  maker_->setText(QStringLiteral("%1, %2").arg(QLatin1String(kMakerName), QLatin1String(kReleaseDate)));
  mail_link_->setText(QLatin1String(kMakerMail));
  setWindowTitle(title_);
  // Making the root current does not emit itemClicked, so the page stays as showEvent set it and
  // the selection matches it.
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  root->setText(0, title_);
  root->child(0)->setText(0, QStringLiteral("About ") + title_);
  tree_->setCurrentItem(root);
}

void Taboutbox::TreeView1Click() {
  const QTreeWidgetItem* node = tree_->currentItem();
  if (!node) return;
  // The root is tested first, so a title that itself begins with "About" still shows the banner;
  // any other text leaves the page unchanged.
  if (node->text(0) == title_)
    pages_->setCurrentIndex(static_cast<int>(AboutPage::Banner));
  else if (node->text(0).startsWith(QLatin1String("About")))
    pages_->setCurrentIndex(static_cast<int>(AboutPage::About));
}

void Taboutbox::maillinkClick() {
  const QUrl address(QStringLiteral("mailto:") + QLatin1String(kMakerMail));
  // Only a false result from the opener leads to the message.
  if (!open_mail_(address))
    dialogs_.ShowMessage(QStringLiteral("Cannot send email...System returned - \r") +
                         QStringLiteral("No mail program could be started for ") + address.toString());
}

void Taboutbox::SetLinkHot(bool hot) {
  // The early return avoids restyling on every mouse move over the same widget.
  if (hot == link_hot_) return;
  link_hot_ = hot;
  mail_link_->setStyleSheet(hot ? QStringLiteral("color: red; text-decoration: underline;")
                                : QStringLiteral("color: blue; text-decoration: underline;"));
  mail_link_->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool Taboutbox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tree_ && e->type() == QEvent::KeyRelease) {
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Up:
      case Qt::Key_Down:
        TreeView1Click();
        break;
      default:
        break;
    }
  } else if (watched == mail_link_) {
    if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) SetLinkHot(true);
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
      maillinkClick();
  } else if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
    SetLinkHot(false);  // the pointer is on the about page, off the link
  }
  // Events are never consumed here, so the watched widgets still handle them.
  return QDialog::eventFilter(watched, e);
}

}  // namespace tv
