// The program's identity as the About box and the desktop show it: its
// name, version, maker and icon. Fixed texts of the program.
#pragma once

#include <QIcon>
#include <QString>

namespace tv {

inline constexpr char kProgramName[] = "tipvault";
inline constexpr char kVersionLine[] = "Version 4.0.2 - Build 56";
inline constexpr char kMakerName[] = "The tipvault developers";
inline constexpr char kReleaseDate[] = "December 2026";
inline constexpr char kMakerMail[] = "tipvault@example.org";

// The program's icon (the SVG the desktop entry installs).
QIcon ProgramIcon();
// Makes the compiled-in icon and user guide available (idempotent).
void UseHelpResources();

}  // namespace tv
