// The Windows registry through advapi32.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

namespace quiventa {

class WinRegistry : public SysInfoRegistry {
public:
    // `key` keeps its old value when the open fails.
    Status openKey(std::int32_t root, const std::string &keyName, std::uint32_t access,
                   Key &key) override;
    // `type` and `size` are overwritten even on failure: after ERROR_MORE_DATA `size` holds the
    // length needed.
    Status queryValue(Key key, const std::string &valueName, std::uint32_t &type,
                      unsigned char *buffer, std::uint32_t &size) override;
    void closeKey(Key key) override;
};

} // namespace quiventa
