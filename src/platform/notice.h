// The engine's notice windows for long operations (index builds): a
// borderless, always-on-top yellow window over the active window that shows
// one line of text and grows to fit it. It has a caption bar only when it has
// a caption. The progress variant starts with 100 "|" and loses one per step.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QLabel;

namespace tv {

class TTzMsg : public QWidget {
  Q_OBJECT
 public:
  explicit TTzMsg(const QString& caption = QString(), QWidget* parent = nullptr);
  // Shows the window (centred over the active window, or the screen) with a line of text.
  void ShowText(const QString& text);
  QString Text() const;

 protected:
  void SetLine(const QString& text);
  void Centre();

 private:
  QLabel* label_;
};

class TTzProgress100 : public TTzMsg {
  Q_OBJECT
 public:
  static constexpr int kSteps = 100;
  explicit TTzProgress100(const QString& title = QString(), QWidget* parent = nullptr);
  // Removes one "|"; a step on an empty line refills it to 100.
  void Step();
  int Remaining() const { return remaining_; }

 private:
  static constexpr int kRedrawMs = 16;
  int remaining_ = kSteps;
  QElapsedTimer drawn_;  // since the line was last drawn
};

}  // namespace tv
