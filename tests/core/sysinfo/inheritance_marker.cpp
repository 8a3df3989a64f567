// A stand-in for the system-information tool on Linux: tells what it was
// handed and ends. It writes "<its own path>.ran" beside itself, holding
//   pid N, ppid N                         its process and its parent,
//   fd N TARGET                           each open descriptor, as
//                                         /proc/self/fd shows it,
//   env, then NAME=VALUE entries          its environment, each entry
//                                         followed by a NUL.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char **environ;

namespace {

std::string linkTarget(const std::string &link) {
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length < 0 ? std::string("?") : std::string(target, static_cast<size_t>(length));
}

} // namespace

int main() {
    const std::string self = linkTarget("/proc/self/exe");
    std::string report =
        "pid " + std::to_string(getpid()) + "\nppid " + std::to_string(getppid()) + "\n";
    // The listing's own descriptor is left out.
    if (DIR *fds = opendir("/proc/self/fd")) {
        const int own = dirfd(fds);
        while (const dirent *entry = readdir(fds)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || std::atoi(name.c_str()) == own)
                continue;
            report += "fd " + name + " " + linkTarget("/proc/self/fd/" + name) + "\n";
        }
        closedir(fds);
    }
    report += "env\n";
    for (char **entry = environ; *entry; ++entry)
        report += std::string(*entry) + '\0';

    // Written under another name and renamed, so that whoever waits for the
    // report never reads half of it.
    const std::string mark = self + ".ran";
    const std::string part = mark + ".part";
    std::FILE *file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 1;
    const bool written = std::fwrite(report.data(), 1, report.size(), file) == report.size();
    if (std::fclose(file) != 0 || !written)
        return 1;
    return std::rename(part.c_str(), mark.c_str()) == 0 ? 0 : 1;
}
