/*
 * Builds the controls shared by the add and modify dialogs and gives them their common steps.
 * Those steps are refusals shown in the status label and cleared by a timer, the code-page check
 * of keyword and text, error reporting, the tree cache write and the closing step. Subclasses call
 * Refuse, Storable, WriteTreeCache and Finish from their save handlers. The font buttons step the
 * text box's point size by the rules in edittext.
 */
#include "editing/tipdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editing/edittext.h"
#include "platform/application.h"
#include "platform/widgetnames.h"
#include "tree/datatree.h"
#include "tree/entrydisplay.h"

namespace tv {

TipDialog::TipDialog(EditContext& context, const Names& names, bool lenient_font_steps)
    : QDialog(context.window), c_(context), lenient_font_steps_(lenient_font_steps) {
  setObjectName(QLatin1String(names.dialog));
  setModal(true);
  auto* v = new QVBoxLayout(this);

  folder_box_ = Named(new QComboBox(this), names.folder_box);
  folder_box_->setEditable(false);
  v->addWidget(folder_box_);

  // The counter starts as it would for an empty keyword.
  counter_ = Named(new QLabel(KeywordCounter(QString()), this), names.counter);
  keyword_box_ = Named(new QLineEdit(this), names.keyword_box);
  keyword_box_->setAccessibleName(QLatin1String(names.keyword_box));
  v->addWidget(counter_);
  v->addWidget(keyword_box_);

  group_box_ = Named(new QGroupBox(this), names.group_box);
  auto* g = new QVBoxLayout(group_box_);
  text_box_ = Named(new QPlainTextEdit(group_box_), names.text_box);
  text_box_->setAccessibleName(QLatin1String(names.text_box));
  // Tab inserts a tab into the text instead of moving focus.
  text_box_->setTabChangesFocus(false);
  text_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(10);
  text_box_->setFont(font);
  g->addWidget(text_box_);
  // Stretch 1 gives the text's group box all the extra height.
  v->addWidget(group_box_, 1);

  auto* buttons = new QHBoxLayout;
  auto* smaller =
      NewToolButton(this, "smallfontbutton", QStringLiteral("A-"), QStringLiteral("Smaller text"));
  auto* bigger = NewToolButton(this, "bigfontbutton", QStringLiteral("A+"), QStringLiteral("Bigger text"));
  save_ = Named(new QPushButton(names.save_caption, this), names.save);
  cancel_ = Named(new QPushButton(names.cancel_caption, this), names.cancel);
  // Neither button is auto-default, so Enter in the boxes presses neither Save nor Cancel.
  save_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  buttons->addWidget(smaller);
  buttons->addWidget(bigger);
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  v->addLayout(buttons);

  status_bar_ = Named(new QStatusBar(this), "StatusBar1");
  status_bar_->setSizeGripEnabled(false);
  status_ = new QLabel(status_bar_);
  status_->setObjectName(QStringLiteral("StatusPanel"));
  status_->setStyleSheet(
      QStringLiteral("color: red; font-family: Arial; font-size: 9pt; font-weight: bold;"));
  status_bar_->addWidget(status_, 1);
  v->addWidget(status_bar_);

  status_timer_ = Named(new QTimer(this), "Timer1");
  // The timer repeats, but Timer1Timer stops it at its first timeout, so a message stays for one
  // 6000 ms interval.
  status_timer_->setInterval(kStatusMs);
  connect(status_timer_, &QTimer::timeout, this, &TipDialog::Timer1Timer);
  connect(smaller, &QToolButton::clicked, this, &TipDialog::smallfontbuttonClick);
  connect(bigger, &QToolButton::clicked, this, &TipDialog::bigfontbuttonClick);
  // Cancel rejects the dialog without writing anything.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 480);
}

void TipDialog::Timer1Timer() {
  status_->clear();
  status_timer_->stop();
}

QString TipDialog::StatusText() const {
  return status_->text();
}

void TipDialog::Refuse(const QString& text, QWidget* focus) {
  status_->setText(text);
  // Starting the timer again restarts its count, so each new message gets the full six seconds.
  status_timer_->start();
  // A null focus leaves focus where it is, which is used for notes that refuse nothing.
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

bool TipDialog::Storable(const QString& keyword, const QString& text) {
  // The keyword is checked first. Only the first field that fails gets the message and the focus.
  for (const QString* field : {&keyword, &text}) {
    if (const std::optional<QString> c = FirstUnstorableCharacter(*field)) {
      Refuse(UnstorableMessage(*c), field == &keyword ? static_cast<QWidget*>(keyword_box_) : text_box_);
      return false;
    }
  }
  return true;
}

void TipDialog::ReportFailure(const std::exception& e) {
  TvApplication::Report(this, e);
}

void TipDialog::WriteTreeCache() {
  try {
    c_.data_tree.Tree2XML();
  } catch (const std::exception&) {
  }
}

void TipDialog::Finish() {
  // The main display is refreshed before the dialog closes.
  c_.display.tvClick(Sender::Window);
  accept();
}

void TipDialog::bigfontbuttonClick() {
  QFont font = text_box_->font();
  // The constructor's flag chooses between the strict and the lenient upward steps. Downward steps
  // have only one rule.
  font.setPointSize(BiggerFontSize(font.pointSize(), lenient_font_steps_));
  text_box_->setFont(font);
}

void TipDialog::smallfontbuttonClick() {
  QFont font = text_box_->font();
  font.setPointSize(SmallerFontSize(font.pointSize()));
  text_box_->setFont(font);
}

}  // namespace tv
