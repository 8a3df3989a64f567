/*
 * Answers registry calls for a single key and value, whose text is the path of a program found by
 * searching a list of folders. openKey runs the search and keeps the result, queryValue copies it
 * out, and closeKey ends the access, so a value can be read only between a successful open and the
 * close. Without a matching program the key is reported as not found.
 */
#include "standinregistry.h"

#include "core/sysinfo/sysinfo.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quiventa {
namespace {

// The execute permission alone would also accept a folder, where it means the right to enter, so
// the regular file test is needed too. stat follows links, so a link to a program counts.
bool isExecutableFile(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// getenv gives null for an unset variable, which must not reach the std::string constructor.
std::string environmentPath() {
    const char *path = std::getenv("PATH");
    return path ? path : "";
}

} // namespace

const std::vector<std::string> &StandInRegistry::defaultPrograms() {
    static const std::vector<std::string> programs{"kinfocenter", "hardinfo", "cpu-x"};
    return programs;
}

StandInRegistry::StandInRegistry() : StandInRegistry(defaultPrograms(), environmentPath()) {}

StandInRegistry::StandInRegistry(std::vector<std::string> programs, std::string searchPath)
    : programs_(std::move(programs)), searchPath_(std::move(searchPath)) {}

// The order of the programs outranks the order of the folders: the first program in the last
// folder wins over the second program in the first one.
std::string StandInRegistry::findProgram() const {
    for (const std::string &program : programs_) {
        std::string::size_type start = 0;
        // For "/a:/b" the folders start at 0 and 3; the next start is 6, past the size of 5, which
        // ends the loop.
        while (start <= searchPath_.size()) {
            std::string::size_type end = searchPath_.find(':', start);
            if (end == std::string::npos)
                end = searchPath_.size();
            const std::string folder = searchPath_.substr(start, end - start);
            start = end + 1;
            // Only absolute folders: the registry holds full paths, and an
            // empty or relative entry would make the current folder count.
            if (folder.empty() || folder.front() != '/')
                continue;
            const std::string candidate =
                folder.back() == '/' ? folder + program : folder + '/' + program;
            if (isExecutableFile(candidate))
                return candidate;
        }
    }
    return {};
}

SysInfoRegistry::Status StandInRegistry::openKey(std::int32_t root, const std::string &keyName,
                                                 std::uint32_t access, Key &key) {
    if (root != kHkeyLocalMachine || keyName != kMsinfoKey)
        return kErrorFileNotFound;
    // Any write right in the request is refused before the search starts.
    if (access & kKeyWriteRights)
        return kErrorAccessDenied;
    toolPath_ = findProgram();
    if (toolPath_.empty())
        return kErrorFileNotFound;
    open_ = true;
    key = kToolKey;
    return 0;
}

SysInfoRegistry::Status StandInRegistry::queryValue(Key key, const std::string &valueName,
                                                    std::uint32_t &type, unsigned char *buffer,
                                                    std::uint32_t &size) {
    if (!open_ || key != kToolKey)
        return kErrorInvalidHandle;
    if (valueName != kMsinfoValue)
        return kErrorFileNotFound;
    // Stored as text with its terminating NUL, as Windows stores REG_SZ.
    const std::uint32_t length = static_cast<std::uint32_t>(toolPath_.size() + 1);
    // On entry size is the room in the buffer, on return the bytes needed or written. A path of 20
    // characters needs 21; with less room only size changes, so the caller can retry with a larger
    // buffer.
    if (length > size) {
        size = length;
        return kErrorMoreData;
    }
    std::memcpy(buffer, toolPath_.c_str(), length);
    type = kRegSz;
    size = length;
    return 0;
}

// One flag stands for the key, not a count, so a single close ends every earlier opening. Other
// handles are ignored.
void StandInRegistry::closeKey(Key key) {
    if (key == kToolKey)
        open_ = false;
}

} // namespace quiventa
