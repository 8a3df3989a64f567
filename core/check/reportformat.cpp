#include "reportformat.h"

#include "core/files/filename.h"

#include <nlohmann/json.hpp>

namespace quiventa {
namespace {

const char *verdictText(Verdict v) {
    switch (v) {
    case Verdict::SameAsStandard:
        return "prints as a standard XBM reader shows it";
    case Verdict::Differs:
        return "prints differently from what a standard XBM reader shows";
    case Verdict::Unreadable:
        return "cannot be read";
    }
    return "";
}

const char *verdictName(Verdict v) {
    switch (v) {
    case Verdict::SameAsStandard:
        return "same";
    case Verdict::Differs:
        return "differs";
    case Verdict::Unreadable:
        return "unreadable";
    }
    return "";
}

std::string orUnknown(int value) { return value < 0 ? "not declared" : std::to_string(value); }

} // namespace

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
    for (const Finding &f : r.findings) {
        out += "  " + name + ":";
        if (f.line > 0)
            out += std::to_string(f.line) + ":" + std::to_string(f.column) + ":";
        out += " " + f.message + "\n";
    }
    out += name + ": verdict: " + verdictText(r.verdict);
    if (r.verdict == Verdict::SameAsStandard && !r.findings.empty())
        out += " (the differences in reading above change no pixel)";
    return out + "\n";
}

std::string formatReportJson(const CheckReport &r) {
    nlohmann::ordered_json j;
    j["file"] = r.name; // a byte that is not UTF-8 becomes U+FFFD here...
    if (!isValidUtf8(r.name))
        j["file_bytes"] = fileNameEscaped(r.name); // ...and stays itself here
    j["verdict"] = verdictName(r.verdict);
    j["status"] = static_cast<int>(r.verdict);
    if (r.fileError) {
        j["error"] = r.fileError->message();
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    j["declaredWidth"] =
        r.declaredWidth < 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(r.declaredWidth);
    j["declaredHeight"] =
        r.declaredHeight < 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(r.declaredHeight);
    j["rulesWidth"] = r.rulesWidth;
    j["bytesDecoded"] = r.bytesDecoded;
    j["fullRows"] = r.fullRows;
    j["partialRow"] = r.partialRow;
    j["printedWidth"] = r.paintedWidth;
    j["printedHeight"] = r.paintedHeight;
    j["pixelsDiffering"] = r.pixelsDiffering;
    j["pixelsUnpainted"] = r.pixelsUnpainted;
    j["blackOutside"] = r.blackOutside;
    nlohmann::ordered_json standard;
    standard["ok"] = r.standard.ok;
    if (r.standard.ok) {
        standard["width"] = r.standard.width;
        standard["height"] = r.standard.height;
        if (r.standard.xHot >= 0) {
            standard["xHot"] = r.standard.xHot;
            standard["yHot"] = r.standard.yHot;
        }
    } else {
        standard["failure"] = r.standard.failure;
    }
    j["standardReader"] = standard;
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Finding &f : r.findings) {
        nlohmann::ordered_json o;
        o["kind"] = findingKindName(f.kind);
        o["line"] = f.line;
        o["column"] = f.column;
        o["message"] = f.message;
        findings.push_back(std::move(o));
    }
    j["findings"] = std::move(findings);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace quiventa
