#include "systeminfolauncher.h"

#include "about/sysinfo.h"
#include "about/sysinfomessagedialog.h"

#ifdef _WIN32
#include "about/windows/winfiletest.h"
#include "about/windows/winlauncher.h"
#include "about/windows/winregistry.h"
#else
#include "about/linux/detachedlauncher.h"
#include "about/linux/fileinfotest.h"
#include "about/linux/standinregistry.h"
#endif

void startSystemInfo(QWidget *owner) {
    // Built afresh on every press: nothing is kept from one lookup to the
    // next, and the stand-in looks for the program again.
#ifdef _WIN32
    quiventa::WinRegistry registry;
    quiventa::WinFileTest files;
    quiventa::WinLauncher launcher;
#else
    quiventa::StandInRegistry registry;
    FileInfoTest files;
    DetachedLauncher launcher;
#endif
    SysInfoMessageDialog messages(owner);
    quiventa::StartSysInfo(registry, files, launcher, messages);
}
