#include "spawndetached.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

extern char **environ;

namespace {

// Everything below runs between fork and exec in a copy of a program with
// several threads, so it keeps to calls that are safe there: no allocation,
// no locks, plain system calls.

// Marks every descriptor above 2 close-on-exec, so that the started program
// gets none of them: in one call where the kernel has close_range with
// CLOSE_RANGE_CLOEXEC (Linux 5.11), else one descriptor at a time up to the
// limit read before the fork.
void closeAboveStandardOnExec(long highestPossible) {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    for (long fd = 3; fd < highestPossible; ++fd) {
        const int flags = fcntl(static_cast<int>(fd), F_GETFD);
        if (flags != -1 && !(flags & FD_CLOEXEC))
            fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

// Standard input from /dev/null. If this program had closed it, the opening
// lands on 0 by itself.
bool stdinFromDevNull() {
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null == -1)
        return false;
    if (null == 0)
        return fcntl(0, F_SETFD, 0) == 0;
    const bool moved = dup2(null, 0) == 0; // dup2 leaves 0 open across exec
    close(null);
    return moved;
}

[[noreturn]] void failChild(int reportPipe) {
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(reportPipe, &error, sizeof error);
    _exit(127);
}

long descriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return static_cast<long>(limit.rlim_cur);
    const long open = sysconf(_SC_OPEN_MAX);
    return open > 0 ? open : 1024;
}

} // namespace

bool spawnDetached(const std::string &path) {
    char *const argv[] = {const_cast<char *>(path.c_str()), nullptr};
    const long highestPossible = descriptorLimit();
    // The started program's exec closes the write end; an error number read
    // from it means that the exec failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;

    const pid_t intermediate = fork();
    if (intermediate == -1) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (intermediate == 0) {
        close(report[0]);
        // A session of its own, as a tool started from a desktop has: the
        // terminal this program may have been started from does not reach it.
        setsid();
        const pid_t tool = fork();
        if (tool != 0)
            _exit(tool == -1 ? 1 : 0);
        if (!stdinFromDevNull())
            failChild(report[1]);
        closeAboveStandardOnExec(highestPossible);
        execve(path.c_str(), argv, environ);
        failChild(report[1]);
    }

    close(report[1]);
    int status = 0;
    while (waitpid(intermediate, &status, 0) == -1 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t got;
    while ((got = read(report[0], &childError, sizeof childError)) == -1 && errno == EINTR) {
    }
    close(report[0]);
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return forked && got == 0;
}
