/*
 * Input and output are handled as whole buffers, with success shown by an unset optional. Named
 * files are left to readFileBytes and writeFileSafely, while the standard streams are read and
 * written through their descriptors, so the size limit and the retry for standard input are
 * applied here.
 */
#include "streams.h"

#include "core/files/descriptorio.h"
#include "core/files/safewriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace quiventa {
namespace {

std::optional<std::string> writeStandardOutput(std::string_view bytes) {
    // As for the reports: a closed pipe ends the program by SIGPIPE, as
    // any tool, unless SIGPIPE is ignored; then it is a write error.
    std::fflush(stdout);
    // This bypasses stdio's buffer, so without the flush before it, text printed earlier could
    // come out after these bytes.
    if (!writeAll(STDOUT_FILENO, bytes.data(), bytes.size()))
        return std::string("write error: ") + std::strerror(errno);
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
        // A signal interrupted the read before any byte arrived; nothing is lost by asking again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            input.reason = std::strerror(errno);
            input.error = "Cannot read standard input: " + input.reason;
            return input;
        }
        // End of input. Empty input ends here at once, as a success with no bytes.
        if (n == 0)
            return input;
        // Tested before appending, so the buffer never grows past the limit; input of exactly
        // kMaxTextBytes is accepted.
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
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    std::string stem = path.substr(path.find_last_of('/') + 1);
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar". A dot in first place is kept, so
    // ".xbm" stays ".xbm".
    if (const std::size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    return stem;
}

std::optional<std::string> writeOutput(const std::string &out, std::string_view bytes,
                                       const std::string &input) {
    if (out == "-")
        return writeStandardOutput(bytes);
    SafeWriteOptions options;
    // Standard input has no file that the output could overwrite.
    if (input != "-")
        options.inputs = {input};
    if (const auto error = writeFileSafely(out, bytes, options))
        return error->message();
    return std::nullopt;
}

} // namespace quiventa
