// The About box: a small tree on the left chooses between the banner page and
// the about page (version, maker, an e-mail link and a short document); their
// tabs are never shown. Modal, fixed size, made for one showing.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QStackedWidget;
class QStatusBar;
class QTextBrowser;
class QTreeWidget;

namespace tv {

class Dialogs;

class Taboutbox : public QDialog {
 public:
  // Starts the user's mail program on a "mailto:" address; false when the
  // desktop could not.
  using MailOpener = std::function<bool(const QUrl&)>;
  enum class AboutPage { Banner = 0, About = 1 };

  // `app_title` is the settings' apptitle, right-trimmed.
  Taboutbox(const QString& app_title, Dialogs& dialogs, MailOpener open_mail, QWidget* parent = nullptr);

  QTreeWidget* TreeView1() const { return tree_; }
  QStackedWidget* PageControl1() const { return pages_; }
  QLabel* MailLink() const { return mail_link_; }

  // Shows the page of the selected node: the banner for the root, the about
  // page for a node whose text begins with "About".
  void TreeView1Click();
  void maillinkClick();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWidget* BuildBannerPage();
  QWidget* BuildAboutPage();
  void FormActivate();
  void SetLinkHot(bool hot);

  QString title_;
  Dialogs& dialogs_;
  MailOpener open_mail_;
  QTreeWidget* tree_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLabel* banner_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* maker_ = nullptr;
  QLabel* mail_link_ = nullptr;
  QTextBrowser* document_ = nullptr;
  QStatusBar* status_ = nullptr;
  bool activated_ = false;
  bool link_hot_ = true;  // so that the first SetLinkHot(false) paints it
};

}  // namespace tv
