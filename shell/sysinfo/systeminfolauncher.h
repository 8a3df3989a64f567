// The About window's "System Info" command: finds the system-information tool
// through this platform's registry and starts it, or tells the user that it
// is unavailable.
#pragma once

class QWidget;

// `owner` is the window that the message, if any, is shown over.
void startSystemInfo(QWidget *owner);
