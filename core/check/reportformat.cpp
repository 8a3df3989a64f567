#include "reportformat.h"

#include "core/check/checkmessages.h"
#include "core/files/filename.h"

namespace quiventa {
namespace {

std::string verdictText(Verdict v) {
    switch (v) {
    case Verdict::SameAsStandard:
        return wordMessage(Message::VerdictSame, {});
    case Verdict::Differs:
        return wordMessage(Message::VerdictDiffers, {});
    case Verdict::Unreadable:
        break;
    }
    return wordMessage(Message::VerdictUnreadable, {});
}

// What follows the verdict: why nothing changes, or what makes it right.
std::string remedyText(const CheckReport &r) {
    if (r.verdict == Verdict::SameAsStandard)
        return r.findings.empty() ? std::string()
                                  : " (" + wordMessage(Message::ReadingChangesNoPixel, {}) + ")";
    switch (r.remedy) {
    case Remedy::Edits:
        return " (" + wordMessage(Message::RemedyEdits, {}) + ")";
    case Remedy::Rewrite:
        return " (" + wordMessage(Message::RemedyRewrite, {}) + ")";
    case Remedy::Impossible:
        return " (" + wordMessage(Message::RemedyNone, {r.noRemedy}) + ")";
    case Remedy::NoneNeeded:
        break;
    }
    return {};
}

std::string orUnknown(int value) { return value < 0 ? "not declared" : std::to_string(value); }

} // namespace

std::string formatFindingLine(const std::string &name, const Finding &f) {
    std::string out = name + ":";
    if (f.line > 0)
        out += std::to_string(f.line) + ":" + std::to_string(f.column) + ":";
    out += f.warning ? " warning: " : " note: ";
    return out + f.message + "\n";
}

std::string formatReportText(const CheckReport &r) {
    // A name with a line break or a control character stays on its line.
    const std::string name = fileNameForLine(r.name);
    if (r.fileError)
        return name + ": verdict: " + verdictText(r.verdict) + " (" + r.fileError->reason + ")\n";
    std::string out = name + ":\n";
    out += "  declared width x height: " + orUnknown(r.declaredWidth) + " x " +
           orUnknown(r.declaredHeight) + "\n";
    out += "  width the rules read (line 1's last number): " + std::to_string(r.rulesWidth) + "\n";
    out += "  bytes decoded: " + std::to_string(r.bytesDecoded) + ", filling " +
           std::to_string(r.fullRows) + (r.fullRows == 1 ? " row" : " rows") +
           (r.partialRow ? " and part of one more" : "") + "\n";
    out += "  printed picture: " + std::to_string(r.paintedWidth) + " x " +
           std::to_string(r.paintedHeight) + "\n";
    if (r.standard.ok) {
        out += "  standard reader: " + std::to_string(r.standard.width) + " x " +
               std::to_string(r.standard.height);
        if (r.standard.xHot >= 0)
            out += ", hot spot (" + std::to_string(r.standard.xHot) + ", " +
                   std::to_string(r.standard.yHot) + ")";
        out += "\n";
    } else {
        out += "  standard reader: refuses the file\n";
    }
    for (const Finding &f : r.findings)
        out += formatFindingLine(name, f);
    return out + name + ": verdict: " + verdictText(r.verdict) + remedyText(r) + "\n";
}

} // namespace quiventa
