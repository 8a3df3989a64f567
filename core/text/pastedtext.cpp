#include "pastedtext.h"

#include "core/text/utf8rules.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quiventa {
namespace {

using utf8::decodeSequence;
using utf8::isBoxLineBreak;
using utf8::isContinuation;

// The next byte from p on that is a CR, an LF or not ASCII. Usual XBM text
// is ASCII with a line break every 70 or so characters, so this runs over
// long stretches; sixteen bytes at a time where SSE2 is there (always on
// x86-64), eight at a time otherwise.
const unsigned char *nextSpecial(const unsigned char *p, const unsigned char *end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), v);
        const int mask = _mm_movemask_epi8(hit);
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#else
    // A byte of the word is zero exactly when the word has a CR or an LF
    // there; the top bit of each byte marks a byte that is not ASCII.
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t a = w ^ (ones * '\r'), b = w ^ (ones * '\n');
        const std::uint64_t zeroA = (a - ones) & ~a & highs, zeroB = (b - ones) & ~b & highs;
        if ((zeroA | zeroB | w) & highs)
            break;
        p += 8;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n' && *p < 0x80)
        ++p;
    return p;
}

// Where the bytes first differ from their text: a lone CR or LF, a byte
// that is not ASCII and is not part of a valid sequence that stays, or a
// byte-order mark at the start. `end` when the bytes are their own text.
const unsigned char *firstChange(const unsigned char *p, const unsigned char *end) {
    if (utf8::startsWithByteOrderMark(p, end))
        return p;
    while ((p = nextSpecial(p, end)) < end) {
        if (*p == '\r' && end - p >= 2 && p[1] == '\n') {
            p += 2;
            continue;
        }
        if (*p < 0x80)
            return p; // a lone CR or LF
        std::uint32_t cp = 0;
        const std::size_t length = decodeSequence(p, end, cp);
        if (length == 0 || isBoxLineBreak(cp))
            return p;
        p += length;
    }
    return end;
}

// Writes the text of [p, end) at out, which has room for three bytes a
// byte (an invalid byte becomes the three of U+FFFD; a lone break two).
char *writeText(const unsigned char *p, const unsigned char *end, char *out) {
    while (p < end) {
        const unsigned char *special = nextSpecial(p, end);
        std::memcpy(out, p, static_cast<std::size_t>(special - p));
        out += special - p;
        p = special;
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c == '\r' || c == '\n') {
            // CR LF is one break; a lone CR or LF is a break of its own.
            p += (c == '\r' && end - p >= 2 && p[1] == '\n') ? 2 : 1;
            *out++ = '\r';
            *out++ = '\n';
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = decodeSequence(p, end, cp);
        if (length == 0) {
            std::memcpy(out, utf8::kReplacement, 3);
            out += 3;
            ++p;
        } else if (isBoxLineBreak(cp)) {
            *out++ = '\r';
            *out++ = '\n';
            p += length;
        } else {
            std::memcpy(out, p, length);
            out += length;
            p += length;
        }
    }
    return out;
}

// Pieces converted at a time, so that the text's storage need only grow
// by the worst case of one piece beyond what was written.
constexpr std::size_t kPiece = 1 << 16;

void convert(const unsigned char *p, const unsigned char *end, std::string &text) {
    std::size_t used = text.size();
    while (p < end) {
        const std::size_t piece = std::min<std::size_t>(kPiece, static_cast<std::size_t>(end - p));
        // Room for the usual growth (a byte a line) up front, and for the
        // worst case of the piece at hand.
        if (text.size() < used + 3 * piece)
            text.resize(std::max(used + 3 * piece, used + static_cast<std::size_t>(end - p) +
                                                       static_cast<std::size_t>(end - p) / 16));
        // A piece ends only after a whole sequence (at most three bytes
        // continue it) and never between the CR and the LF of a CR LF, so
        // that nothing is cut in two. A CR that no LF follows is a line
        // break of its own: a run of them may be cut anywhere.
        const unsigned char *pieceEnd = p + piece;
        while (pieceEnd < end && isContinuation(*pieceEnd) &&
               pieceEnd - p < static_cast<std::ptrdiff_t>(piece) + 3)
            ++pieceEnd;
        if (pieceEnd < end && pieceEnd[-1] == '\r' && *pieceEnd == '\n')
            ++pieceEnd;
        if (text.size() < used + 3 * static_cast<std::size_t>(pieceEnd - p))
            text.resize(used + 3 * static_cast<std::size_t>(pieceEnd - p));
        char *const out = text.data() + used;
        used += static_cast<std::size_t>(writeText(p, pieceEnd, out) - out);
        p = pieceEnd;
    }
    text.resize(used);
}

} // namespace

std::size_t afterLineBreaks(std::string_view bytes, int count) {
    const auto begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = begin + bytes.size();
    const unsigned char *p = begin;
    if (count <= 0)
        return 0;
    while ((p = nextSpecial(p, end)) < end) {
        bool isBreak = false;
        if (*p == '\r' || *p == '\n') {
            p += (*p == '\r' && end - p >= 2 && p[1] == '\n') ? 2 : 1;
            isBreak = true;
        } else {
            std::uint32_t cp = 0;
            const std::size_t length = decodeSequence(p, end, cp);
            isBreak = length != 0 && isBoxLineBreak(cp);
            p += length ? length : 1;
        }
        if (isBreak && --count == 0)
            return static_cast<std::size_t>(p - begin);
    }
    return std::string_view::npos;
}

namespace {

// The unit of the reading that starts at p: its length in the bytes, and
// the length of the text it gives (a line break two, CR LF; an invalid
// byte three, U+FFFD; any other character itself).
std::size_t unitText(const unsigned char *p, const unsigned char *end, std::size_t &length) {
    length = 1;
    if (*p == '\r' || *p == '\n') {
        length = (*p == '\r' && end - p >= 2 && p[1] == '\n') ? 2 : 1;
        return 2;
    }
    if (*p < 0x80)
        return 1;
    std::uint32_t cp = 0;
    length = decodeSequence(p, end, cp);
    if (length == 0) {
        length = 1;
        return 3;
    }
    return isBoxLineBreak(cp) ? 2 : length;
}

} // namespace

void byteOffsetsOfText(std::string_view bytes, std::vector<std::size_t> &offsets) {
    const auto begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = begin + bytes.size();
    const unsigned char *p = begin;
    std::size_t text = 0; // the text offset of p
    std::size_t next = 0; // the first offset not yet mapped
    // Offsets below `text + (q - p)` for q up to the next change lie in a
    // stretch that the text holds unchanged.
    const auto mapUnchanged = [&](const unsigned char *until) {
        const std::size_t stretchEnd = text + static_cast<std::size_t>(until - p);
        for (; next < offsets.size() && offsets[next] < stretchEnd; ++next)
            offsets[next] = static_cast<std::size_t>(p - begin) + (offsets[next] - text);
        text = stretchEnd;
        p = until;
    };
    if (utf8::startsWithByteOrderMark(p, end))
        p += 3; // the byte-order mark gives no text
    while (p < end && next < offsets.size()) {
        mapUnchanged(nextSpecial(p, end));
        if (p == end)
            break;
        std::size_t length = 1;
        const std::size_t made = unitText(p, end, length);
        for (; next < offsets.size() && offsets[next] < text + made; ++next)
            offsets[next] = static_cast<std::size_t>(p - begin);
        text += made;
        p += length;
    }
    for (; next < offsets.size(); ++next)
        offsets[next] = bytes.size();
}

TextOffsetsOfBytes::TextOffsetsOfBytes(std::string_view bytes) : bytes_(bytes) {
    const auto begin = reinterpret_cast<const unsigned char *>(bytes.data());
    if (utf8::startsWithByteOrderMark(begin, begin + bytes.size()))
        byte_ = 3;
    unchangedEnd_ = byte_;
    unitByte_ = byte_;
}

std::size_t TextOffsetsOfBytes::textOffset(std::size_t byteOffset) {
    if (byteOffset < byte_) // inside the unit last passed, or the mark
        return byteOffset >= unitByte_ ? unitText_ : text_;
    while (byteOffset >= unchangedEnd_) {
        const std::size_t unitByte = passStretch();
        if (unitByte >= bytes_.size() || byteOffset < byte_)
            return byteOffset < byte_ ? unitText_ : text_;
    }
    return text_ + (byteOffset - byte_);
}

std::size_t TextOffsetsOfBytes::byteOffset(std::size_t textOffset) {
    if (textOffset < text_)
        return textOffset >= unitText_ ? unitByte_ : byte_;
    while (textOffset >= text_ + (unchangedEnd_ - byte_)) {
        const std::size_t unitByte = passStretch();
        if (unitByte >= bytes_.size() || textOffset < text_)
            return unitByte;
    }
    return byte_ + (textOffset - text_);
}

std::size_t TextOffsetsOfBytes::passStretch() {
    const auto begin = reinterpret_cast<const unsigned char *>(bytes_.data());
    const auto end = begin + bytes_.size();
    // To the stretch's end, then over the one change after it.
    text_ += unchangedEnd_ - byte_;
    byte_ = unchangedEnd_;
    const std::size_t unitByte = byte_;
    unitByte_ = byte_;
    unitText_ = text_;
    if (byte_ >= bytes_.size())
        return unitByte;
    std::size_t length = 1;
    text_ += unitText(begin + byte_, end, length);
    byte_ += length;
    unchangedEnd_ = static_cast<std::size_t>(nextSpecial(begin + byte_, end) - begin);
    return unitByte;
}

bool isOwnText(std::string_view bytes) {
    const auto begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = begin + bytes.size();
    return firstChange(begin, end) == end;
}

std::string_view textAsPastedView(std::string_view bytes, std::string &storage) {
    if (isOwnText(bytes))
        return bytes;
    textAsPasted(bytes, storage);
    return storage;
}

void textAsPasted(std::string_view bytes, std::string &text) {
    text.clear();
    auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = p + bytes.size();
    // Qt drops a byte-order mark only at the very start.
    if (utf8::startsWithByteOrderMark(p, end))
        p += 3;
    convert(p, end, text);
}

void textAsPastedContinued(std::string_view bytes, std::string &text) {
    text.clear();
    const auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    convert(p, p + bytes.size(), text);
}

std::string textAsPasted(std::string_view bytes) {
    std::string text;
    textAsPasted(bytes, text);
    return text;
}

} // namespace quiventa
