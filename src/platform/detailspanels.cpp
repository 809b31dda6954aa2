/*
 * Builds the "Details :" panels one slot at a time and shows or hides all built panels together
 * with the same text. Slots that were never built are skipped by Show and Hide.
 */
#include "platform/detailspanels.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/dialogs.h"

namespace tv {

QWidget* DetailsPanels::Build(int slot) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("detailspanel%1").arg(slot));
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(2, 2, 2, 2);
  auto* label = new QLabel(QStringLiteral("Details :"), panel);
  label->setObjectName(QStringLiteral("detailslabel%1").arg(slot));
  h->addWidget(label);
  h->addStretch(1);
  // The slot must lie in 0..kCount-1, since at() throws std::out_of_range for any other value.
  panels_.at(static_cast<std::size_t>(slot)) = panel;
  labels_.at(static_cast<std::size_t>(slot)) = label;
  panel->hide();
  return panel;
}

void DetailsPanels::Show(const QString& text) {
  // For example, text "Node A" is shown as "Details :", a line break, then "Node A".
  const QString shown = ToDisplayLines(QStringLiteral("Details :\r") + text);
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (!panels_[i] || !labels_[i]) continue;
    labels_[i]->setText(shown);
    labels_[i]->show();
    panels_[i]->show();
  }
}

void DetailsPanels::Hide() {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (!panels_[i] || !labels_[i]) continue;
    labels_[i]->clear();
    labels_[i]->hide();
    panels_[i]->hide();
  }
}

}  // namespace tv
