// What the program asks of the desktop: where its files live, who is logged
// in and how the user writes dates.
#pragma once

#include <QString>

namespace tv {

// The program directory: the directory of the program file when it is
// writable, else the per-user data directory (~/.local/share/tipvault),
// created when missing.
QString ProgramDirectory();

// The full path of the program file.
QString ProgramFilePath();

// The name of the logged-in user (the effective user's account name).
QString LoggedInUserName();

// The user's locale short date format, e.g. "dd/MM/yyyy".
QString ShortDateFormat();

}  // namespace tv
