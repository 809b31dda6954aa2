#include "platform/notice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tv {

TTzMsg::TTzMsg(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint |
                          (caption.isEmpty() ? Qt::FramelessWindowHint : Qt::WindowTitleHint)),
      label_(new QLabel(this)) {
  setObjectName(QStringLiteral("TTzMsg"));
  setWindowTitle(caption);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 255, 160));
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(label_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TTzMsg::Text() const {
  return label_->text();
}

void TTzMsg::SetLine(const QString& text) {
  label_->setText(text);
  adjustSize();
  Centre();
  if (!isVisible()) show();
  QCoreApplication::processEvents();
}

void TTzMsg::ShowText(const QString& text) {
  SetLine(text);
}

void TTzMsg::Centre() {
  QRect area;
  if (QWidget* active = QApplication::activeWindow(); active && active != this)
    area = active->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->geometry();
  if (area.isValid()) move(area.center() - rect().center());
}

TTzProgress100::TTzProgress100(const QString& title, QWidget* parent)
    : TTzMsg(QStringLiteral("Progress"), parent) {
  if (!title.isEmpty()) setWindowTitle(title);
  SetLine(QString(kSteps, QLatin1Char('|')));
  drawn_.start();
}

void TTzProgress100::Step() {
  remaining_ = remaining_ == 0 ? kSteps : remaining_ - 1;
  // A screen shows some 60 pictures a second: the line is redrawn at most
  // that often (a build of a small table takes its 100 steps well within one
  // picture, and drawing each step took most of a first start), while window
  // messages run at every step.
  if (drawn_.elapsed() >= kRedrawMs) {
    SetLine(QString(remaining_, QLatin1Char('|')));
    drawn_.start();
  } else {
    QCoreApplication::processEvents();
  }
}

}  // namespace tv
