// Starts a program as a process of its own without waiting for it.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

class DetachedLauncher : public quiventa::SysInfoLauncher {
public:
    // The path is the program itself, never a command line for a shell:
    // spaces, quotes or `;` in it cannot start anything else.
    bool start(const std::string &path) override;
};
