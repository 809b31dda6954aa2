// Every modal question, message and input box of the program goes through
// this interface, so that tests can script the answers.
#pragma once

#include <QString>

namespace tv {

class Dialogs {
 public:
  enum class Kind { Information, Warning, Error, Confirmation };
  enum Button : unsigned {
    Yes = 1u << 0,
    No = 1u << 1,
    Cancel = 1u << 2,
    Ok = 1u << 3,
    Abort = 1u << 4,
    Ignore = 1u << 5,
  };
  // The button that closed a box, or None when it was closed another way
  // (the window's close box, Escape without a Cancel button).
  enum class Answer { None, Yes, No, Cancel, Ok, Abort, Ignore };

  virtual ~Dialogs() = default;

  // A plain message with an OK button, captioned with the application title.
  virtual void ShowMessage(const QString& text) = 0;
  // A message box of a kind with a set of buttons.
  virtual Answer MessageDlg(const QString& title, const QString& text, Kind kind, unsigned buttons) = 0;
  // An input box; true with the edited value when the user confirmed.
  virtual bool InputQuery(const QString& title, const QString& prompt, QString& value) = 0;
};

// Line breaks of the program's messages are carriage returns; a Qt label
// wants new lines.
QString ToDisplayLines(const QString& text);

// The desktop implementation: QMessageBox and QInputDialog.
class QtDialogs : public Dialogs {
 public:
  void ShowMessage(const QString& text) override;
  Answer MessageDlg(const QString& title, const QString& text, Kind kind, unsigned buttons) override;
  bool InputQuery(const QString& title, const QString& prompt, QString& value) override;
};

}  // namespace tv
