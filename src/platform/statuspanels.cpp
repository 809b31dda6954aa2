/*
 * Creates the five status bar panels as framed labels and sets or reads their text by index.
 */
#include "platform/statuspanels.h"

#include <QLabel>
#include <QStatusBar>

namespace tv {

StatusPanels::StatusPanels(QStatusBar* bar) : bar_(bar) {
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  // Minimum widths in pixels for panels 0 to 4.
  const int widths[kCount] = {170, 250, 20, 300, 50};
  for (int i = 0; i < kCount; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("statuspanel%1").arg(i));
    panel->setMinimumWidth(widths[i]);
    panel->setFrameShape(QFrame::StyledPanel);
    panels_[static_cast<std::size_t>(i)] = panel;
    // Only the last panel gets stretch 1, so spare width goes to it.
    bar->addPermanentWidget(panel, i == kCount - 1 ? 1 : 0);
  }
}

void StatusPanels::Set(int panel, const QString& text) {
  if (panel < 0 || panel >= kCount) return;
  panels_[static_cast<std::size_t>(panel)]->setText(text);
}

QString StatusPanels::Text(int panel) const {
  if (panel < 0 || panel >= kCount) return {};
  return panels_[static_cast<std::size_t>(panel)]->text();
}

void StatusPanels::Show() {
  bar_->show();
}

}  // namespace tv
