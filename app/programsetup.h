// What the program sets up once for all its windows, before the first of
// them exists: hooks on the application object that no single window
// owns. main() calls it; so do the test programs (tests/support/), so that
// the windows they build behave as the program's do.
#pragma once

namespace quiventa {

// Installs, once per application object:
// - on X11, the screen's default colormap for every top-level window, so
//   that screenshot tools see each of them, message boxes included, as it
//   is shown;
// - the accessibility factories of the main window, its picture area and
//   the text box, so that assistive technology reads them.
// Needs the QApplication to exist; a second call changes nothing.
void installProgramHooks();

} // namespace quiventa
