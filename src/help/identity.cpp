#include "help/identity.h"

// The resources live in a static library: nothing would pull them into the
// program unless they are initialised from code that is linked.
static void InitHelpResources() {
  Q_INIT_RESOURCE(help);
}

namespace tv {

void UseHelpResources() {
  static const bool done = (InitHelpResources(), true);
  (void)done;
}

QIcon ProgramIcon() {
  UseHelpResources();
  return QIcon(QStringLiteral(":/tipvault/tipvault.svg"));
}

}  // namespace tv
