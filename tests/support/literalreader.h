// The reader's rules read literally, one step after the other on the whole
// text: cut into lines at CR LF, join lines 4 onward, remove the four texts
// in turn, cut at commas, decode each entry from its first and last
// character through the two lookup tables. It calls nothing of the real
// reader, which decodes entry by entry with fast paths for the usual
// entry; the unit tests and the reader's fuzz target compare the two, so
// any difference is a fault in one of them.
//
// Texts are compared character by character on purpose: libFuzzer hooks
// memcmp, which would make every comparison of the model feed the fuzzer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa::testing::literal {

inline std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;
         start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

inline bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Every occurrence of `removed`, left to right, replaced by nothing.
inline std::string withoutEvery(std::string_view text, std::string_view removed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.size() - i >= removed.size() && sameText(text.substr(i, removed.size()), removed))
            i += removed.size();
        else
            out += text[i++];
    }
    return out;
}

// The two lookups as their table: a digit and its bits, most significant
// first.
struct TableRow {
    std::string_view digit;
    std::string_view bits;
};

inline constexpr TableRow kTable[16] = {{"0", "0000"}, {"1", "0001"}, {"2", "0010"}, {"3", "0011"},
                                        {"4", "0100"}, {"5", "0101"}, {"6", "0110"}, {"7", "0111"},
                                        {"8", "1000"}, {"9", "1001"}, {"A", "1010"}, {"B", "1011"},
                                        {"C", "1100"}, {"D", "1101"}, {"E", "1110"}, {"F", "1111"}};

// The bits of a digit that matches a row exactly, else the empty text.
inline std::string_view getBinary(std::string_view digit) {
    for (const TableRow &row : kTable)
        if (sameText(digit, row.digit))
            return row.bits;
    return {};
}

// The digit of bits that match a row exactly, else the empty text.
inline std::string_view getHexadecimal(std::string_view bits) {
    for (const TableRow &row : kTable)
        if (sameText(bits, row.bits))
            return row.digit;
    return {};
}

// ASCII letters to upper case; nothing else has a case for the reader.
inline std::string upperCase(char c) {
    return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

// The value of the last maximal run of 0-9 on line 1, held at INT32_MAX.
inline std::int32_t width(std::string_view text) {
    const std::string_view line1 = splitAt(text, "\r\n").front();
    std::string_view last;
    for (std::size_t i = 0; i < line1.size();) {
        if (line1[i] < '0' || line1[i] > '9') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line1.size() && line1[i] >= '0' && line1[i] <= '9')
            ++i;
        last = line1.substr(start, i - start);
    }
    while (last.size() > 1 && last.front() == '0')
        last.remove_prefix(1);
    if (last.size() > 10)
        return INT32_MAX;
    std::int64_t value = 0;
    for (char c : last)
        value = value * 10 + (c - '0');
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

inline std::string digits(std::string_view text) {
    const std::vector<std::string_view> lines = splitAt(text, "\r\n");
    std::string data;
    for (std::size_t i = 3; i < lines.size(); ++i)
        data += lines[i];
    for (std::string_view removed : {"\r\n", "};", "0x", " "})
        data = withoutEvery(data, removed);
    std::string out;
    if (data.empty())
        return out;
    for (std::string_view entry : splitAt(data, ",")) {
        std::string bits;
        if (!entry.empty()) {
            bits += getBinary(upperCase(entry.front()));
            bits += getBinary(upperCase(entry.back()));
        }
        const std::string reversed(bits.rbegin(), bits.rend());
        const std::string_view r = reversed;
        const std::size_t n = r.size();
        out += getHexadecimal(n <= 4 ? r : r.substr(0, 4));
        out += getHexadecimal(n <= 4 ? r : r.substr(n - 4));
    }
    return out;
}

} // namespace quiventa::testing::literal
