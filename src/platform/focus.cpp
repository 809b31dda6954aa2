/*
 * Finds the control holding the keyboard focus, preferring the application-wide focus whenever it
 * lies on the search form.
 */
#include "platform/focus.h"

#include <QApplication>
#include <QWidget>

namespace tv {

bool InSearchForm(const QWidget* widget) {
  const QLatin1String name(kSearchFormName);
  // True for the search form itself or any control whose top-level window carries that name; false
  // for null.
  return widget && (widget->objectName() == name || widget->window()->objectName() == name);
}

QWidget* FocusedControl(const QWidget* window) {
  QWidget* app_focus = QApplication::focusWidget();
  if (app_focus && InSearchForm(app_focus)) return app_focus;
  return window ? window->focusWidget() : nullptr;
}

}  // namespace tv
