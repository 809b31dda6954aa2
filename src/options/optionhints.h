// The hints of the option controls: moving the mouse over one of them shows
// its group's text at once (sethint). Controls are found by their object
// names under the options page, so the backups sub-page's controls are
// hooked too once they are there (Hook runs again whenever a sub-page comes
// to the front).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

namespace tv {

struct OptionHintGroup {
  QStringList names;  // object names, compared exactly
  QString text;       // lines separated by "\r", as the program keeps them
};

// The groups, in the order the program lists them.
const std::vector<OptionHintGroup>& OptionHintGroups();
// The group of `name`, or nullptr. The three controls of the days-to-hold
// group share one handler, which passes "Label18".
const OptionHintGroup* OptionHintGroupOf(const QString& name);

class OptionHints : public QObject {
  Q_OBJECT

 public:
  explicit OptionHints(QWidget* page);

  // Hooks the mouse moves of every named control under the page that is not
  // hooked yet. A number with arrows (a spin box) is hooked with the box
  // inside it, which takes the mouse over the number, unless that box has a
  // name of its own.
  void Hook();
  // Gives every control of `name`'s group the group's text and shows it at
  // the mouse; a name of no group only shows the current hint again.
  void sethint(const QString& name);
  // The text shown last (for the hint window and tests).
  const QString& Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HookOne(QWidget* control, const QString& name);

  QWidget* page_;
  // Each hooked control with the name its mouse moves pass.
  std::vector<std::pair<QPointer<QWidget>, QString>> hooked_;
  QString shown_;
};

}  // namespace tv
