#include "checkcommand.h"

#include "fixcommand.h"
#include "lspcommand.h"
#include "mappedfile.h"
#include "streams.h"

#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/check/xbmcheck.h"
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
#include <new>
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
constexpr char kNotEnoughMemory[] = "not enough memory";

constexpr char kUsage[] =
    "Usage: quiventa-check [--format text|json] FILE...\n"
    "       quiventa-check --render OUT.png|OUT.pbm FILE\n"
    "       quiventa-check --fix OUT FILE\n"
    "       quiventa-check --diff OUT.png FILE\n"
    "       quiventa-check --lsp\n"
    "\n"
    "Reports, for each XBM file, what the printing product will print and where its\n"
    "reading of the file differs from a standard XBM reader (Xlib's).\n"
    "\n"
    "  --format text|json  the report as text (the default) or as JSON, one object a\n"
    "                      line for each file\n"
    "  --render OUT        write the picture the printing product prints to OUT, as PNG\n"
    "                      (unpainted pixels transparent) or PBM (unpainted pixels\n"
    "                      white) by OUT's extension\n"
    "  --fix OUT           write to OUT an XBM text that prints exactly as a standard\n"
    "                      XBM reader shows FILE; FILE may also be a PNG, PBM, PGM or\n"
    "                      PPM picture\n"
    "  --diff OUT          write to OUT, as PNG, where the printed picture differs from\n"
    "                      the standard reader's (black and white where they agree;\n"
    "                      red: printed black, white in the standard picture or outside\n"
    "                      it; blue: printed white, black in it; magenta and grey: not\n"
    "                      printed, black or white in it)\n"
    "  --type png|pbm|xbm  the format of OUT when its name does not tell it\n"
    "  --lsp               serve the Language Server Protocol on standard input and\n"
    "                      output: editors check XBM files as they are typed\n"
    "  --standard-reader own|xlib\n"
    "                      the standard XBM reader: this program's reading of Xlib's\n"
    "                      rules (the default), or libX11's XReadBitmapFileData\n"
    "  -                   as FILE, standard input; as OUT, standard output\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when every file prints as a standard XBM reader shows it, 1 when\n"
    "one prints differently (or --render paints nothing, or --diff finds pixels that\n"
    "differ), 2 when a file cannot be read (or changed while it was read) or --fix\n"
    "or --diff has no picture to keep (the standard reader refuses FILE, or it is\n"
    "beyond the pen's reach), 64 for a wrong command line, 73 when the picture,\n"
    "the fixed text or the report could not be written.\n";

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
    std::fprintf(stderr, "quiventa-check: write error: %s\n", systemErrorText(outputError).c_str());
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

// --render with standard input or standard output: the picture is made in
// memory and written in one piece.
int renderStreams(const std::string &out, const std::string &file, PictureFormat format) {
    const InputBytes input = readInput(file);
    if (input.error) {
        std::fprintf(stderr, "quiventa-check: %s\n", input.error->c_str());
        return static_cast<int>(Verdict::Unreadable);
    }
    const Picture picture = renderXbmFile(input.bytes);
    if (picture.empty()) {
        std::fprintf(stderr,
                     "quiventa-check: %s: the printing product prints nothing; %s not written\n",
                     file.c_str(), out.c_str());
        return static_cast<int>(Verdict::Differs);
    }
    if (standardStreamFor(out) < 0) {
        if (const auto error = savePicture(picture, out, format, writeOptionsFor(file))) {
            std::fprintf(stderr, "quiventa-check: %s\n", error->message().c_str());
            return kCannotWrite;
        }
        return 0;
    }
    if (const auto error = writeOutput(out, encodePicture(picture, format), file)) {
        std::fprintf(stderr, "quiventa-check: %s\n", error->c_str());
        return kCannotWrite;
    }
    return 0;
}

// The picture the printing product prints for FILE, written to OUT in the
// format --type names, else OUT's extension.
int render(const std::string &out, const std::string &file, std::optional<PictureFormat> format) {
    if (!format)
        format = pictureFormatForPath(out);
    if (!format)
        return usageError("cannot tell the format of " + out +
                          ": name it .png or .pbm, or give --type png or pbm");
    if (file == "-" || standardStreamFor(out) >= 0)
        return renderStreams(out, file, *format);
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

// The report of standard input, read whole.
CheckReport checkStandardInput() {
    InputBytes input = readInput("-");
    if (input.error) {
        CheckReport report;
        report.name = "-";
        report.fileError = FileError{FileError::Kind::ReadFailed, "standard input", input.reason};
        report.verdict = Verdict::Unreadable;
        return report;
    }
    // With the bytes, so that places are given in the input's own lines and
    // columns, as for a named file.
    std::string storage;
    return checkXbm("-", checkInputOf(input.bytes, storage));
}

// One file's report; a file whose check finds too little memory (as under
// ulimit -v) is reported unreadable, so that the others are still checked.
CheckReport checkOne(const std::string &file) {
    try {
        return file == "-" ? checkStandardInput() : checkMappedFile(file);
    } catch (const std::bad_alloc &) {
        CheckReport report;
        report.name = file;
        report.fileError = FileError{FileError::Kind::ReadFailed,
                                     file == "-" ? "standard input" : file, kNotEnoughMemory};
        report.verdict = Verdict::Unreadable;
        return report;
    }
}

// Checks the files on all cores, each report written as soon as it and
// every report before it are done, so that the output keeps the order of
// the command line. One file is checked in this thread: a process that has
// never had a second thread has libX11, when it is asked for, read in a
// helper process without stdio's per-character locking (see
// LibX11Reader).
int check(const std::vector<std::string> &files, bool json) {
    if (files.size() == 1) {
        return writeReport(checkOne(files.front()), json);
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
                reports[i] = checkOne(files[i]);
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
    // The one action that writes OUT, if any: --render, --fix or --diff.
    std::string action, out;
    std::string type;
    bool json = false;
    bool optionsEnd = false;
    bool lsp = false;
    // The value of an option given as "--name VALUE" or "--name=VALUE".
    const auto value = [&](int &i, std::string_view arg, std::string_view name, std::string &into) {
        if (arg == name) {
            if (++i == argc)
                return false;
            into = argv[i];
        } else {
            into = std::string(arg.substr(name.size() + 1));
        }
        return true;
    };
    const auto is = [](std::string_view arg, std::string_view name) {
        return arg == name ||
               (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
    };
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
        } else if (arg == "--lsp") {
            lsp = true;
        } else if (is(arg, "--format")) {
            std::string format;
            if (!value(i, arg, "--format", format))
                return usageError("--format needs a value: text or json");
            if (format == "json")
                json = true;
            else if (format == "text")
                json = false;
            else
                return usageError("unknown format '" + format + "': text or json");
        } else if (is(arg, "--standard-reader")) {
            std::string reader;
            if (!value(i, arg, "--standard-reader", reader))
                return usageError("--standard-reader needs a value: own or xlib");
            if (reader != "own" && reader != "xlib")
                return usageError("unknown standard reader '" + reader + "': own or xlib");
            if (!setStandardReaderKind(reader == "xlib" ? StandardReaderKind::Xlib
                                                        : StandardReaderKind::Own))
                return usageError("this quiventa-check was built without libX11's reader");
        } else if (is(arg, "--type")) {
            if (!value(i, arg, "--type", type))
                return usageError("--type needs a value: png, pbm or xbm");
            if (type != "png" && type != "pbm" && type != "xbm")
                return usageError("unknown type '" + type + "': png, pbm or xbm");
        } else if (is(arg, "--render") || is(arg, "--fix") || is(arg, "--diff")) {
            const std::string name(arg.substr(0, arg.find('=')));
            if (!action.empty() && action != name)
                return usageError(action + " and " + name + " cannot be given together");
            action = name;
            if (!value(i, arg, name, out) || out.empty())
                return usageError(name + " needs an output file (or - for standard output)");
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (lsp) {
        if (!files.empty() || !action.empty() || !type.empty() || json)
            return usageError("--lsp takes no FILE and no other option");
        return runLanguageServer();
    }
    if (std::count(files.begin(), files.end(), "-") > 1)
        return usageError("standard input (-) can be read only once");
    if (!action.empty()) {
        if (files.size() != 1)
            return usageError(action + " takes exactly one FILE");
        if (action == "--render") {
            if (type == "xbm")
                return usageError("--render writes png or pbm, not xbm");
            std::optional<PictureFormat> format;
            if (!type.empty())
                format = type == "png" ? PictureFormat::Png : PictureFormat::Pbm;
            return render(out, files.front(), format);
        }
        if (action == "--fix") {
            if (!type.empty() && type != "xbm")
                return usageError("--fix writes xbm, not " + type);
            return runFix(out, files.front());
        }
        if (!type.empty() && type != "png")
            return usageError("--diff writes png, not " + type);
        return runDiff(out, files.front());
    }
    if (!type.empty())
        return usageError("--type needs --render, --fix or --diff");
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
    // The text is the file's bytes themselves when they already are as a
    // paste makes them (CR LF, valid UTF-8); the standard reader reads
    // beside the rules' reading (on a thread, or libX11 in a helper process
    // reading the open file itself; see StandardReader).
    std::string storage;
    const CheckInput input{mapped.bytes(), mapped.text(storage), mapped.descriptor()};
    CheckReport report = checkXbm(path, input);
    mapped.unmap();
    if (afterRead)
        afterRead();
    if (mapped.changedSinceOpened())
        return unreadable(FileError{FileError::Kind::Changed, path, kChangedWhileRead});
    return report;
}

int runCheckCommand(int argc, char **argv) {
    try {
        return finishOutput(runCommand(argc, argv));
    } catch (const std::bad_alloc &) {
        // --render, --fix or --diff: nothing is written.
        std::fprintf(stderr, "quiventa-check: %s\n", kNotEnoughMemory);
        return finishOutput(static_cast<int>(Verdict::Unreadable));
    }
}

} // namespace quiventa
