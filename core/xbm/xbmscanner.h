// The reader's rules, each in one function, and the entry scanner built on
// them: for a text, the header lines it passes over (lines 1 to 3, the
// width from line 1) and each byte entry of the data with its place, its
// raw characters and the first and last character that the removals leave.
//
// parseXbmText (the digit string), the byte decoder (the picture's rows)
// and the check all read a text through these functions. The first two
// keep shortcuts for the usual entry " 0xHH," whose removals are known to
// leave exactly its two digits; the randomised tests hold the shortcuts to
// what the scanner gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quiventa::xbm {

// ---------------------------------------------------------------- the lines

// Where the next line break (CR LF, nothing else) at or after `from` starts,
// or npos. A lone CR or LF is an ordinary character of its line.
std::size_t findLineBreak(std::string_view text, std::size_t from);
inline constexpr std::size_t kLineBreakLength = 2;

// The header: the lines before the data, which are never decoded.
inline constexpr int kHeaderLines = 3;

// The line the width is read from, without its line break.
std::string_view widthLine(std::string_view text);

// The run of decimal digits on the width line whose value is the width:
// [start, end) in the line, start == end when it has no digit.
struct DigitRun {
    std::size_t start = 0;
    std::size_t end = 0;
    bool empty() const { return start == end; }
};
DigitRun widthDigits(std::string_view line);

// The decimal value of a run of digits, held at INT32_MAX.
std::int32_t decimalValue(std::string_view digits);

struct HeaderLine {
    int number = 0;         // from 1
    std::size_t offset = 0; // of its first character in the text
    std::string_view text;  // without its line break
};

struct Header {
    std::string_view widthLine;
    DigitRun widthDigits; // in widthLine
    std::int32_t width = 0;
    // The header lines that the text has (fewer than kHeaderLines when it
    // ends before the data).
    std::array<HeaderLine, kHeaderLines> lines{};
    int lineCount = 0;
    // The line and offset where the data starts; npos when the text ends
    // within the header.
    int dataLine = kHeaderLines + 1;
    std::size_t dataStart = std::string_view::npos;
    bool hasData() const { return dataStart != std::string_view::npos; }
};
Header readHeader(std::string_view text);

// ------------------------------------------------------------ the removals

// Each removes every occurrence of its text, left to right, in place.
// The line breaks between the data lines: the lines are joined.
void joinLines(std::string &data);
// A CR LF formed where a line ending in CR met one starting with LF.
void removeLineBreaks(std::string &data);
void removeClosingBraces(std::string &data); // "};"
void removeHexPrefixes(std::string &data);   // "0x", lower-case x only
void removeSpaces(std::string &data);        // " ", nothing else

// All of them in order on one comma-separated piece of the data as the text
// holds it (its line breaks still in it). None removes or forms a comma,
// so piece by piece is the same as the whole data at once.
void applyRemovals(std::string &piece);

// ---------------------------------------------------------- the entries

// Entries end at commas: no removal forms or takes one, so the data can be
// cut right after any comma and each side read alone.
inline constexpr char kEntryEnd = ',';

// Where the comma that ends the entry running at `from` stands, or npos
// when that entry is the data's last.
std::size_t findEntryEnd(std::string_view data, std::size_t from);

// An entry after the removals: its first and last character (both the one
// character of a one-character entry) and how many it has; nothing when
// it is empty.
struct EntryEnds {
    char first = 0;
    char last = 0;
    std::size_t length = 0;
    bool empty() const { return length == 0; }
};
EntryEnds entryEnds(std::string_view entry);

// The value of a digit of the lookup table ("0" to "F") after the
// upper-case conversion, so a to f count as A to F; -1 for any other
// character.
constexpr int digitValue(char c) {
    constexpr std::string_view kTableDigits = "0123456789ABCDEF";
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const std::size_t at = kTableDigits.find(upper);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// A digit's four bits in reverse order, as the bit text's reversal leaves
// them.
constexpr unsigned reverseNibble(unsigned v) {
    return ((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3);
}

// What an entry gives, as the byte whose two digits are appended (the
// digits "HL" are the byte 0xHL): both ends digits, their byte with its
// bits reversed; one, its bits reversed twice; neither, nothing (-1).
int entryByte(const EntryEnds &ends);

// --------------------------------------------------------- the scanner

struct Entry {
    std::size_t offset = 0;  // of its first raw character in the text
    int line = 0;            // of that character, from 1
    int column = 0;          // from 1, in bytes of the line
    std::string_view raw;    // the characters between the commas
    EntryEnds ends;          // after the removals
    bool lastInData = false; // no comma follows it
    // The usual shape: spaces and whole CR LF pairs, "0x", two hexadecimal
    // digits, spaces. Its removals leave exactly its two digits.
    bool usual = false;
};

// Where the two digits of a usual entry (see Entry::usual) start in it, or
// npos for an entry of another shape.
std::size_t usualEntryDigits(std::string_view raw);

// Where a scanner stands: the start of the entry that next() gives next,
// its line and where that line starts. Entries end at commas, which no
// removal touches, so a scan resumed at a place gives the same entries as
// the scan that passed it.
struct ScanPlace {
    std::size_t offset = 0;
    int line = 0;
    std::size_t lineStart = 0;
};

// Walks the data of a text entry by entry.
class Scanner {
public:
    explicit Scanner(std::string_view text);
    // Resumes the scan of `text` at a place that place() gave for it.
    Scanner(std::string_view text, const ScanPlace &at);

    const Header &header() const { return header_; }

    // The next entry, false after the last one. An empty data text has no
    // entries at all.
    bool next(Entry &entry);

    // Where the next entry starts (meaningless after the last).
    ScanPlace place() const { return ScanPlace{pos_, line_, lineStart_}; }

    // Passes over the usual entries (see Entry::usual) that follow one
    // another from here, each with a comma after it, at most `most` of
    // them, and returns how many it passed: next() would have given each
    // of them, and gives the entry after them next. Runs of " 0xHH," are
    // checked eight at a time, so that a walk that only counts usual
    // entries need not take them one by one.
    std::uint64_t passUsualEntries(std::uint64_t most);

private:
    // Where the comma that ends the entry at pos_ stands (the text's size
    // when none does), counting the lines that the entry passes into
    // `line` and `lineStart`.
    std::size_t entryEnd(int &line, std::size_t &lineStart) const;
    std::string_view text_;
    Header header_;
    std::size_t pos_ = 0;
    int line_ = 0;
    std::size_t lineStart_ = 0;
    bool done_ = false;
    std::string scratch_;
};

} // namespace quiventa::xbm
