// What the add and the modify dialog share: the folder box, the keyword box
// with its counter, the text box in its group box, Save and Cancel, the two
// font buttons, and a one-part status bar whose messages vanish after six
// seconds (Timer1).
#pragma once

#include <QDialog>
#include <QString>

#include "editing/editcontext.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeWidgetItem;

namespace tv {

class TipDialog : public QDialog {
  Q_OBJECT

 public:
  // The object names of one dialog's controls.
  struct Names {
    const char* dialog;
    const char* folder_box;
    const char* keyword_box;
    const char* counter;
    const char* text_box;
    const char* group_box;
    const char* save;
    const char* cancel;
    QString save_caption;
    QString cancel_caption;
  };

  // How long a status message stays.
  static constexpr int kStatusMs = 6000;

  void Timer1Timer();
  QString StatusText() const;

 protected:
  TipDialog(EditContext& context, const Names& names, bool lenient_font_steps);

  // Shows a refusal (or a note) and starts the timer that clears it.
  void Refuse(const QString& text, QWidget* focus);
  // The keyword and the text, checked against the files' code page; a
  // refusal names the first character that cannot be stored.
  bool Storable(const QString& keyword, const QString& text);
  // Reports an error of the tables through the program's error report; the
  // dialog stays open with everything typed.
  void ReportFailure(const std::exception& e);
  // The tree cache file follows the tree; a failure there is not the user's
  // concern (the cache is rebuilt from the table).
  void WriteTreeCache();
  // Shows the new selection in the main window and closes the dialog.
  void Finish();

  void bigfontbuttonClick();
  void smallfontbuttonClick();

  EditContext& c_;
  QComboBox* folder_box_ = nullptr;
  QLineEdit* keyword_box_ = nullptr;
  QLabel* counter_ = nullptr;
  QGroupBox* group_box_ = nullptr;
  QPlainTextEdit* text_box_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;

 private:
  QStatusBar* status_bar_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* status_timer_ = nullptr;
  bool lenient_font_steps_;
};

}  // namespace tv
