// Quick find: the bar under the toolbar with its message ("errmsg"), the
// "Quick Find :" box and its countdown, and the countdown timer ("Timer1").
// The search itself comes with the search commands; this holds the controls
// and their hiding and cancelling.
#pragma once

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace tv {

class StatusPanels;

class QuickFind {
 public:
  // Builds the bar ("quickfindbar") under `parent`.
  QuickFind(QWidget* parent, StatusPanels& status);

  QWidget* Bar() const { return bar_; }
  // The bar's message label ("errmsg").
  QLabel* Message() const { return message_; }

  // Whether a quick find is counting down.
  bool Running() const;
  // Hides the box, its label and countdown, and stops the countdown.
  void Hide();
  // Hides it and clears the notice panel.
  void Cancel();

 private:
  StatusPanels& status_;
  QWidget* bar_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* box_ = nullptr;
  QLabel* countdown_ = nullptr;
  QTimer* countdown_timer_ = nullptr;
};

}  // namespace tv
