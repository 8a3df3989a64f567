/*
 * Turns files into fixed XBM text, written to a named output or over the file itself, and into PNG
 * pictures of where two readings differ. runFix and runDiff read the input, work out a result, and
 * only then call writeOutput, so an unreadable or refused file ends before the output is reached.
 * The in-place path does the same for each file of a list, through writeFileSafely. Messages go to
 * standard error, which leaves standard output free for the result. Both sides of the
 * QUIVENTA_HAVE_PICTURES switch supply the same helper names, so runFix is written once.
 */
#include "fixcommand.h"

#include "exitstatus.h"
#include "language.h"
#include "streams.h"

#include "core/fix/fixtext.h"
#include "core/fix/inputkind.h"
#if QUIVENTA_HAVE_PICTURES
#include "core/fix/differencepicture.h"
#include "core/fix/picturefile.h"
#include "core/picture/renderpicture.h"
#include "core/png/palettepng.h"
#include "core/xlib/standardreader.h"
#endif

#include <algorithm>
#include <cstdio>

namespace quiventa {
namespace {

constexpr int kFailed = exitCode(ExitStatus::Unreadable);
constexpr int kCannotWrite = exitCode(ExitStatus::CannotWrite);

// Gives back status 2 so that a caller can report and return in one statement; the write failures
// drop that value and return kCannotWrite instead.
int fail(const std::string &message) {
    std::fprintf(stderr, "quiventa-check: %s\n", message.c_str());
    return kFailed;
}

// What --fix did, in a sentence.
std::string howFixed(const FixedText &fixed) {
    switch (fixed.how) {
    case FixedText::How::Kept:
        return cliText("it prints as a standard reader shows it already: written unchanged");
    case FixedText::How::Edited:
        // The count fills {0} and also picks the word: 1 gives "1 edit", 3 gives "3 edits".
        return cliText("{0} {0:edit|edits} of the check made, every other byte kept",
                       {std::to_string(fixed.edits)});
    case FixedText::How::Rewritten:
        break;
    }
    return cliText("written anew in the layout the rules read: no edits make it print right");
}

// "quiventa-check: FILE: note: TEXT" on standard error; "note" stays
// English, as in the report, so that editors read the line.
void note(const std::string &file, const std::string &text) {
    std::fprintf(stderr, "quiventa-check: %s: note: %s\n", file.c_str(), text.c_str());
}

#if QUIVENTA_HAVE_PICTURES
// The fix of a file of any kind, written as it is made.
FileFix fixOf(std::string_view bytes, const std::string &file) {
    return fixFile(bytes, nameStem(file));
}
bool writeFix(const FileFix &fix, const std::function<bool(std::string_view)> &put) {
    return writeFixedText(fix, put);
}
#else
// Without the picture libraries an XBM text alone is fixed: the fix of a
// text that is no picture, as fixFile gives it.
struct FileFix {
    FixedText fixed;
    bool picture = false; // never: no picture is read
    bool ok() const { return fixed.ok(); }
};
FileFix fixOf(std::string_view bytes, const std::string &file) {
    // Only the text is given, so picture keeps its default of false.
    return FileFix{fixXbmBytes(bytes, nameStem(file))};
}
bool writeFix(const FileFix &fix, const std::function<bool(std::string_view)> &put) {
    // The text is complete in memory here, so put is called once with all of it.
    return put(fix.fixed.text);
}
#endif

} // namespace

int pictureOptionUnavailable(const std::string &what) {
    std::fprintf(stderr,
                 "quiventa-check: %s: this quiventa-check was built without libpng and "
                 "libnetpbm, and cannot read or write pictures\n",
                 what.c_str());
    return exitCode(ExitStatus::Unavailable);
}

int runFix(const std::string &out, const std::string &file, const WorkProgress &reading) {
    const InputBytes input = readInput(file, reading);
    if (input.error)
        return fail(*input.error);
    // A picture's text goes to OUT as it is made.
    const FileFix fix = fixOf(input.bytes, file);
    // Asked only once the fix has failed, so a picture in a build without the libraries ends with
    // 69 rather than 2. The macro stands in an ordinary condition, so it must be defined as a
    // value, 0 included, in both builds.
    if (!QUIVENTA_HAVE_PICTURES && !fix.ok() && inputKindOf(input.bytes) != InputKind::Xbm)
        return pictureOptionUnavailable("--fix of a PNG, PBM, PGM or PPM picture (" + file + ")");
    if (!fix.ok())
        return fail(cliText("{0}: {1}; {2} not written", {file, worded(fix.fixed.errorText), out}));
    // The notes are printed before the write, so they appear even when the output then fails.
    for (const TemplateText &text : fix.fixed.notes)
        note(file, worded(text));
    note(file, fix.picture ? cliText("the picture written in the layout the rules read")
                           : howFixed(fix.fixed));
    // Holds fix by reference, which lasts until runFix returns and so covers the writeOutput call
    // below.
    const auto produce = [&fix](const std::function<bool(std::string_view)> &put) {
        return writeFix(fix, put);
    };
    if (const auto error = writeOutput(out, produce, file)) {
        fail(*error);
        return kCannotWrite;
    }
    return 0;
}

#if QUIVENTA_HAVE_PICTURES
int runDiff(const std::string &out, const std::string &file, const WorkProgress &reading) {
    const InputBytes input = readInput(file, reading);
    if (input.error)
        return fail(*input.error);
    // The standard reading comes first because it is the yardstick: when it is refused, nothing is
    // rendered.
    const StandardReading standard = readStandardXbm(input.bytes);
    if (!standard.ok)
        return fail(
            cliText("{0}: {1}: there is no picture to compare with; {2} not written",
                    {file, worded(refusalWords(standard.failureWords, standard.failure)), out}));
    const DifferencePicture difference = differencePicture(renderXbmFile(input.bytes), standard);
    // The entries keep the order of kDifferenceColours, since the pixels are encoded against this
    // palette.
    std::vector<PaletteEntry> palette;
    for (const Rgba &c : kDifferenceColours)
        palette.push_back({c.r, c.g, c.b, c.a});
    const std::string png =
        encodePalettePng(difference.width, difference.height, difference.pixels, palette);
    // An empty result means the encoding failed; stopping here keeps an empty file from being
    // written as the picture.
    if (png.empty()) {
        fail(cliText("Cannot write {0}: libpng cannot encode the picture", {out}));
        return kCannotWrite;
    }
    if (const auto error = writeOutput(out, png, file)) {
        fail(*error);
        return kCannotWrite;
    }
    // Status 1 is a finding, not a failure: the picture is already written. With 5 differing
    // pixels the result is 1, with none 0.
    return difference.differing > 0 ? 1 : 0;
}
#else
int runDiff(const std::string &, const std::string &, const WorkProgress &) {
    return pictureOptionUnavailable("--diff");
}
#endif

namespace {

// One file of --fix --in-place: replaced, through the safe writer, by its
// fixed text where it does not print right; left as it is where it does.
int fixInPlace(const std::string &file) {
    const InputBytes input = readInput(file);
    if (input.error)
        return fail(*input.error);
    // Checked before any fixing, in both builds, because the result is XBM text and would replace
    // the picture under its own name.
    if (inputKindOf(input.bytes) != InputKind::Xbm)
        return fail(cliText("{0}: --in-place fixes XBM files, and this is a picture: fix it into "
                            "a file of its own with --fix OUT",
                            {file}));
    const FixedText fixed = fixXbmBytes(input.bytes, nameStem(file));
    if (!fixed.ok())
        return fail(cliText("{0}: {1}; left as it is", {file, worded(fixed.errorText)}));
    for (const TemplateText &text : fixed.notes)
        note(file, worded(text));
    // Returns before the writer is reached, so the file is not touched; runFix, in contrast,
    // writes such a text out unchanged.
    if (fixed.how == FixedText::How::Kept) {
        note(file, cliText("it prints as a standard reader shows it already: left as it is"));
        return 0;
    }
    note(file, howFixed(fixed));
    if (const auto error = writeFileSafely(file, fixed.text)) {
        fail(cliText("{0}; {1} left as it was", {writeErrorText(*error), file}));
        return kCannotWrite;
    }
    return 0;
}

} // namespace

// A failing file does not stop the ones after it. The largest status wins, which works because the
// worse outcomes have the higher numbers: 0, 73 and 2 in turn give 73. An empty list gives 0.
int runFixInPlace(const std::vector<std::string> &files) {
    int status = 0;
    for (const std::string &file : files)
        status = std::max(status, fixInPlace(file));
    return status;
}

} // namespace quiventa
