// The file test through the file's attributes.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

namespace quiventa {

class WinFileTest : public SysInfoFileTest {
public:
    bool isPlainFile(const std::string &path) override;
};

} // namespace quiventa
