/*
 * Sets the look and timing of hints for the whole program and shows them through an application
 * event filter. A proxy style shortens the wake-up delay, the tooltip font and palette are set
 * once, and every tooltip event on a widget that has a hint is answered by QToolTip::showText with
 * the long keep-up time. For the four view buttons, each mouse move rebuilds the hint from the
 * button's current state and shows it at once.
 */
#include "ui/hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QToolTip>

#include "platform/dialogs.h"
#include "ui/viewtoggles.h"

namespace tv {
namespace {

// The application's style with the hint pause of the program.
class HintStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // Only the wake-up delay is changed; every other hint is answered by the wrapped style.
    if (hint == SH_ToolTip_WakeUpDelay) return Hints::kShowAfterMs;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

void ShowHintNow(QWidget* widget, const QPoint& global) {
  // The last argument is the display time in milliseconds: 1500000 ms is 25 minutes.
  QToolTip::showText(global, widget->toolTip(), widget, {}, Hints::kKeepUpMs);
}

}  // namespace

Hints::Hints(Parts parts) : parts_(parts) {
  ApplyHintSettings();
  // Mouse tracking makes these buttons get move events with no mouse button pressed, which the
  // filter needs to refresh their hints.
  for (QToolButton* b : {parts_.smaller_text, parts_.bigger_text, parts_.expand_collapse, parts_.clock})
    if (b) b->setMouseTracking(true);
  // The view buttons' moves, and every control's hint, which stays up as
  // long as the program's hints do.
  qApp->installEventFilter(this);
}

Hints::~Hints() {
  if (qApp) qApp->removeEventFilter(this);
}

void Hints::ApplyHintSettings() {
  // The type check keeps repeated calls from wrapping the style again. The new proxy wraps a fresh
  // instance of the current style, created by its name.
  if (!dynamic_cast<HintStyle*>(QApplication::style()))
    QApplication::setStyle(new HintStyle(QStyleFactory::create(QApplication::style()->name())));
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(8);
  font.setBold(true);
  font.setItalic(true);
  QToolTip::setFont(font);
  QPalette palette = QToolTip::palette();
  palette.setColor(QPalette::ToolTipBase, Qt::white);
  // The menu's text colour: readable on white, as menus are.
  palette.setColor(QPalette::ToolTipText, QApplication::palette("QMenu").color(QPalette::WindowText));
  QToolTip::setPalette(palette);
}

QString Hints::FontButtonHint(bool bigger) const {
  // With no text control the size reads as 0.
  const int size = parts_.text ? parts_.text->font().pointSize() : 0;
  const QString range = QStringLiteral("Available Range 8pt -> 16pt");
  // At the last (bigger) or first (smaller) size of ViewToggles::kTextSizes, the hint states the
  // size instead of offering a click.
  if (size == (bigger ? ViewToggles::kTextSizes.back() : ViewToggles::kTextSizes.front()))
    return QStringLiteral("Font currently set to %1 ...\r").arg(size) + range;
  return (bigger ? QStringLiteral("Click to Increase FONT size...\r")
                 : QStringLiteral("Click to Decrease FONT size...\r")) +
         range + QStringLiteral("\rCurrently set to %1").arg(size);
}

QString Hints::ViewButtonHint(const QToolButton* button) const {
  if (!button) return {};
  if (button == parts_.smaller_text) return FontButtonHint(false);
  if (button == parts_.bigger_text) return FontButtonHint(true);
  if (button == parts_.expand_collapse)
    return button->isChecked() ? QStringLiteral("Collapse Data Tree") : QStringLiteral("Expand Data Tree");
  if (button == parts_.clock)
    return button->isChecked() ? QStringLiteral("Turn Date/Time display OFF.")
                               : QStringLiteral("Turn Date/Time display ON.");
  return {};
}

void Hints::ViewButtonMouseMove(QToolButton* button, const QPoint& global) {
  // The hint is rebuilt on every move, so it follows the button's checked state or the current
  // font size.
  button->setToolTip(ToDisplayLines(ViewButtonHint(button)));
  ShowHintNow(button, global);
}

bool Hints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button && (button == parts_.smaller_text || button == parts_.bigger_text ||
                   button == parts_.expand_collapse || button == parts_.clock))
      ViewButtonMouseMove(button, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    // Moves are never consumed, so the buttons still receive them.
    return false;
  }
  if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    // A widget without a hint is left to the default handling.
    if (widget->toolTip().isEmpty()) return false;
    ShowHintNow(widget, static_cast<QHelpEvent*>(event)->globalPos());
    // Returning true stops the default handling, so the hint is not shown a second time with the
    // default timing.
    return true;
  }
  return false;
}

}  // namespace tv
