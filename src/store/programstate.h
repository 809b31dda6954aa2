// Program-wide values taken from the settings and the system at start-up;
// the main window owns the one instance and hands it to its subsystems.
#pragma once

#include <QString>

namespace tv {

struct ProgramState {
  QString TreeTopName;
  bool ConfirmationsOn = true;
  bool DeleteConfirmation = false;
  int QuickFindSecs = 5;
  QString LoggedInUser;
  // Set when the scheduled maintenance ran during this start-up.
  bool MaintenanceRanAtStart = false;
  // The short date format in force for dates the program writes: the
  // user's locale format, re-read when an error is reported.
  QString ShortDateFormat;
};

}  // namespace tv
