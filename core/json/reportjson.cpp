/*
 * Builds one ordered JSON object from a check report, its keys in the order they are assigned
 * here, and dumps it as a single line. A file error ends the object early, right after the name,
 * verdict, status and error. Otherwise the sizes and counts, the standard reader's result, the
 * findings with their nested edits and the remedy follow.
 */
#include "reportjson.h"

#include "core/files/filename.h"

#include <nlohmann/json.hpp>

namespace quiventa {
namespace {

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

// What makes the file print right: nothing needed, the findings' edits,
// the one edit that writes it anew, or no edits at all.
const char *remedyName(Remedy remedy) {
    switch (remedy) {
    case Remedy::NoneNeeded:
        return "none-needed";
    case Remedy::Edits:
        return "edits";
    case Remedy::Rewrite:
        return "rewrite";
    // Shares the return below, so a value that matches no case reads as "impossible" too.
    case Remedy::Impossible:
        break;
    }
    return "impossible";
}

} // namespace

std::string formatReportJson(const CheckReport &r) {
    nlohmann::ordered_json j;
    j["file"] = r.name; // a byte that is not UTF-8 becomes U+FFFD here...
    if (!isValidUtf8(r.name))
        j["fileBytes"] = fileNameEscaped(r.name); // ...and stays itself here
    j["verdict"] = verdictName(r.verdict);
    // The enum's own number goes out, so reordering Verdict would change what programs read.
    j["status"] = static_cast<int>(r.verdict);
    if (r.fileError) {
        j["error"] = r.fileError->message();
        // Indent -1 keeps everything on one line, and false leaves non-ASCII characters as UTF-8.
        // The replace handler matters for bad bytes: the default one throws on them.
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // A negative width means none was declared and becomes null, which a default-made JSON value
    // is; a declared 0 stays 0.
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
        // A negative xHot leaves out both hot spot keys; yHot is not tested by itself.
        if (r.standard.xHot >= 0) {
            standard["xHot"] = r.standard.xHot;
            standard["yHot"] = r.standard.yHot;
        }
    } else {
        standard["failure"] = r.standard.failure;
    }
    j["standardReader"] = standard;
    // Made as an array from the start, so that no findings print as [] and not as null.
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Finding &f : r.findings) {
        nlohmann::ordered_json o;
        o["kind"] = findingKindName(f.kind);
        o["severity"] = f.warning ? "warning" : "note";
        o["line"] = f.line;
        o["column"] = f.column;
        o["endLine"] = f.endLine;
        o["message"] = f.message;
        o["edit"] = f.edit;
        nlohmann::ordered_json edits = nlohmann::ordered_json::array();
        for (const Edit &e : f.edits) {
            nlohmann::ordered_json edit;
            edit["line"] = e.line;
            edit["column"] = e.column;
            edit["endLine"] = e.endLine;
            edit["endColumn"] = e.endColumn;
            edit["offset"] = e.begin;
            // The range is half open: begin 10 and end 14 give offset 10 and length 4, and a pure
            // insertion has length 0.
            edit["length"] = e.end - e.begin;
            edit["text"] = e.text;
            edits.push_back(std::move(edit));
        }
        o["edits"] = std::move(edits);
        findings.push_back(std::move(o));
    }
    j["findings"] = std::move(findings);
    j["remedy"] = remedyName(r.remedy);
    if (r.remedy == Remedy::Impossible)
        j["noRemedy"] = r.noRemedy;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace quiventa
