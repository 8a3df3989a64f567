/*
 * Turns a finished CheckReport into lines of text for people. formatReportText builds the whole
 * report, taking each finding's line from formatFindingLine and the closing line from
 * formatVerdict. The verdict and the remedy are first chosen as messages and only then worded in
 * the caller's language. The report is only read, and nothing is kept between calls.
 */
#include "reportformat.h"

#include "core/check/checkmessages.h"
#include "core/files/filename.h"

namespace quiventa {
namespace {

// A message without arguments, or with plain ones, in the language.
std::string say(const MessageLanguage &language, Message message,
                std::vector<std::string> args = {}) {
    return word(Words{message, std::move(args), {}}, language);
}

// Unreadable leaves the switch for the return below it, which also serves a value outside the
// enum.
Message verdictMessage(Verdict v) {
    switch (v) {
    case Verdict::SameAsStandard:
        return Message::VerdictSame;
    case Verdict::Differs:
        return Message::VerdictDiffers;
    case Verdict::Unreadable:
        break;
    }
    return Message::VerdictUnreadable;
}

// What follows the verdict: why nothing changes, or what makes it right
// (nothing when neither is said).
std::optional<Words> remedyWords(const CheckReport &r) {
    // Tested before the remedy, so a picture that prints right never gets remedy words: with
    // findings it says that they change no pixel, without findings nothing follows the verdict.
    if (r.verdict == Verdict::SameAsStandard)
        return r.findings.empty() ? std::nullopt
                                  : std::optional(Words{Message::ReadingChangesNoPixel, {}, {}});
    switch (r.remedy) {
    case Remedy::Edits:
        return Words{Message::RemedyEdits, {}, {}};
    case Remedy::Rewrite:
        return Words{Message::RemedyRewrite, {}, {}};
    // The English reason is argument 0, and the worded reason is tied to that same place. Words
    // that are Verbatim without arguments count as absent.
    case Remedy::Impossible:
        // A report made here words why in both forms; one put together
        // elsewhere may carry the English alone.
        return Words{Message::RemedyNone,
                     {r.noRemedy},
                     r.noRemedyWords.message == Message::Verbatim && r.noRemedyWords.args.empty()
                         ? std::vector<WordsArg>{}
                         : std::vector<WordsArg>{{0, r.noRemedyWords}}};
    case Remedy::NoneNeeded:
        break;
    }
    return std::nullopt;
}

// Any negative size means that the text declares none; a declared 0 is printed as a number.
std::string orUnknown(const MessageLanguage &language, int value) {
    return value < 0 ? say(language, Message::ReportNotDeclared) : std::to_string(value);
}

} // namespace

std::string formatVerdict(const CheckReport &r, const MessageLanguage &language,
                          const std::string *fileReason) {
    const std::string verdict = say(language, verdictMessage(r.verdict));
    // A file error comes before the remedy: the reason follows the verdict, and remedyWords isn't
    // asked.
    if (r.fileError)
        return say(language, Message::ReportVerdictWhy,
                   {verdict, fileReason ? *fileReason : r.fileError->reason});
    const std::optional<Words> remedy = remedyWords(r);
    if (!remedy)
        return say(language, Message::ReportVerdict, {verdict});
    // The verdict goes in as finished text for argument 0, the remedy still as words for argument
    // 1, so that it is worded in the same language as the sentence around it.
    return word(Words{Message::ReportVerdictWhy, {verdict}, {{1, *remedy}}}, language);
}

// The name is written as given, so a caller whose name may hold a line break passes it through
// fileNameForLine first, as formatReportText does.
std::string formatFindingLine(const std::string &name, const Finding &f,
                              const ReportLanguage &language) {
    std::string out = name + ":";
    if (f.line > 0)
        out += std::to_string(f.line) + ":" + std::to_string(f.column) + ":";
    out += " " + (f.warning ? language.warning : language.note) + ": ";
    // A finding put together by hand may carry its English words alone.
    const bool english = !language.messages || f.reasonWords.empty();
    return out + (english ? f.message : wordFinding(f, language.messages)) + "\n";
}

std::string formatReportText(const CheckReport &r, const ReportLanguage &language) {
    const MessageLanguage &words = language.messages;
    // A name with a line break or a control character stays on its line.
    const std::string name = fileNameForLine(r.name);
    // A file that could not be read has no figures or findings worth printing, so its report is
    // this single line.
    if (r.fileError) {
        const std::string reason = language.fileReasons && !r.fileError->reasonWording.text.empty()
                                       ? language.fileReasons(r.fileError->reasonWording)
                                       : r.fileError->reason;
        return name + ": " + formatVerdict(r, words, &reason) + "\n";
    }
    std::string out = name + ":\n";
    const auto line = [&](Message message, std::vector<std::string> args) {
        out += "  " + say(words, message, std::move(args)) + "\n";
    };
    line(Message::ReportDeclared,
         {orUnknown(words, r.declaredWidth), orUnknown(words, r.declaredHeight)});
    line(Message::ReportRulesWidth, {std::to_string(r.rulesWidth)});
    line(r.partialRow ? Message::ReportBytesPartial : Message::ReportBytes,
         {std::to_string(r.bytesDecoded), std::to_string(r.fullRows)});
    line(Message::ReportPrinted, {std::to_string(r.paintedWidth), std::to_string(r.paintedHeight)});
    // The size and hot spot are used only once the reader has accepted the file. A negative xHot
    // means no hot spot, while one at 0, 0 is reported.
    if (!r.standard.ok)
        line(Message::ReportStandardRefuses, {});
    else if (r.standard.xHot >= 0)
        line(Message::ReportStandardHotSpot,
             {std::to_string(r.standard.width), std::to_string(r.standard.height),
              std::to_string(r.standard.xHot), std::to_string(r.standard.yHot)});
    else
        line(Message::ReportStandard,
             {std::to_string(r.standard.width), std::to_string(r.standard.height)});
    for (const Finding &f : r.findings)
        out += formatFindingLine(name, f, language);
    return out + name + ": " + formatVerdict(r, words) + "\n";
}

} // namespace quiventa
