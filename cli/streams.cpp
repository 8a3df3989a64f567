/*
 * Reads a FILE whole into memory and writes an OUT, choosing for each between a standard stream
 * and a named file. Output to a stream goes out directly as it comes, while a file goes through
 * the safe writer, which is told what the input was. Failures come back as text in the user's
 * language, with an empty optional for success.
 */
#include "streams.h"

#include "language.h"
#include "streamsystem.h"

#include <cerrno>
#include <cstdio>

namespace quiventa {
namespace {

std::optional<std::string> writeStream(int stream, std::string_view bytes) {
    // As for the reports: a closed pipe ends the program by SIGPIPE, as
    // any tool, unless SIGPIPE is ignored; then it is a write error.
    std::fflush(stdout);
    // The bytes written below bypass stdio's buffers, so text still held there would otherwise
    // come out after them.
    std::fflush(stderr);
    if (!writeStandardBytes(stream, bytes.data(), bytes.size()))
        return cliText("write error: {0}", {worded(TemplateText{systemErrorText(errno)})});
    return std::nullopt;
}

} // namespace

InputBytes readInput(const std::string &path, const WorkProgress &progress) {
    InputBytes input;
    const bool standardInput = path == "-";
    FileRead read = standardInput
                        ? readOpenedBytes(kStandardInput, "standard input", kMaxTextBytes, progress)
                        : readFileBytes(path, kMaxTextBytes, progress);
    if (read.error) {
        // The wording is made first, because the error is moved into the result below.
        input.error = standardInput ? cliText("Cannot read standard input: {0}",
                                              {worded(read.error->reasonWording)})
                                    : fileErrorText(*read.error);
        input.readError = std::move(read.error);
    } else {
        input.bytes.assign(read.bytes.view());
    }
    return input;
}

SafeWriteOptions writeOptionsFor(const std::string &input) {
    SafeWriteOptions options;
    if (input == "-")
        options.openInputs = {{kStandardInput, standardInputName()}};
    else
        options.inputs = {input};
    return options;
}

std::string nameStem(const std::string &path) {
    if (path == "-")
        return "stdin";
    // Without a folder the name starts at 0. The last dot is cut unless it comes first:
    // "dir/a.b.xbm" gives "a.b", and ".xbm" stays ".xbm".
    std::string stem = path.substr(nameStartOf(path));
    if (const std::size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    return stem;
}

std::optional<std::string> writeOutput(const std::string &out, std::string_view bytes,
                                       const std::string &input) {
    if (const int stream = standardStreamFor(out); stream >= 0)
        return writeStream(stream, bytes);
    if (const auto error = writeFileSafely(out, bytes, writeOptionsFor(input)))
        return writeErrorText(*error);
    return std::nullopt;
}

std::optional<std::string> writeOutput(const std::string &out, const Produce &produce,
                                       const std::string &input) {
    if (const int stream = standardStreamFor(out); stream >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        int error = 0;
        const bool produced = produce([stream, &error](std::string_view bytes) {
            if (writeStandardBytes(stream, bytes.data(), bytes.size()))
                return true;
            // Kept at once, since later calls made by `produce` may change errno.
            error = errno;
            return false;
        });
        // Looked at before `produced`: a failed write can also make `produce` return false, and
        // the write's own reason is the one to report. With no write error, false means that the
        // content could not be made.
        if (error != 0)
            return cliText("write error: {0}", {worded(TemplateText{systemErrorText(error)})});
        if (!produced)
            return cliText("cannot make what was to be written");
        return std::nullopt;
    }
    const auto error = writeFileSafely(
        out,
        [&produce](WriteSink &sink) {
            return produce(
                [&sink](std::string_view bytes) { return sink.write(bytes.data(), bytes.size()); });
        },
        writeOptionsFor(input));
    if (error)
        return writeErrorText(*error);
    return std::nullopt;
}

} // namespace quiventa
