#include "programsetup.h"

#include "app/x11defaultcolormap.h"
#include "shell/mainwindowaccessible.h"
#include "shell/xbmtextboxaccessible.h"

namespace quiventa {

void installProgramHooks() {
    // Each install is idempotent on its own.
    X11DefaultColormap::install();
    MainWindowAccessible::install();
    XbmTextBoxAccessible::install();
}

} // namespace quiventa
