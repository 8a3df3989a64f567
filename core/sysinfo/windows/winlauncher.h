// Starts a program with CreateProcess, without waiting for it.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

namespace quiventa {

class WinLauncher : public SysInfoLauncher {
public:
    // The path is given as the application name, so Windows neither splits
    // it at spaces nor searches for it: "C:\Program Files\x.exe" cannot start
    // "C:\Program.exe".
    bool start(const std::string &path) override;
};

} // namespace quiventa
