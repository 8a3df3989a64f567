#include "detachedlauncher.h"

#include "spawndetached.h"

bool DetachedLauncher::start(const std::string &path) {
    // A NUL cannot be part of a file name; the text before it would name
    // another program.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    return spawnDetached(path);
}
