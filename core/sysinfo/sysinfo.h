// Finding and starting the operating system's system-information tool: the
// registry places where its location is kept and the routines that read
// them, reaching the system only through the interfaces of sysinfoplatform.h.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quiventa {

// Registry roots are 32-bit values; Windows sign-extends them to a handle.
inline constexpr std::int32_t kHkeyLocalMachine = static_cast<std::int32_t>(0x80000002u);
inline constexpr std::int32_t kHkeyCurrentUser = static_cast<std::int32_t>(0x80000001u);

// Read-only access (read control, query value, enumerate subkeys, notify).
// The lookup never writes, and asking for write rights on
// HKEY_LOCAL_MACHINE is refused to standard users, which would hide an
// installed tool from every ordinary account.
inline constexpr std::uint32_t kKeyRead = 0x20019;
// The rights that change a key; a registry that refuses them to a standard
// user refuses any mask that holds one of them.
inline constexpr std::uint32_t kKeyWriteRights = 0x2 | 0x4 | 0x20;

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorAccessDenied = 5;
inline constexpr std::int32_t kErrorInvalidHandle = 6;
inline constexpr std::int32_t kErrorMoreData = 234;

// The value buffer: longer data is not read at all.
inline constexpr std::uint32_t kValueBufferSize = 1024;

// Where the tool's location is kept, in the order tried.
inline constexpr char kMsinfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kMsinfoValue[] = "PATH";
inline constexpr char kToolsLocationKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kToolsLocationValue[] = "MSINFO";
// Appended to the folder of the second place as it stands, even after a
// trailing backslash.
inline constexpr char kMsinfoProgram[] = "\\MSINFO32.EXE";

inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";

// A registry value whose data is empty: there is no text to take from it.
class EmptyRegistryValue : public std::runtime_error {
public:
    EmptyRegistryValue() : std::runtime_error("registry value of length 0") {}
};

// Reads the value `SubKeyRef` of the key `KeyName` below `KeyRoot` as text
// into `KeyVal`. REG_SZ gives the text, REG_DWORD "&h" followed by the
// incoming text and the bytes as hexadecimal from the most significant one,
// any other type leaves `KeyVal` as it came. False, with `KeyVal` empty,
// when the key cannot be opened or the value cannot be read. Throws
// EmptyRegistryValue for data of length 0. The key is closed on every path.
bool GetKeyValue(SysInfoRegistry &registry, std::int32_t KeyRoot, const std::string &KeyName,
                 const std::string &SubKeyRef, std::string &KeyVal);

// Looks the tool up at both registry places in turn and starts the first one
// found; shows the one message when that fails in any way.
void StartSysInfo(SysInfoRegistry &registry, SysInfoFileTest &files, SysInfoLauncher &launcher,
                  SysInfoMessageBox &messages);

} // namespace quiventa
