// The five panels of the main window's status bar: 0 the user name, 1
// notices, 2 the menu case marker, 3 the clock, 4 the row count.
#pragma once

#include <QString>
#include <array>

class QLabel;
class QStatusBar;

namespace tv {

class StatusPanels {
 public:
  static constexpr int kCount = 5;

  // Adds the panels to `bar` (named "statuspanel0".."statuspanel4").
  explicit StatusPanels(QStatusBar* bar);

  // Panels out of range are ignored.
  void Set(int panel, const QString& text);
  QString Text(int panel) const;
  void Show();

 private:
  QStatusBar* bar_;
  std::array<QLabel*, kCount> panels_{};
};

}  // namespace tv
