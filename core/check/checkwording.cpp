/*
 * Folds neighbouring missing-comma records together, then turns records into findings a front end
 * can show. Merging works on the records in place, so it has to run before the wording, which also
 * fills in the line numbers that merging leaves as empty arguments. The wording first gathers the
 * text offsets it will need, translates them together, and then builds each finding by looking its
 * offsets up in that table. An offset used later but not gathered first would silently get a
 * neighbour's position.
 */
#include "checkwording.h"

#include "core/text/filepositions.h"
#include "core/text/pastedtext.h"

#include <algorithm>

namespace quiventa::checking {

// Findings of one kind on consecutive lines, each a comma at a line's end,
// become one finding with a range of lines.
void mergeMissingCommas(const TextLayout &layout, RecordList &records) {
    std::vector<Record> &list = records.records();
    std::vector<Record> merged;
    for (Record &r : list) {
        if (!merged.empty()) {
            Record &last = merged.back();
            // The newer record must still be a single comma edit, while the older one may already
            // be a merged range, so a run grows one record at a time.
            const bool commas =
                r.kind == Finding::Kind::MissingComma && last.kind == r.kind &&
                r.edit == Message::EditPutComma &&
                (last.edit == Message::EditPutComma || last.edit == Message::EditPutCommas);
            const int lastLine =
                layout.position(last.endOffset == kWhole ? last.offset : last.endOffset).first;
            if (commas && layout.position(r.offset).first == lastLine + 1) {
                if (last.edit == Message::EditPutComma) {
                    last.edit = Message::EditPutCommas;
                    // Two empty slots for the first and last line numbers, which wordFindings
                    // fills through lineRefs.
                    last.editArgs = {std::string(), std::string()};
                    last.lineRefs = {{0, last.offset}};
                    last.message = Message::MissingCommas;
                    last.args.clear();
                }
                last.endOffset = r.offset;
                // Keeps the reference to the first line and drops the previous last line, so that
                // argument 1 always names the newest end of the run.
                last.lineRefs.resize(1);
                last.lineRefs.emplace_back(1, r.offset);
                last.edits.insert(last.edits.end(), r.edits.begin(), r.edits.end());
                continue;
            }
        }
        merged.push_back(std::move(r));
    }
    list = std::move(merged);
}

// The records worded, at the file's lines and columns: every text offset
// they name is mapped to the file's bytes and then to its lines in one
// pass each.
std::vector<Finding> wordFindings(const RecordList &records, std::string_view text,
                                  std::optional<std::string_view> file) {
    std::vector<std::size_t> offsets;
    const auto want = [&](std::size_t offset) {
        if (offset != kWhole)
            offsets.push_back(offset);
    };
    for (const Record &r : records.records()) {
        // A refusal's offset counts bytes of what the standard reader read, not text offsets, so
        // it must stay out of this table and is resolved separately below.
        if (r.kind != Finding::Kind::StandardRefuses)
            want(r.offset);
        want(r.endOffset);
        for (const auto &ref : r.lineRefs)
            want(ref.second);
        for (const PendingEdit &e : r.edits) {
            want(e.begin);
            want(e.end);
        }
    }
    for (std::size_t k = 0; k < RecordList::kKinds; ++k)
        for (const PendingEdit &e : records.unlistedEdits(k)) {
            want(e.begin);
            want(e.end);
        }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // Stays parallel to offsets: entry i here, and in positions, belongs to offsets[i].
    std::vector<std::size_t> bytes = offsets;
    const std::string_view source = file ? *file : text;
    if (file)
        byteOffsetsOfText(*file, bytes);
    const std::vector<FilePosition> positions = filePositions(source, bytes);
    const auto index = [&](std::size_t offset) {
        return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                        offsets.begin());
    };
    const auto at = [&](std::size_t offset) -> const FilePosition & {
        return positions[index(offset)];
    };

    // An edit at the file's offsets, lines and columns.
    const auto fileEdit = [&](const PendingEdit &e) {
        const FilePosition &b = at(e.begin), &end = at(e.end);
        // What the text's start replaces starts at the file's: a
        // byte-order mark goes with the line it stands before.
        const bool fromStart = e.begin == 0 && e.end > 0;
        // An insertion at offset 0 removes nothing, so it keeps its mapped place instead of moving
        // to byte 0.
        return Edit{fromStart ? 0 : bytes[index(e.begin)],
                    bytes[index(e.end)],
                    fromStart ? 1 : b.line,
                    fromStart ? 1 : b.column,
                    end.line,
                    end.column,
                    e.text};
    };
    std::vector<Finding> findings;
    for (const Record &r : records.records()) {
        Finding f;
        f.kind = r.kind;
        f.warning = r.warning;
        if (r.kind == Finding::Kind::StandardRefuses) {
            // The standard reader's place is in the bytes it read.
            if (r.offset != kWhole && r.offset <= source.size()) {
                const FilePosition p = filePositions(source, {r.offset}).front();
                f.line = p.line;
                f.column = p.column;
            }
        } else if (r.offset != kWhole) {
            f.line = at(r.offset).line;
            f.column = at(r.offset).column;
            f.textOffset = f.textEnd = r.offset;
        }
        f.endLine = r.endOffset != kWhole ? at(r.endOffset).line : f.line;
        std::vector<std::string> editArgs = r.editArgs;
        // Each reference pairs an argument's index with a text offset, so editArgs must already
        // have a slot at that index.
        for (const auto &[arg, offset] : r.lineRefs)
            editArgs[arg] = number(at(offset).line);
        f.reasonWords = {Words{r.message, r.args, r.wordArgs}};
        if (r.edit)
            f.editWords = Words{*r.edit, std::move(editArgs), r.editWordArgs};
        // Builds the English strings from reasonWords and editWords, so both must be set before
        // this call.
        wordInEnglish(f);
        for (const PendingEdit &e : r.edits)
            f.edits.push_back(fileEdit(e));
        for (const PendingEdit &e : r.edits) {
            // An unset textEnd is the largest size_t and would win every max, hence the 0. A
            // record at offset 40 with edits ending at 44 and 52 gets a textEnd of 52.
            f.textEnd = std::max(f.textEnd == kWhole ? 0 : f.textEnd, e.end);
        }
        findings.push_back(std::move(f));
    }
    // The findings past the listed ones of a kind: counted, with all their
    // edits.
    for (std::size_t k = 0; k < RecordList::kKinds; ++k)
        if (records.count(k) > kListedPerKind) {
            // Has no place of its own, so line and column stay 0. If a kind's count is
            // kListedPerKind + 3, the message says 3.
            Finding f;
            f.kind = static_cast<Finding::Kind>(k);
            f.reasonWords = {
                Words{Message::MoreLikeThis, {number(records.count(k) - kListedPerKind)}, {}}};
            wordInEnglish(f);
            for (const PendingEdit &e : records.unlistedEdits(k))
                f.edits.push_back(fileEdit(e));
            findings.push_back(std::move(f));
        }
    return findings;
}

} // namespace quiventa::checking
