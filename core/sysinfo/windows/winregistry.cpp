#include "winregistry.h"

#include <windows.h>

namespace quiventa {
namespace {

HKEY toHandle(SysInfoRegistry::Key key) { return reinterpret_cast<HKEY>(key); }

} // namespace

SysInfoRegistry::Status WinRegistry::openKey(std::int32_t root, const std::string &keyName,
                                             std::uint32_t access, Key &key) {
    // The predefined roots are 32-bit values sign-extended to a handle, as
    // the system headers define them: 0x80000002 becomes 0xFFFFFFFF80000002
    // on 64-bit Windows.
    const HKEY rootHandle = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(root));
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExA(rootHandle, keyName.c_str(), 0, access, &opened);
    if (status == ERROR_SUCCESS)
        key = reinterpret_cast<Key>(opened);
    return status;
}

SysInfoRegistry::Status WinRegistry::queryValue(Key key, const std::string &valueName,
                                                std::uint32_t &type, unsigned char *buffer,
                                                std::uint32_t &size) {
    DWORD valueType = 0;
    DWORD length = size;
    const LONG status =
        RegQueryValueExA(toHandle(key), valueName.c_str(), nullptr, &valueType, buffer, &length);
    type = valueType;
    size = length;
    return status;
}

void WinRegistry::closeKey(Key key) { RegCloseKey(toHandle(key)); }

} // namespace quiventa
