// About and help: the About box's tree switches its pages with Up and Down
// (and clicks), its title and nodes follow the stored application title, a
// mail program that cannot start is reported with the box left open; the
// help page holds the user guide; the popup's Help selects an entry named
// "Help - UserGuide" (any letter case) and the toolbar's Help does not.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "app_fixture.h"
#include "help/aboutbox.h"
#include "help/helpcommands.h"
#include "help/identity.h"
#include "platform/application.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/settings.h"

using namespace tv;
using namespace tvtest;

namespace {

// Runs `inside` once the About box is up, then closes it with its OK button.
// The box is found as the application's modal window.
void WithAboutBox(Tmainform& w, const std::function<void(Taboutbox&)>& inside) {
  // Set only when the timer finds the About box; the check at the end fails the test when it stays
  // false.
  bool ran = false;
  // Queued before the click, because the click opens the box as a modal window and does not return
  // until the box closes. This zero-delay timer is what runs the checks while the box is up,
  // inside the box's own event loop.
  QTimer::singleShot(0, &w, [&] {
    // Null when no modal window is active or it is some other window; then nothing runs and `ran`
    // stays false.
    auto* box = dynamic_cast<Taboutbox*>(QApplication::activeModalWidget());
    if (box) {
      ran = true;
      inside(*box);
      // The callback may already have closed the box, so OK is clicked only while it is still
      // shown.
      if (box->isVisible())
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("okbutton")), Qt::LeftButton);
    }
  });
  QTest::mouseClick(Button(w, "aboutbutton"), Qt::LeftButton);
  // This returns from this helper only, but QTest has already marked the test as failed.
  QVERIFY2(ran, "no About box was shown");
}

int PageOf(const Taboutbox& box) {
  return box.PageControl1()->currentIndex();
}

// The page enum is cast to int so that it compares directly with the page control's
// currentIndex().
constexpr int kBanner = static_cast<int>(Taboutbox::AboutPage::Banner);
constexpr int kAbout = static_cast<int>(Taboutbox::AboutPage::About);

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // A new window is started for each test function by init() and destroyed by cleanup(), so every
  // test starts from the same files.
  std::unique_ptr<Started> w_;

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    // The temporary directory is shared by every test of the class, so files left by the previous
    // test are removed before the entries are written again.
    QFile::remove(dir_.filePath(QStringLiteral("tips.dbf")));
    QFile::remove(dir_.filePath(QStringLiteral("tips.dbt")));
    QFile::remove(dir_.filePath(QStringLiteral("tips.mdx")));
    QFile::remove(dir_.filePath(QStringLiteral("tipvault.XML")));
    // The lower-case "help - userguide" tip sits inside the Guides folder. The popup test checks
    // with it that the match ignores letter case and that the parent folder is expanded.
    WriteEntries(dir_.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Alpha tip", "alpha"), Folder(3, 0, "Guides"),
                               Tip(4, 3, "help - userguide", "my own notes")});
    w_ = std::make_unique<Started>(dir_.path());
  }
  void cleanup() { w_.reset(); }

  void treeSwitchesPagesWithUpDownAndClicks() {
    // Pages are recorded inside the callback and compared only after the box has closed. A
    // QCOMPARE inside the lambda would return from the lambda alone. A value left at -1 means it
    // was never recorded.
    struct Seen {
      int shown = -1, down = -1, up = -1, clicked_about = -1, clicked_root = -1;
      bool version_shown = false;
    } seen;
    WithAboutBox(**w_, [&seen](Taboutbox& box) {
      QTreeWidget* tree = box.TreeView1();
      seen.shown = PageOf(box);
      // Down from the root moves to its first child, which shows the About page and its version
      // label.
      QTest::keyClick(tree, Qt::Key_Down);
      seen.down = PageOf(box);
      seen.version_shown = box.findChild<QLabel*>(QStringLiteral("versionlabel"))->isVisible() &&
                           box.findChild<QLabel*>(QStringLiteral("versionlabel"))->text() ==
                               QLatin1String("Version 4.0.2 - Build 56");
      QTest::keyClick(tree, Qt::Key_Up);
      seen.up = PageOf(box);
      QTreeWidgetItem* root = tree->topLevelItem(0);
      // A click lands at the centre of the node's rectangle, in the viewport's coordinates.
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root->child(0)).center());
      seen.clicked_about = PageOf(box);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
      seen.clicked_root = PageOf(box);
    });
    QCOMPARE(seen.shown, kBanner);
    QCOMPARE(seen.down, kAbout);
    QVERIFY(seen.version_shown);
    QCOMPARE(seen.up, kBanner);
    QCOMPARE(seen.clicked_about, kAbout);
    QCOMPARE(seen.clicked_root, kBanner);
    // Once OK is clicked, no modal window may remain.
    QVERIFY(!QApplication::activeModalWidget());
  }

  void titleFollowsTheStoredApplicationTitle() {
    QStringList seen;
    const auto look = [&seen](Taboutbox& box) {
      QTreeWidgetItem* root = box.TreeView1()->topLevelItem(0);
      seen << box.windowTitle() << root->text(0) << root->child(0)->text(0);
    };
    // The trailing spaces are stored on purpose: the expected titles show the text trimmed, both
    // in the window title and in the tree's nodes.
    w_->w->SettingsTable().WriteText(setting_field::kAppTitle, "Field Notes   ");
    WithAboutBox(**w_, look);
    w_->w->SettingsTable().WriteText(setting_field::kAppTitle, "Lab Book");
    WithAboutBox(**w_, look);
    QCOMPARE(seen, (QStringList{"Field Notes", "Field Notes", "About Field Notes",  //
                                "Lab Book", "Lab Book", "About Lab Book"}));
  }

  void mailLinkOpensMailtoAndReportsFailure() {
    QList<QUrl> asked;
    // The opener replaces the real mail program. It records each address and returns `works`,
    // which is false at first so that the first click fails.
    bool works = false;
    (*w_)->Help().SetMailOpener([&](const QUrl& url) {
      asked << url;
      return works;
    });
    bool open_after_failure = false;
    WithAboutBox(**w_, [&](Taboutbox& box) {
      // The mail link is on the About page, so Down is pressed first to show it.
      QTest::keyClick(box.TreeView1(), Qt::Key_Down);
      QTest::mouseClick(box.MailLink(), Qt::LeftButton);
      open_after_failure = box.isVisible();
      // Success on the second click must add no message, so exactly one message, the failure, is
      // expected.
      works = true;
      QTest::mouseClick(box.MailLink(), Qt::LeftButton);
    });
    const QUrl mail(QStringLiteral("mailto:") + QLatin1String(kMakerMail));
    QCOMPARE(asked, (QList<QUrl>{mail, mail}));
    QVERIFY(open_after_failure);
    QCOMPARE(w_->dialogs.messages.size(), 1);  // the failure only
    QVERIFY2(
        w_->dialogs.messages.first().startsWith(QLatin1String("Cannot send email...System returned - \r")),
        qPrintable(w_->dialogs.messages.first()));
  }

  void helpPageHoldsTheUserGuide() {
    QTest::mouseClick(Button(**w_, "helpbutton"), Qt::LeftButton);
    QCOMPARE((*w_)->pc()->currentIndex(), PageIndex(Page::Help));
    auto* guide = (*w_)->pc()->currentWidget()->findChild<QTextBrowser*>(QStringLiteral("userguide"));
    QVERIFY(guide && guide->isReadOnly());
    const QString text = guide->toPlainText();
    // Each phrase must appear in the guide's plain text; a failure message names the missing
    // phrase.
    for (const char* part : {"Keyboard shortcuts", "tips.dbf.2026.12.13", "sysvar.dbf.2026.12.13",
                             "DataFile Maint", "Ctrl+Alt+S", "Where the data lives"})
      QVERIFY2(text.contains(QLatin1String(part)), part);
    QCOMPARE(guide->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(guide->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The icon must also give a 32 by 32 pixmap, not just be non-null.
    QVERIFY(!ProgramIcon().isNull());
    QVERIFY(!ProgramIcon().pixmap(32, 32).isNull());
  }

  // The popup's Help selects the user's own guide entry; the toolbar's
  // leaves the selection alone. Both bring the help page to the front.
  void popupHelpSelectsTheGuideEntry_data() {
    // `from_popup` picks the route to Help; `selected` is the text of the node expected to be
    // current afterwards.
    QTest::addColumn<bool>("from_popup");
    QTest::addColumn<QString>("selected");
    QTest::newRow("popup") << true << QStringLiteral("help - userguide");
    QTest::newRow("toolbar") << false << QStringLiteral("Alpha tip");
  }
  void popupHelpSelectsTheGuideEntry() {
    QFETCH(bool, from_popup);
    QFETCH(QString, selected);
    // Alpha tip is selected first, so the toolbar route's untouched selection shows as "Alpha
    // tip".
    Click(**w_, Node((*w_)->tv(), QStringLiteral("Alpha tip")));
    if (from_popup)
      (*w_)->findChild<QAction*>(QStringLiteral("popup_help"))->trigger();
    else
      QTest::mouseClick(Button(**w_, "helpbutton"), Qt::LeftButton);
    QCOMPARE((*w_)->tv()->currentItem()->text(0), selected);
    // The guide tip lies inside the Guides folder, which the popup's Help must expand to make it
    // visible.
    if (from_popup) QVERIFY((*w_)->tv()->currentItem()->parent()->isExpanded());  // made visible
    QCOMPARE((*w_)->pc()->currentIndex(), PageIndex(Page::Help));
    if (!from_popup) {  // the toolbar's Help refreshes the captions: the help page offers no Print
      QVERIFY(!Button(**w_, "printtoolbutton")->isEnabled());
      QVERIFY(Button(**w_, "exit_toolbutton")->isEnabled());
    }
  }
};

// The program's own application class is built, and qExec then runs the slots with init() and
// cleanup() around each one.
int main(int argc, char** argv) {
  TvApplication app(argc, argv);
  AboutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "about_test.moc"
