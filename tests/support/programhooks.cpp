// Every Qt test program sets up its application as the program's main()
// does (app/programsetup.h), so that the windows it builds have the
// program's accessibility and, on X11, its colormap. Linked into each test
// program as an object, so that no test can forget it.
#include "app/programsetup.h"

#include <QCoreApplication>

namespace {

void installProgramHooksAtStart() { quiventa::installProgramHooks(); }

} // namespace

// Runs once the application object is built, before the test's own code.
Q_COREAPP_STARTUP_FUNCTION(installProgramHooksAtStart)
