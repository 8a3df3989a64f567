// A registry for systems without one: read-only, holding just the place where
// the system-information tool is looked up first, filled with the desktop's
// own system-information program when one is installed.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

#include <string>
#include <vector>

namespace quiventa {

class StandInRegistry : public SysInfoRegistry {
public:
    // The programs looked for, in order: KDE's information centre, the GTK
    // system profiler, and a hardware overview.
    static const std::vector<std::string> &defaultPrograms();

    // Looks for the default programs on the PATH of the environment.
    StandInRegistry();
    // Looks for `programs` in the folders of `searchPath` (a PATH text).
    StandInRegistry(std::vector<std::string> programs, std::string searchPath);

    Status openKey(std::int32_t root, const std::string &keyName, std::uint32_t access,
                   Key &key) override;
    Status queryValue(Key key, const std::string &valueName, std::uint32_t &type,
                      unsigned char *buffer, std::uint32_t &size) override;
    void closeKey(Key key) override;

    // The full path of the first program found, or empty text.
    std::string findProgram() const;

private:
    static constexpr Key kToolKey = 1;

    std::vector<std::string> programs_;
    std::string searchPath_;
    // The program found when the key was opened: each opening looks again.
    std::string toolPath_;
    bool open_ = false;
};

} // namespace quiventa
