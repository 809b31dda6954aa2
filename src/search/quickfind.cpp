#include "search/quickfind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/statuspanels.h"
#include "platform/widgetnames.h"

namespace tv {

QuickFind::QuickFind(QWidget* parent, StatusPanels& status) : status_(status) {
  bar_ = Named(new QWidget(parent), "quickfindbar");
  auto* h = new QHBoxLayout(bar_);
  h->setContentsMargins(4, 2, 4, 2);
  message_ = Named(new QLabel(bar_), "errmsg");
  label_ = Named(new QLabel(QStringLiteral("Quick Find :"), bar_), "quickfind_label");
  label_->setToolTip(QStringLiteral("ESC to cancel"));
  box_ = Named(new QLineEdit(bar_), "quickfind_box");
  box_->setMaxLength(15);
  box_->setMaximumWidth(160);
  countdown_ = Named(new QLabel(bar_), "qt");
  h->addWidget(message_, 1);
  h->addWidget(label_);
  h->addWidget(box_);
  h->addWidget(countdown_);
  countdown_timer_ = Named(new QTimer(bar_), "Timer1");
  countdown_timer_->setInterval(1000);
}

bool QuickFind::Running() const {
  return countdown_timer_->isActive();
}

void QuickFind::Hide() {
  box_->hide();
  label_->hide();
  countdown_->hide();
  countdown_timer_->stop();
}

void QuickFind::Cancel() {
  Hide();
  status_.Set(1, QString());
}

}  // namespace tv
