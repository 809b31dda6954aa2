// Small helpers for building controls that carry the name the rest of the
// program (and the accessibility bus) knows them by.
#pragma once

#include <QLatin1String>
#include <QString>

class QToolButton;
class QTreeWidget;
class QWidget;

namespace tv {

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint = {}, bool checkable = false);
QTreeWidget* NewTree(QWidget* parent, const char* name);

}  // namespace tv
