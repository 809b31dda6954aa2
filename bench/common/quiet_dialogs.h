// The window benchmarks' answer to every question: a message box during a
// timed run is a failure of the run, so each is kept to be reported.
#pragma once

#include <QStringList>

#include "platform/dialogs.h"

namespace tvbench {

class QuietDialogs : public tv::Dialogs {
 public:
  QStringList messages;
  void ShowMessage(const QString& text) override { messages << text; }
  Answer MessageDlg(const QString&, const QString& text, Kind, unsigned) override {
    messages << text;
    return Answer::Ignore;
  }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
};

}  // namespace tvbench
