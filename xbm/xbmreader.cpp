#include "xbmreader.h"

#include <array>
#include <cstring>

namespace quiventa {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The sixteen rows shared by getBinary and getHexadecimal, in table order.
constexpr std::array<std::string_view, 16> kDigitChars = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"};
constexpr std::array<std::string_view, 16> kBitTexts = {
    "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
    "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};

constexpr char kHexChars[] = "0123456789ABCDEF";

// Value of a hexadecimal digit of either case, or -1. ASCII only: the
// reader's upper-case conversion never touches other characters.
constexpr std::array<std::int8_t, 256> makeHexValues() {
    std::array<std::int8_t, 256> values{};
    for (auto &v : values)
        v = -1;
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<std::int8_t>(10 + i);
        values['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}
constexpr auto kHexValue = makeHexValues();

constexpr unsigned reverseNibble(unsigned v) {
    return ((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3);
}

// For the byte (hi << 4 | lo) of an entry, the two output digits of the
// byte with its bits reversed: the reversed low nibble comes first.
constexpr std::array<std::array<char, 2>, 256> makeReversedPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (unsigned b = 0; b < 256; ++b) {
        pairs[b][0] = kHexChars[reverseNibble(b & 15)];
        pairs[b][1] = kHexChars[reverseNibble(b >> 4)];
    }
    return pairs;
}
constexpr auto kReversedPairs = makeReversedPairs();

int hexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Width: the value of the last maximal run of 0-9 on line 1, saturating.
std::int32_t readWidth(std::string_view line1) {
    std::size_t end = line1.size();
    while (end > 0 && (line1[end - 1] < '0' || line1[end - 1] > '9'))
        --end;
    std::size_t start = end;
    while (start > 0 && line1[start - 1] >= '0' && line1[start - 1] <= '9')
        --start;
    std::int64_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        value = value * 10 + (line1[i] - '0');
        if (value > kMaxWidth)
            return kMaxWidth;
    }
    return static_cast<std::int32_t>(value);
}

// Removes every occurrence of a two-character pattern in one left-to-right
// pass, in place. None of the patterns overlaps itself, so this is exactly
// "replace every occurrence by nothing".
void removeAll(std::string &s, char first, char second) {
    std::size_t out = 0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == first && i + 1 < n && s[i + 1] == second) {
            ++i;
            continue;
        }
        s[out++] = s[i];
    }
    s.resize(out);
}

void removeAll(std::string &s, char c) {
    std::size_t out = 0;
    for (char ch : s)
        if (ch != c)
            s[out++] = ch;
    s.resize(out);
}

// Growable output buffer for the digits: the hot loop writes two characters
// per entry without going through std::string's checks.
class DigitSink {
public:
    explicit DigitSink(std::string &target, std::size_t expected) : s_(target) {
        s_.resize(expected < 16 ? 16 : expected);
    }
    ~DigitSink() { s_.resize(used_); }
    void put(char a, char b) {
        if (used_ + 2 > s_.size())
            s_.resize(s_.size() * 2);
        s_[used_] = a;
        s_[used_ + 1] = b;
        used_ += 2;
    }

private:
    std::string &s_;
    std::size_t used_ = 0;
};

// Appends what one entry contributes, from its first and last character
// after the removals.
void appendEntry(DigitSink &sink, char first, char last) {
    const int hi = hexValue(first);
    const int lo = hexValue(last);
    if (hi >= 0 && lo >= 0) {
        const auto &pair = kReversedPairs[static_cast<unsigned>(hi << 4 | lo)];
        sink.put(pair[0], pair[1]);
    } else if (hi >= 0 || lo >= 0) {
        const char d = kHexChars[reverseNibble(static_cast<unsigned>(hi >= 0 ? hi : lo))];
        sink.put(d, d);
    }
}

// The removals, applied to one comma-separated piece of the data. Commas
// are never removed and no removed text contains one, so applying the
// removals piece by piece gives the same entries as applying them to the
// whole joined data and cutting afterwards.
void decodeEntrySlowly(DigitSink &sink, std::string_view piece, std::string &scratch) {
    scratch.assign(piece);
    removeAll(scratch, '\r', '\n'); // joining the lines
    removeAll(scratch, '\r', '\n'); // a CR LF formed where two lines met
    removeAll(scratch, '}', ';');
    removeAll(scratch, '0', 'x');
    removeAll(scratch, ' ');
    if (!scratch.empty())
        appendEntry(sink, scratch.front(), scratch.back());
}

// The usual entry: spaces and whole CR LF pairs, "0x", two hexadecimal
// digits, then a comma. Its removals leave just the two digits. Returns the
// position after the comma, or nullptr when the entry has another shape.
const char *decodeUsualEntry(DigitSink &sink, const char *p, const char *end) {
    while (p < end) {
        if (*p == ' ')
            ++p;
        else if (*p == '\r' && p + 1 < end && p[1] == '\n')
            p += 2;
        else
            break;
    }
    if (end - p < 5 || p[0] != '0' || p[1] != 'x' || p[4] != ',')
        return nullptr;
    const int hi = hexValue(p[2]);
    const int lo = hexValue(p[3]);
    if ((hi | lo) < 0)
        return nullptr;
    const auto &pair = kReversedPairs[static_cast<unsigned>(hi << 4 | lo)];
    sink.put(pair[0], pair[1]);
    return p + 5;
}

void decodeData(std::string_view data, std::string &digits) {
    // A usual entry such as " 0xab," is six characters and gives two digits.
    DigitSink sink(digits, data.size() / 3 + 2);
    std::string scratch;
    const char *p = data.data();
    const char *const end = p + data.size();
    while (true) {
        if (const char *next = decodeUsualEntry(sink, p, end)) {
            p = next;
            continue;
        }
        const void *comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
        const char *pieceEnd = comma ? static_cast<const char *>(comma) : end;
        decodeEntrySlowly(sink, std::string_view(p, static_cast<std::size_t>(pieceEnd - p)),
                          scratch);
        if (!comma)
            break;
        p = pieceEnd + 1;
    }
}

} // namespace

XbmDigits parseXbmText(std::string_view text) {
    XbmDigits result;
    const std::size_t firstBreak = text.find(kLineBreak);
    result.width = readWidth(text.substr(0, firstBreak));

    // The data starts on line 4; lines 1 to 3 never contribute.
    std::size_t pos = firstBreak;
    for (int breaks = 1; breaks < 3 && pos != std::string_view::npos; ++breaks)
        pos = text.find(kLineBreak, pos + kLineBreak.size());
    if (pos == std::string_view::npos)
        return result;
    decodeData(text.substr(pos + kLineBreak.size()), result.digits);
    return result;
}

std::string getBinary(std::string_view digit) {
    for (std::size_t i = 0; i < kDigitChars.size(); ++i)
        if (digit == kDigitChars[i])
            return std::string(kBitTexts[i]);
    return {};
}

std::string getHexadecimal(std::string_view bits) {
    for (std::size_t i = 0; i < kBitTexts.size(); ++i)
        if (bits == kBitTexts[i])
            return std::string(kDigitChars[i]);
    return {};
}

} // namespace quiventa
