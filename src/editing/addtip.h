// Taddnew, "Add New Tip or Script": a new tip under the selected folder (or
// beside the selected tip).
#pragma once

#include "editing/tipdialog.h"

namespace tv {

class Taddnew : public TipDialog {
  Q_OBJECT

 public:
  explicit Taddnew(EditContext& context);

  void FormActivate();
  void addkeywordChange();
  void savebuttonClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Save();
  bool activated_ = false;
};

}  // namespace tv
