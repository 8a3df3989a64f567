#include "checkcommand.h"

#include "exitstatus.h"
#include "fixcommand.h"
#include "language.h"
#include "lspcommand.h"
#include "mappedfile.h"
#include "options.h"
#include "streams.h"

#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/check/xbmcheck.h"
#include "core/json/reportjson.h"
#include "core/picture/renderpicture.h"
#if QUIVENTA_HAVE_PICTURES
#include "core/png/picturewriter.h"
#endif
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
#include <variant>
#include <vector>

namespace quiventa {
namespace {

constexpr int kUsageError = exitCode(ExitStatus::Usage);
constexpr int kCannotWrite = exitCode(ExitStatus::CannotWrite);
#if QUIVENTA_HAVE_PICTURES
// The help, in the user's language: its paragraphs are translated one by
// one, the option names and the commands staying as they are.
std::string helpText() {
    return cliText("Usage: quiventa-check [--format text|json] FILE...\n"
                   "       quiventa-check --render OUT.png|OUT.pbm FILE\n"
                   "       quiventa-check --fix OUT FILE\n"
                   "       quiventa-check --fix --in-place FILE...\n"
                   "       quiventa-check --diff OUT.png FILE\n"
                   "       quiventa-check --lsp\n") +
           "\n" +
           cliText("Reports, for each XBM file, what the printing product will print and where "
                   "its\n"
                   "reading of the file differs from a standard XBM reader (Xlib's).\n") +
           "\n" +
           cliText(
               "  --format text|json  the report as text (the default) or as JSON, one object a\n"
               "                      line for each file\n"
               "  --render OUT        write the picture the printing product prints to OUT, as "
               "PNG\n"
               "                      (unpainted pixels transparent) or PBM (unpainted pixels\n"
               "                      white) by OUT's extension\n"
               "  --fix OUT           write to OUT an XBM text that prints exactly as a standard\n"
               "                      XBM reader shows FILE: FILE with the report's edits made,\n"
               "                      every other byte kept (FILE itself when it prints right),\n"
               "                      or, where no edits can, the picture written anew; FILE "
               "may\n"
               "                      also be a PNG, PBM, PGM or PPM picture\n"
               "  --in-place          with --fix, replace each XBM FILE that does not print "
               "right\n"
               "                      by its fixed text, and leave the others as they are\n"
               "  --diff OUT          write to OUT, as PNG, where the printed picture differs "
               "from\n"
               "                      the standard reader's (black and white where they agree;\n"
               "                      red: printed black, white in the standard picture or "
               "outside\n"
               "                      it; blue: printed white, black in it; magenta and grey: "
               "not\n"
               "                      printed, black or white in it)\n"
               "  --type png|pbm|xbm  the format of OUT when its name does not tell it\n"
               "  --lsp               serve the Language Server Protocol on standard input and\n"
               "                      output: editors check XBM files as they are typed\n"
               "  --standard-reader own|xlib\n"
               "                      the standard XBM reader: this program's reading of "
               "Xlib's\n"
               "                      rules (the default), or libX11's XReadBitmapFileData\n"
               "  -                   as FILE, standard input; as OUT, standard output\n"
               "  --help              show this help\n"
               "  --version           show the version\n") +
           "\n" +
           cliText("Exit status: 0 when every file prints as a standard XBM reader shows it, 1 "
                   "when\n"
                   "one prints differently (or --render paints nothing, or --diff finds pixels "
                   "that\n"
                   "differ), 2 when a file cannot be read (or changed while it was read) or --fix\n"
                   "or --diff has no picture to keep (the standard reader refuses FILE, or it is\n"
                   "beyond the pen's reach), 64 for a wrong command line, 73 when the picture,\n"
                   "the fixed text or the report could not be written.\n");
}
#else
// A build without the picture libraries (libpng, libnetpbm) offers no
// picture options; its help is English alone: such a build is the
// Windows one, which has no gettext.
std::string helpText() {
    // clang-format off
    return "Usage: quiventa-check [--format text|json] FILE...\n"
           "       quiventa-check --fix OUT FILE\n"
           "       quiventa-check --fix --in-place FILE...\n"
           "       quiventa-check --lsp\n"
           "\n"
           "Reports, for each XBM file, what the printing product will print and where its\n"
           "reading of the file differs from a standard XBM reader (Xlib's).\n"
           "\n"
           "  --format text|json  the report as text (the default) or as JSON, one object a\n"
           "                      line for each file\n"
           "  --fix OUT           write to OUT an XBM text that prints exactly as a standard\n"
           "                      XBM reader shows FILE: FILE with the report's edits made,\n"
           "                      every other byte kept (FILE itself when it prints right),\n"
           "                      or, where no edits can, the picture written anew\n"
           "  --in-place          with --fix, replace each XBM FILE that does not print right\n"
           "                      by its fixed text, and leave the others as they are\n"
           "  --type xbm          the format of OUT, the only one this build writes\n"
           "  --lsp               serve the Language Server Protocol on standard input and\n"
           "                      output: editors check XBM files as they are typed\n"
           "  --standard-reader own|xlib\n"
           "                      the standard XBM reader: this program's reading of Xlib's\n"
           "                      rules (the default), or libX11's XReadBitmapFileData\n"
           "  -                   as FILE, standard input; as OUT, standard output\n"
           "  --help              show this help\n"
           "  --version           show the version\n"
           "\n"
           "This build has no picture libraries: --render, --diff and --fix of a PNG, PBM,\n"
           "PGM or PPM picture end with status 69.\n"
           "\n"
           "Exit status: 0 when every file prints as a standard XBM reader shows it, 1 when\n"
           "one prints differently, 2 when a file cannot be read (or changed while it was\n"
           "read) or --fix has no picture to keep (the standard reader refuses FILE, or it\n"
           "is beyond the pen's reach), 64 for a wrong command line, 69 for what this build\n"
           "cannot do, 73 when the fixed text or the report could not be written.\n";
    // clang-format on
}
#endif

#if QUIVENTA_HAVE_PICTURES
// "FILE: the printing product prints nothing; OUT not written".
std::string printsNothing(const std::string &file, const std::string &out) {
    return cliText("{0}: the printing product prints nothing; {1} not written", {file, out});
}
#endif

// A line of the program's on standard error.
void say(const std::string &message) {
    std::fprintf(stderr, "quiventa-check: %s\n", message.c_str());
}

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
    say(cliText("write error: {0}", {worded(TemplateText{systemErrorText(outputError)})}));
    return kCannotWrite;
}

void printVersion() {
    writeOut("quiventa-check " + std::to_string(kVersionMajor) + "." +
             std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + "\n");
}

int usageError(const std::string &message) {
    say(message);
    std::fputs(cliText("Try 'quiventa-check --help' for more information.\n").c_str(), stderr);
    return kUsageError;
}

#if QUIVENTA_HAVE_PICTURES
// --render with standard input or standard output: the picture is made in
// memory and written in one piece.
int renderStreams(const std::string &out, const std::string &file, PictureFormat format) {
    const InputBytes input = readInput(file);
    if (input.error) {
        say(*input.error);
        return exitCode(ExitStatus::Unreadable);
    }
    const Picture picture = renderXbmFile(input.bytes);
    if (picture.empty()) {
        say(printsNothing(file, out));
        return exitCode(ExitStatus::Differs);
    }
    if (standardStreamFor(out) < 0) {
        if (const auto error = savePicture(picture, out, format, writeOptionsFor(file))) {
            say(writeErrorText(*error));
            return kCannotWrite;
        }
        return 0;
    }
    if (const auto error = writeOutput(out, encodePicture(picture, format), file)) {
        say(*error);
        return kCannotWrite;
    }
    return 0;
}

// The picture the printing product prints for FILE, written to OUT in the
// format --type names, else OUT's extension.
int render(const std::string &out, const std::string &file, PictureFormat format) {
    if (file == "-" || standardStreamFor(out) >= 0)
        return renderStreams(out, file, format);
    MappedFile mapped;
    guardAgainstShrinking(file);
    if (const auto error = mapped.open(file)) {
        say(fileErrorText(*error));
        return exitCode(ExitStatus::Unreadable);
    }
    Picture picture = renderXbmFile(mapped.bytes());
    mapped.unmap();
    if (mapped.changedSinceOpened()) {
        say(cliText("{0} changed while it was read; {1} not written", {file, out}));
        return exitCode(ExitStatus::Unreadable);
    }
    if (picture.empty()) {
        say(printsNothing(file, out));
        return exitCode(ExitStatus::Differs);
    }
    SafeWriteOptions options;
    options.inputs = {file};
    if (const auto error = savePicture(picture, out, format, options)) {
        say(writeErrorText(*error));
        return kCannotWrite;
    }
    return 0;
}

#endif

// Writes one file's report; returns its exit status.
int writeReport(const CheckReport &r, bool json) {
    writeOut(json ? formatReportJson(r) + "\n" : formatReportText(r, reportLanguage()));
    if (r.fileError) {
        const std::string standardInput = standardInputName();
        say(fileErrorText(*r.fileError, r.name == "-" ? &standardInput : nullptr));
    }
    return static_cast<int>(r.verdict);
}

// The report of standard input, read whole.
CheckReport checkStandardInput() {
    InputBytes input = readInput("-");
    if (input.error) {
        CheckReport report;
        report.name = "-";
        report.fileError = fileErrorFor(FileError::Kind::ReadFailed, "standard input",
                                        input.readError->reasonWording);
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
        report.fileError = fileErrorFor(FileError::Kind::ReadFailed,
                                        file == "-" ? "standard input" : file, {kNotEnoughMemory});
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
    const std::variant<Options, std::string> parsed = parseOptions(argc, argv);
    if (const auto *error = std::get_if<std::string>(&parsed))
        return usageError(*error);
    const Options &o = std::get<Options>(parsed);
    if (o.reader && !setStandardReaderKind(*o.reader))
        return usageError(cliText("this quiventa-check was built without libX11's reader"));
    switch (o.action) {
    case Action::Help:
        writeOut(helpText());
        return exitCode(ExitStatus::Same);
    case Action::Version:
        printVersion();
        return exitCode(ExitStatus::Same);
    case Action::Lsp:
        return runLanguageServer();
    case Action::Render: {
#if QUIVENTA_HAVE_PICTURES
        std::string why;
        const std::optional<PictureFormat> format = renderFormat(o, why);
        if (!format)
            return usageError(why);
        return render(o.out, o.files.front(), *format);
#else
        return pictureOptionUnavailable("--render");
#endif
    }
    case Action::Fix:
        return o.inPlace ? runFixInPlace(o.files) : runFix(o.out, o.files.front());
    case Action::Diff:
        return runDiff(o.out, o.files.front());
    case Action::Check:
        break;
    }
    return check(o.files, o.json);
}

// Gives back the pages of a mapped file that a pass of its check has read
// (see memory::ReadPages): a pass over other memory (the file's text made
// anew) leaves them.
class MappedPages final : public memory::ReadPages {
public:
    explicit MappedPages(MappedFile &file) : file_(file) {}
    void passed(std::string_view input, std::size_t end) const override {
        if (input.data() == file_.bytes().data())
            file_.releaseReadPages(std::min(end, input.size()));
    }

private:
    MappedFile &file_;
};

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
    const std::string_view text = mapped.text(storage);
    // The text is made, or the bytes were found to be their own text: every
    // page has been read once, and each pass of the check maps again only
    // what it is reading.
    mapped.releaseReadPages();
    const MappedPages pages(mapped);
    const CheckInput input{mapped.bytes(), text, mapped.descriptor(), &pages};
    CheckReport report = checkXbm(path, input);
    mapped.unmap();
    if (afterRead)
        afterRead();
    if (mapped.changedSinceOpened())
        return unreadable(fileErrorFor(FileError::Kind::Changed, path, {kChangedWhileRead}));
    return report;
}

int runCheckCommand(int argc, char **argv) {
    try {
        return finishOutput(runCommand(argc, argv));
    } catch (const std::bad_alloc &) {
        // --render, --fix or --diff: nothing is written.
        say(worded(TemplateText{kNotEnoughMemory}));
        return finishOutput(exitCode(ExitStatus::Unreadable));
    }
}

} // namespace quiventa
