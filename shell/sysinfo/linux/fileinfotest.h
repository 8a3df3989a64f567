// The file test on systems without file attributes: an existing file that is
// not a folder and not hidden.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

class FileInfoTest : public quiventa::SysInfoFileTest {
public:
    bool isPlainFile(const std::string &path) override;
};
