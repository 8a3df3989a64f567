#include "systeminfolauncher.h"

#include "core/sysinfo/sysinfo.h"
#include "shell/sysinfo/sysinfomessagedialog.h"

#ifdef _WIN32
#include "core/sysinfo/windows/winfiletest.h"
#include "core/sysinfo/windows/winlauncher.h"
#include "core/sysinfo/windows/winregistry.h"
#else
#include "core/sysinfo/linux/detachedlauncher.h"
#include "core/sysinfo/linux/standinregistry.h"
#include "shell/sysinfo/linux/fileinfotest.h"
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
