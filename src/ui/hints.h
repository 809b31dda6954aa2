// Hints: their timing and look for the whole program, and the hints of the
// view buttons, which say what a click would do at the moment the mouse
// moves over them.
//
// A hint shows 100 ms after the mouse stops over a control and stays up to
// 25 minutes, in "Courier New" 8 points bold italic (fixed pitch, so that
// multi-line hints keep their columns) on white (TMyHintWindow).
#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;
class QToolButton;

namespace tv {

class Hints : public QObject {
 public:
  static constexpr int kShowAfterMs = 100;
  static constexpr int kKeepUpMs = 1500000;

  struct Parts {
    QToolButton* smaller_text = nullptr;     // smallfontbutton
    QToolButton* bigger_text = nullptr;      // bigfontbutton
    QToolButton* expand_collapse = nullptr;  // expand_collapse_tree_toolbutton
    QToolButton* clock = nullptr;            // displayclocktoolbutton
    QPlainTextEdit* text = nullptr;          // tzMemo1, whose size the font buttons tell
  };

  // Applies the hint settings to the application and watches the buttons.
  explicit Hints(Parts parts);
  ~Hints() override;

  // The timing, font and colours of every hint in the program.
  static void ApplyHintSettings();

  // The hint of a view button as things stand (empty for another control).
  QString ViewButtonHint(const QToolButton* button) const;
  // The mouse moved over a view button: its hint, shown at once at `global`.
  void ViewButtonMouseMove(QToolButton* button, const QPoint& global);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString FontButtonHint(bool bigger) const;

  Parts parts_;
};

}  // namespace tv
