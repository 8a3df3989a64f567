// What the phases of the check hand on to one another: findings as records
// before they are worded, with their edits at the text's offsets.
#pragma once

#include "core/check/checkmessages.h"
#include "core/check/checkreport.h"
#include "core/xbm/bitmappainter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quiventa::checking {

// At most this many findings of one kind are listed; one more line counts
// the rest.
constexpr int kListedPerKind = 20;

// The widest row that the painter completes within its pen's reach.
constexpr int kMaxRowPixels = kPenLimit - 7;

constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// An edit before its offsets are the file's.
struct PendingEdit {
    std::size_t begin = 0, end = 0; // in the text
    std::string text;
};

// A finding before it is worded: its place in the text, its reason and the
// edit that removes it, each a message with its arguments. Arguments that
// are line numbers of the file are filled in when the places are known:
// `lineRefs` names the edit argument and the text offset whose line it is.
struct Record {
    explicit Record(Finding::Kind k) : kind(k) {}
    Finding::Kind kind;
    std::size_t offset = kWhole;
    std::size_t endOffset = kWhole; // the start of a range's last line
    bool warning = true;
    Message message = Message::Verbatim;
    std::vector<std::string> args;
    std::vector<WordsArg> wordArgs; // arguments that are words themselves
    std::optional<Message> edit;
    std::vector<std::string> editArgs;
    std::vector<WordsArg> editWordArgs;
    std::vector<std::pair<std::size_t, std::size_t>> lineRefs;
    std::vector<PendingEdit> edits;
};

// Records, at most kListedPerKind of each kind kept; the rest are counted.
class RecordList {
public:
    // A record past the listed ones of its kind keeps its edits: the JSON
    // carries every edit, the text names the rest by their count.
    void add(Record record) {
        const auto kind = static_cast<std::size_t>(record.kind);
        if (++counts_[kind] <= kListedPerKind)
            records_.push_back(std::move(record));
        else
            for (PendingEdit &e : record.edits)
                unlistedEdits_[kind].push_back(std::move(e));
    }
    void add(Finding::Kind kind, std::size_t offset, Message message,
             std::vector<std::string> args = {}) {
        Record r(kind);
        r.offset = offset;
        r.message = message;
        r.args = std::move(args);
        add(std::move(r));
    }
    const std::vector<Record> &records() const { return records_; }
    std::vector<Record> &records() { return records_; }
    std::uint64_t count(std::size_t kind) const { return counts_[kind]; }
    static constexpr std::size_t kKinds = 32;
    const std::vector<PendingEdit> &unlistedEdits(std::size_t kind) const {
        return unlistedEdits_[kind];
    }

private:
    std::vector<Record> records_;
    std::array<std::uint64_t, kKinds> counts_{};
    std::array<std::vector<PendingEdit>, kKinds> unlistedEdits_;
};

inline std::string number(std::uint64_t n) { return std::to_string(n); }
inline std::string number(int n) { return std::to_string(n); }

// A piece of the text in single quotes, as compilers quote source: a double
// quote before a number and a colon would make vim's default error format
// read the quoted text as a file name.
inline std::string quoted(std::string_view s) {
    constexpr std::size_t kMost = 40;
    std::string out = "'";
    for (char c : s.substr(0, kMost)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    if (s.size() > kMost)
        out += "...";
    return out + "'";
}

// A piece that ends the data: blanks, "}" and ";" (after a last comma).
inline bool isClosing(std::string_view piece) {
    for (char c : piece)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '}' && c != ';')
            return false;
    return true;
}

// The line break of the file: CR LF when it has one (and for a text with
// no file), LF otherwise. Looked for only when an edit needs it: in a file
// of LFs the search reads every byte.
inline std::string lineBreakOf(std::optional<std::string_view> file) {
    return !file || file->find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

} // namespace quiventa::checking
