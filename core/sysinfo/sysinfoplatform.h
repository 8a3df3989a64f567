// The operating-system services that the system-information lookup uses,
// each behind a small interface so that the lookup itself stays plain C++
// and can be run against fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quiventa {

// A configuration registry in the shape of the Windows one: status 0 is
// success, anything else a failure.
class SysInfoRegistry {
public:
    using Status = std::int32_t;
    using Key = std::uintptr_t;

    virtual ~SysInfoRegistry() = default;

    // Opens `keyName` below `root` asking for the rights in `access`; on
    // success `key` holds a handle that must be passed to closeKey.
    virtual Status openKey(std::int32_t root, const std::string &keyName, std::uint32_t access,
                           Key &key) = 0;

    // Reads the value `valueName` into `buffer`, which holds `size` bytes on
    // entry. On success `type` and `size` (the data length in bytes) are set.
    // Data longer than the buffer is a failure (ERROR_MORE_DATA on Windows).
    virtual Status queryValue(Key key, const std::string &valueName, std::uint32_t &type,
                              unsigned char *buffer, std::uint32_t &size) = 0;

    virtual void closeKey(Key key) = 0;
};

class SysInfoFileTest {
public:
    virtual ~SysInfoFileTest() = default;

    // True for an existing file that is not a folder, not hidden and not a
    // system file. May throw for a path it cannot handle.
    virtual bool isPlainFile(const std::string &path) = 0;
};

class SysInfoLauncher {
public:
    virtual ~SysInfoLauncher() = default;

    // Starts the program at `path` (one program path, never a command line)
    // with a normal, focused window, without waiting for it. False when it
    // could not be started.
    virtual bool start(const std::string &path) = 0;
};

class SysInfoMessageBox {
public:
    virtual ~SysInfoMessageBox() = default;

    // Shows `text` modally with an OK button only, no icon and the
    // application title as its caption.
    virtual void show(const std::string &text) = 0;
};

} // namespace quiventa
