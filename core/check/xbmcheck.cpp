#include "xbmcheck.h"

#include "core/check/checkmessages.h"
#include "core/check/xbmlayout.h"
#include "core/text/filepositions.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"

#include <algorithm>
#include <future>

// A report's edits are a promise: made together, they make the file print
// as a standard reader shows it, and they leave that reader's picture as
// it was. The check keeps the promise by making them and checking the
// result again; where they fall short, the report offers the one edit that
// never does (the text written anew) or says why none can.

namespace quiventa {
namespace {

// At most this many findings are tried one by one when the edits of a file
// that prints right together would change its picture.
constexpr std::size_t kMostTriedAlone = 16;

CheckReport checkOnce(std::string name, const CheckInput &input, const WorkProgress &progress,
                      const CheckKeeps &keep) {
    if (&progress == &WorkProgress::none()) {
        // Xlib reads in a helper process while the rules read the text.
        StandardReader standard;
        standard.begin(input.bytes, input.descriptor, input.pages);
        TextCheck rules(std::move(name), input.text, progress, input.bytes, keep, input.pages);
        return rules.finish(standard.finish());
    }
    // Watched work reads beside the rules too, on a thread of its own that
    // the stop reaches as well; the rules' walk tells the progress, so that
    // it only ever moves forward. The future waits for the reading however
    // the rules end.
    const WorkProgress standardProgress(progress.stopToken()); // outlives the reading
    std::future<StandardReading> standard = std::async(
        std::launch::async, [&] { return readStandardXbm(input.bytes, standardProgress); });
    TextCheck rules(std::move(name), input.text, progress, input.bytes, keep);
    return rules.finish(standard.get());
}

// The check of other bytes, for the edits' result: without a remedy of its
// own.
CheckReport checkBytes(std::string_view bytes, const WorkProgress &progress) {
    std::string storage;
    return checkOnce({}, checkInputOf(bytes, storage), progress, {});
}

bool hasEdits(const std::vector<Finding> &findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return !f.edits.empty(); });
}

// The finding worded without its edit.
void dropEdit(Finding &f) {
    if (f.edit.empty() && f.edits.empty())
        return;
    f.editWords.reset();
    wordInEnglish(f);
    f.edits.clear();
    f.textEnd = f.textOffset;
}

void dropEdits(std::vector<Finding> &findings) {
    for (Finding &f : findings)
        dropEdit(f);
}

// Whether the edits of `findings` make `bytes` print as `standard` shows
// them, without changing that picture.
bool editsHold(std::string_view bytes, const std::vector<Finding> &findings,
               const StandardReading &standard, const WorkProgress &progress) {
    const std::optional<std::string> edited = withEditsMade(bytes, findings);
    if (!edited)
        return false;
    const CheckReport again = checkBytes(*edited, progress);
    return again.verdict == Verdict::SameAsStandard && samePicture(again.standard, standard);
}

// For a file that prints right: the notes whose edits keep it so. All of
// them together first, which mostly hold; else each alone, and then those
// that held together; the others lose their edits.
void keepHarmlessEdits(CheckReport &report, std::string_view bytes, const WorkProgress &progress) {
    if (editsHold(bytes, report.findings, report.standard, progress))
        return;
    std::vector<std::size_t> withEdits;
    for (std::size_t i = 0; i < report.findings.size(); ++i)
        if (!report.findings[i].edits.empty())
            withEdits.push_back(i);
    if (withEdits.size() <= kMostTriedAlone)
        for (const std::size_t i : withEdits)
            if (!editsHold(bytes, {report.findings[i]}, report.standard, progress))
                dropEdit(report.findings[i]);
    if (withEdits.size() > kMostTriedAlone ||
        !editsHold(bytes, report.findings, report.standard, progress))
        dropEdits(report.findings);
}

// The name a picture without one of its own takes: the file's name
// without its folders and extensions.
std::string_view stemOf(std::string_view path) {
    path.remove_prefix(std::min(path.size(), path.find_last_of('/') + 1));
    return path.substr(0, path.find('.'));
}

// The finding that writes the whole text anew: the standard reader's
// picture in the layout the rules read, the file's name and line ends
// kept. Nothing when that text too would not print right (a fault of this
// program).
std::optional<Finding> rewriteFinding(const CheckReport &report, const CheckInput &input,
                                      const WorkProgress &progress) {
    Bitmap bitmap;
    bitmap.width = report.standard.width;
    bitmap.height = report.standard.height;
    bitmap.data = report.standard.data;
    Finding f;
    f.kind = Finding::Kind::Rewrite;
    f.line = 1;
    f.column = 1;
    const FilePosition end = filePositions(input.bytes, {input.bytes.size()}).front();
    f.endLine = end.line;
    Edit edit{
        0,
        input.bytes.size(),
        1,
        1,
        end.line,
        end.column,
        xbmTextOf(bitmap, keptNameOf(input.bytes, stemOf(report.name)), lineEndOf(input.bytes))};
    const CheckReport again = checkBytes(edit.text, progress);
    if (again.verdict != Verdict::SameAsStandard || !samePicture(again.standard, report.standard))
        return std::nullopt;
    f.edits.push_back(std::move(edit));
    f.editWords = Words{Message::EditRewrite, {std::to_string(end.line)}, {}};
    f.reasonWords = {Words{Message::RewriteNeeded, {}, {}}};
    wordInEnglish(f);
    f.textOffset = 0;
    f.textEnd = input.text.size();
    return f;
}

// The pixels' summaries say that the edits above remove them.
void sayEditsRemove(std::vector<Finding> &findings) {
    for (Finding &f : findings)
        if (f.edits.empty() &&
            (f.kind == Finding::Kind::PixelsDiffer || f.kind == Finding::Kind::RowCount)) {
            f.reasonWords.push_back(Words{Message::EditsAbove, {}, {}});
            wordInEnglish(f);
        }
}

void settleRemedy(CheckReport &report, const CheckInput &input, const WorkProgress &progress) {
    if (report.verdict == Verdict::Unreadable)
        return;
    if (!report.standard.ok || report.standard.width > kFixMaxWidth ||
        report.standard.height > kFixMaxHeight) {
        dropEdits(report.findings);
        report.remedy = Remedy::Impossible;
        report.noRemedyWords =
            !report.standard.ok
                ? Words{Message::NoRemedyRefused, {}, {}}
                : Words{Message::NoRemedyBeyondPen,
                        {std::to_string(report.standard.width),
                         std::to_string(report.standard.height), std::to_string(kFixMaxWidth),
                         std::to_string(kFixMaxHeight)},
                        {}};
        report.noRemedy = word(report.noRemedyWords);
        return;
    }
    if (report.verdict == Verdict::SameAsStandard) {
        report.remedy = Remedy::NoneNeeded;
        if (hasEdits(report.findings))
            keepHarmlessEdits(report, input.bytes, progress);
        return;
    }
    if (hasEdits(report.findings) &&
        editsHold(input.bytes, report.findings, report.standard, progress)) {
        report.remedy = Remedy::Edits;
        sayEditsRemove(report.findings);
        return;
    }
    dropEdits(report.findings);
    if (std::optional<Finding> rewrite = rewriteFinding(report, input, progress)) {
        report.remedy = Remedy::Rewrite;
        report.findings.push_back(std::move(*rewrite));
        return;
    }
    report.remedy = Remedy::Impossible;
    report.noRemedyWords = Words{Message::RewriteNeeded, {}, {}};
    report.noRemedy = word(report.noRemedyWords);
}

} // namespace

CheckInput checkInputOf(std::string_view bytes, std::string &storage, int descriptor) {
    return CheckInput{bytes, textAsPastedView(bytes, storage), descriptor};
}

CheckReport checkXbm(std::string name, const CheckInput &input, const WorkProgress &progress,
                     const CheckKeeps &keep) {
    if (&progress == &WorkProgress::none()) {
        CheckReport report = checkOnce(std::move(name), input, progress, keep);
        settleRemedy(report, input, progress);
        return report;
    }
    // Most of the time goes to the check itself; checking edits again takes
    // the rest.
    const WorkProgress first = progress.part(0.0, 0.6), then = progress.part(0.6, 1.0);
    CheckReport report = checkOnce(std::move(name), input, first, keep);
    settleRemedy(report, input, then);
    return report;
}

CheckReport checkXbmFile(const std::string &path) {
    FileRead read = readFileBytes(path);
    if (read.error) {
        CheckReport report;
        report.name = path;
        report.fileError = std::move(read.error);
        report.verdict = Verdict::Unreadable;
        return report;
    }
    std::string storage;
    return checkXbm(path, checkInputOf(read.bytes.view(), storage));
}

std::optional<std::string> withEditsMade(std::string_view bytes,
                                         const std::vector<Finding> &findings) {
    std::vector<const Edit *> edits;
    for (const Finding &f : findings)
        for (const Edit &e : f.edits)
            edits.push_back(&e);
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit *a, const Edit *b) { return a->begin < b->begin; });
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    for (const Edit *e : edits) {
        if (e->begin < at || e->end < e->begin || e->end > bytes.size())
            return std::nullopt;
        out.append(bytes.substr(at, e->begin - at));
        out += e->text;
        at = e->end;
    }
    out.append(bytes.substr(at));
    return out;
}

bool samePicture(const StandardReading &a, const StandardReading &b) {
    if (!a.ok || !b.ok || a.width != b.width || a.height != b.height)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(a.width + 7) / 8;
    const unsigned spare = static_cast<unsigned>(a.width % 8);
    const auto lastMask = static_cast<std::uint8_t>(spare == 0 ? 0xFF : (1u << spare) - 1);
    for (std::size_t y = 0; y < static_cast<std::size_t>(a.height); ++y) {
        const std::size_t row = y * rowBytes;
        if (rowBytes > 1 &&
            !std::equal(a.data.begin() + static_cast<std::ptrdiff_t>(row),
                        a.data.begin() + static_cast<std::ptrdiff_t>(row + rowBytes - 1),
                        b.data.begin() + static_cast<std::ptrdiff_t>(row)))
            return false;
        if (rowBytes > 0 && ((a.data[row + rowBytes - 1] ^ b.data[row + rowBytes - 1]) & lastMask))
            return false;
    }
    return true;
}

} // namespace quiventa
