// Tedittip, "Modifying a Tip/Script": the selected tip's name and text.
#pragma once

#include "editing/tipdialog.h"

namespace tv {

class Tedittip : public TipDialog {
  Q_OBJECT

 public:
  explicit Tedittip(EditContext& context);

  void FormActivate();
  void editkeywordChange();
  void saveeditbuttonClick();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Save();
  bool activated_ = false;
};

}  // namespace tv
