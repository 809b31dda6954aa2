// Which control holds the keyboard focus, as the main window's commands ask.
#pragma once

class QWidget;

namespace tv {

// The search form's window name.
inline constexpr char kSearchFormName[] = "searchform";

// Whether `widget` is the search form or lies on it.
bool InSearchForm(const QWidget* widget);

// The control with the keyboard focus: in the search form while that has
// it, else `window`'s focused control (kept while another window is active).
QWidget* FocusedControl(const QWidget* window);

}  // namespace tv
