/*
 * Wraps QMessageBox and QInputDialog behind the Dialogs interface, parenting each box to the
 * active window. It also converts the program's CR line breaks to LF before display. MessageDlg
 * maps the interface's button bits to Qt buttons and maps the clicked button back to an Answer
 * through a single table.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace tv {

QString ToDisplayLines(const QString& text) {
  QString out = text;
  // Pairs are replaced before lone CRs so that "\r\n" yields one line break, not two.
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

void QtDialogs::ShowMessage(const QString& text) {
  QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                           ToDisplayLines(text));
}

Dialogs::Answer QtDialogs::MessageDlg(const QString& title, const QString& text, Kind kind,
                                      unsigned buttons) {
  QMessageBox box(QApplication::activeWindow());
  // An empty title falls back to the application name.
  box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
  box.setText(ToDisplayLines(text));
  switch (kind) {
    case Kind::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Kind::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Kind::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case Kind::Confirmation:
      box.setIcon(QMessageBox::Question);
      break;
  }
  struct Map {
    Button ours;
    QMessageBox::StandardButton qt;
    Answer answer;
  };
  // The same table serves both directions, from requested bits to Qt buttons and from the clicked
  // button to an Answer.
  static const Map kMap[] = {
      {Yes, QMessageBox::Yes, Answer::Yes},       {No, QMessageBox::No, Answer::No},
      {Ok, QMessageBox::Ok, Answer::Ok},          {Cancel, QMessageBox::Cancel, Answer::Cancel},
      {Abort, QMessageBox::Abort, Answer::Abort}, {Ignore, QMessageBox::Ignore, Answer::Ignore},
  };
  QMessageBox::StandardButtons set;
  for (const Map& m : kMap)
    if (buttons & m.ours) set |= m.qt;
  // When no known bit is set, for example buttons = 0, the box still gets an OK button so it can
  // be closed.
  if (!set) set = QMessageBox::Ok;
  box.setStandardButtons(set);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // With no clicked button recorded, the answer is None.
  if (!clicked) return Answer::None;
  const QMessageBox::StandardButton which = box.standardButton(clicked);
  for (const Map& m : kMap)
    if (m.qt == which) return m.answer;
  return Answer::None;
}

bool QtDialogs::InputQuery(const QString& title, const QString& prompt, QString& value) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
  // The caller's value is left unchanged when the box is cancelled.
  if (ok) value = text;
  return ok;
}

}  // namespace tv
