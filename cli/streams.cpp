#include "streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace quiventa {
namespace {

bool writeAll(int fd, std::string_view bytes) {
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> writeStandardOutput(std::string_view bytes) {
    // A closed pipe is an error with a message, not a silent end by
    // SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    if (!writeAll(STDOUT_FILENO, bytes))
        return std::string("write error on standard output: ") + std::strerror(errno);
    return std::nullopt;
}

// A temporary file beside the target, renamed over it when complete.
std::optional<std::string> writeFile(const std::string &path, std::string_view bytes) {
    std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    const std::string temporary = path + suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return "Cannot write " + path + ": " + std::strerror(errno);
    bool written = writeAll(fd, bytes);
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int why = written ? errno : error;
        std::remove(temporary.c_str());
        return "Cannot write " + path + ": " + std::strerror(why ? why : EIO);
    }
    return std::nullopt;
}

} // namespace

InputBytes readInput(const std::string &path) {
    InputBytes input;
    if (path != "-") {
        FileRead read = readFileBytes(path);
        if (read.error) {
            input.error = read.error->message();
            input.reason = read.error->reason;
        } else
            input.bytes.assign(read.bytes.view());
        return input;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            input.reason = std::strerror(errno);
            input.error = "Cannot read standard input: " + input.reason;
            return input;
        }
        if (n == 0)
            return input;
        if (input.bytes.size() + static_cast<std::size_t>(n) > kMaxTextBytes) {
            input.reason = "it holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
            input.error = "Cannot read standard input: " + input.reason;
            input.bytes.clear();
            return input;
        }
        input.bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string nameStem(const std::string &path) {
    if (path == "-")
        return "stdin";
    std::string stem = path.substr(path.find_last_of('/') + 1);
    if (const std::size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    return stem;
}

std::optional<std::string> writeOutput(const std::string &out, std::string_view bytes) {
    return out == "-" ? writeStandardOutput(bytes) : writeFile(out, bytes);
}

} // namespace quiventa
