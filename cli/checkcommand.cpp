#include "checkcommand.h"

#include "mappedfile.h"

#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/json/reportjson.h"
#include "core/picture/renderpicture.h"
#include "core/png/picturewriter.h"
#include "core/programidentity.h"
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "core/xlib/standardreader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quiventa {
namespace {

constexpr int kUsageError = 64;
// EX_CANTCREAT of <sysexits.h>, as 64 is its EX_USAGE: a picture or the
// report on standard output could not be written.
constexpr int kCannotWrite = 73;

constexpr char kUsage[] =
    "Usage: quiventa-check [--format text|json] FILE...\n"
    "       quiventa-check --render OUT.png|OUT.pbm FILE\n"
    "\n"
    "Reports, for each XBM file, what the printing product will print and where its\n"
    "reading of the file differs from a standard XBM reader (Xlib's).\n"
    "\n"
    "  --format text|json  the report as text (the default) or as JSON, one object a\n"
    "                      line for each file\n"
    "  --render OUT        write the picture the printing product prints to OUT, as PNG\n"
    "                      (unpainted pixels transparent) or PBM (unpainted pixels\n"
    "                      white) by OUT's extension\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when every file prints as a standard XBM reader shows it, 1 when\n"
    "one prints differently (or --render paints nothing), 2 when a file cannot be\n"
    "read (or changed while it was read), 64 for a wrong command line, 73 when the\n"
    "picture or the report could not be written.\n";

// Standard output, whose first failure is kept: a report that did not
// reach it is an error, not a success (as coreutils' tools do).
int outputError = 0;

void writeOut(std::string_view text) {
    if (outputError)
        return;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        outputError = errno ? errno : EIO;
}

// Flushes standard output; on a failure says so and gives kCannotWrite
// in place of `status`.
int finishOutput(int status) {
    errno = 0;
    if (!outputError && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        outputError = errno ? errno : EIO;
    if (!outputError)
        return status;
    std::fprintf(stderr, "quiventa-check: write error: %s\n", std::strerror(outputError));
    return kCannotWrite;
}

void printVersion() {
    writeOut("quiventa-check " + std::to_string(kVersionMajor) + "." +
             std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + "\n");
}

int usageError(const std::string &message) {
    std::fprintf(stderr, "quiventa-check: %s\n%s", message.c_str(),
                 "Try 'quiventa-check --help' for more information.\n");
    return kUsageError;
}

int render(const std::string &out, const std::string &file) {
    const std::optional<PictureFormat> format = pictureFormatForPath(out);
    if (!format)
        return usageError("cannot tell the format of " + out + ": name it .png or .pbm");
    MappedFile mapped;
    guardAgainstShrinking(file);
    if (const auto error = mapped.open(file)) {
        std::fprintf(stderr, "quiventa-check: %s\n", error->message().c_str());
        return static_cast<int>(Verdict::Unreadable);
    }
    Picture picture = renderXbmFile(mapped.bytes());
    mapped.unmap();
    if (mapped.changedSinceOpened()) {
        std::fprintf(stderr, "quiventa-check: %s changed while it was read; %s not written\n",
                     file.c_str(), out.c_str());
        return static_cast<int>(Verdict::Unreadable);
    }
    if (picture.empty()) {
        std::fprintf(stderr,
                     "quiventa-check: %s: the printing product prints nothing; %s not written\n",
                     file.c_str(), out.c_str());
        return static_cast<int>(Verdict::Differs);
    }
    SafeWriteOptions options;
    options.inputs = {file};
    if (const auto error = savePicture(picture, out, *format, options)) {
        std::fprintf(stderr, "quiventa-check: %s\n", error->message().c_str());
        return kCannotWrite;
    }
    return 0;
}

// Writes one file's report; returns its exit status.
int writeReport(const CheckReport &r, bool json) {
    writeOut(json ? formatReportJson(r) + "\n" : formatReportText(r));
    if (r.fileError)
        std::fprintf(stderr, "quiventa-check: %s\n", r.fileError->message().c_str());
    return static_cast<int>(r.verdict);
}

// Checks the files on all cores, each report written as soon as it and
// every report before it are done, so that the output keeps the order of
// the command line. One file is checked in this thread: a process that has
// never had a second thread has Xlib read in a helper process without
// stdio's per-character locking (see StandardReader).
int check(const std::vector<std::string> &files, bool json) {
    if (files.size() == 1) {
        return writeReport(checkMappedFile(files.front()), json);
    }
    std::vector<CheckReport> reports(files.size());
    std::vector<std::atomic<bool>> done(files.size());
    std::atomic<std::size_t> next{0};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(cores, files.size());
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < files.size();) {
                reports[i] = checkMappedFile(files[i]);
                done[i].store(true, std::memory_order_release);
                done[i].notify_all();
            }
        });
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        done[i].wait(false, std::memory_order_acquire);
        status = std::max(status, writeReport(reports[i], json));
        reports[i] = CheckReport(); // its memory back while the others run
    }
    for (auto &t : threads)
        t.join();
    return status;
}

int runCommand(int argc, char **argv) {
    std::vector<std::string> files;
    std::string renderOut;
    bool json = false;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            writeOut(kUsage);
            return 0;
        } else if (arg == "--version" || arg == "-v") {
            printVersion();
            return 0;
        } else if (arg == "--format" || arg.starts_with("--format=")) {
            std::string_view value;
            if (arg == "--format") {
                if (++i == argc)
                    return usageError("--format needs a value: text or json");
                value = argv[i];
            } else {
                value = arg.substr(9);
            }
            if (value == "json")
                json = true;
            else if (value == "text")
                json = false;
            else
                return usageError("unknown format '" + std::string(value) + "': text or json");
        } else if (arg == "--render" || arg.starts_with("--render=")) {
            if (arg == "--render") {
                if (++i == argc)
                    return usageError("--render needs an output file");
                renderOut = argv[i];
            } else {
                renderOut = std::string(arg.substr(9));
            }
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (!renderOut.empty()) {
        if (files.size() != 1)
            return usageError("--render takes exactly one FILE");
        return render(renderOut, files.front());
    }
    if (files.empty())
        return usageError("no FILE given");
    return check(files, json);
}

} // namespace

CheckReport checkMappedFile(const std::string &path, const std::function<void()> &afterRead) {
    const auto unreadable = [&](FileError error) {
        CheckReport report;
        report.name = path;
        report.fileError = std::move(error);
        report.verdict = Verdict::Unreadable;
        return report;
    };
    MappedFile mapped;
    guardAgainstShrinking(path);
    if (auto error = mapped.open(path))
        return unreadable(std::move(*error));
    // Xlib reads in a helper process while the text is made (see
    // StandardReader).
    StandardReader standard;
    standard.begin(mapped.bytes());
    const std::string text = textAsPasted(mapped.bytes());
    CheckReport report =
        checkXbmText(path, text, standard.finish(), WorkProgress::none(), mapped.bytes());
    mapped.unmap();
    if (afterRead)
        afterRead();
    if (mapped.changedSinceOpened())
        return unreadable(FileError{FileError::Kind::ReadFailed, path, kChangedWhileRead});
    return report;
}

int runCheckCommand(int argc, char **argv) { return finishOutput(runCommand(argc, argv)); }

} // namespace quiventa
