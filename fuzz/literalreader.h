// The reader's rules read literally, one step after the other on the whole
// text, as an independent model for the fuzzer: the real reader decodes
// entry by entry with a fast path for the usual entry, so any difference
// between the two is a fault in one of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa::fuzzing {

inline std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;
         start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

inline std::string withoutEvery(std::string_view text, std::string_view removed) {
    std::string out;
    out.reserve(text.size());
    // Compared by hand: libFuzzer hooks memcmp, which would make every
    // comparison of the model feed the fuzzer.
    const auto startsHere = [&](std::size_t i) {
        if (text.size() - i < removed.size())
            return false;
        for (std::size_t k = 0; k < removed.size(); ++k)
            if (text[i + k] != removed[k])
                return false;
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (startsHere(i))
            i += removed.size();
        else
            out += text[i++];
    }
    return out;
}

// The value of the last maximal run of 0-9 on line 1, held at INT32_MAX.
inline std::int32_t literalWidth(std::string_view text) {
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

inline int nibbleOf(char c) {
    const std::string_view upper = "0123456789ABCDEF", lower = "0123456789abcdef";
    if (const auto at = upper.find(c); at != std::string_view::npos)
        return static_cast<int>(at);
    if (const auto at = lower.find(c); at != std::string_view::npos)
        return static_cast<int>(at);
    return -1;
}

// Bits as text, most significant first, so that reversing is reversing a text.
inline std::string bitText(int nibble) {
    std::string bits;
    for (int b = 3; b >= 0; --b)
        bits += (nibble >> b) & 1 ? '1' : '0';
    return bits;
}

inline std::string digitOfBits(std::string_view bits) {
    if (bits.size() != 4)
        return {};
    int value = 0;
    for (char b : bits)
        value = value * 2 + (b == '1');
    return std::string(1, "0123456789ABCDEF"[value]);
}

inline std::string literalDigits(std::string_view text) {
    const std::vector<std::string_view> lines = splitAt(text, "\r\n");
    std::string data;
    for (std::size_t i = 3; i < lines.size(); ++i)
        data += lines[i];
    for (std::string_view removed : {"\r\n", "};", "0x", " "})
        data = withoutEvery(data, removed);
    std::string digits;
    if (data.empty())
        return digits;
    for (std::string_view entry : splitAt(data, ",")) {
        if (entry.empty())
            continue;
        std::string bits;
        if (const int first = nibbleOf(entry.front()); first >= 0)
            bits += bitText(first);
        if (const int last = nibbleOf(entry.back()); last >= 0)
            bits += bitText(last);
        const std::string reversed(bits.rbegin(), bits.rend());
        const std::size_t n = reversed.size();
        digits += digitOfBits(n <= 4 ? reversed : reversed.substr(0, 4));
        digits += digitOfBits(n <= 4 ? reversed : reversed.substr(n - 4));
    }
    return digits;
}

} // namespace quiventa::fuzzing
