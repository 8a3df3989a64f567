#include "utf16offsets.h"

#include "core/text/utf8rules.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quiventa {

namespace {

constexpr std::size_t lowBit(std::size_t i) { return i & (~i + 1); }

} // namespace

std::size_t Utf16Offsets::unitsOf(std::string_view text, std::size_t from, std::size_t to) {
    to = std::min(to, text.size());
    from = std::min(from, to);
    const auto units = [](unsigned char b) {
        return static_cast<std::size_t>(!utf8::isContinuation(b) && b != '\r') +
               static_cast<std::size_t>(b >= 0xF0);
    };
    std::size_t count = 0;
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each lane counts the bytes of one kind for up
    // to 255 rounds before the sums are taken, so that a first query after
    // a large paste counts 50 MB in a few milliseconds.
    const __m128i continuationBits = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i continuationValue = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i fourByteLead = _mm_set1_epi8(static_cast<char>(0xF0));
    while (i + 16 <= to) {
        __m128i minus = _mm_setzero_si128(); // continuation bytes and CRs
        __m128i plus = _mm_setzero_si128();  // first bytes of four
        std::size_t bytes = 0;
        for (int round = 0; round < 255 && i + 16 <= to; ++round, i += 16, bytes += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
            const __m128i isContinuation =
                _mm_cmpeq_epi8(_mm_and_si128(v, continuationBits), continuationValue);
            const __m128i isCarriageReturn = _mm_cmpeq_epi8(v, carriageReturn);
            const __m128i isFourByteLead = _mm_cmpeq_epi8(_mm_max_epu8(v, fourByteLead), v);
            // A lane's mask is -1 where it holds: subtracting it counts one.
            minus = _mm_sub_epi8(_mm_sub_epi8(minus, isContinuation), isCarriageReturn);
            plus = _mm_sub_epi8(plus, isFourByteLead);
        }
        // A byte is never both a continuation byte and a CR, so each lane of
        // `minus` is at most 255.
        const auto sum = [](__m128i lanes) {
            const __m128i s = _mm_sad_epu8(lanes, _mm_setzero_si128());
            return static_cast<std::size_t>(_mm_cvtsi128_si64(s)) +
                   static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
        };
        count += bytes - sum(minus) + sum(plus);
    }
#endif
    // Eight bytes at a time: the high bit of each byte of a mask marks the
    // bytes of one kind (shifted left, a byte's lower bits come to its high
    // bit without crossing into the next byte).
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kCarriageReturns = 0x0D0D0D0D0D0D0D0Du;
    for (; i + 8 <= to; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        const std::uint64_t continuation = x & ~(x << 1) & kHigh;                      // 10xxxxxx
        const std::uint64_t fourByteLead = x & (x << 1) & (x << 2) & (x << 3) & kHigh; // 1111xxxx
        const std::uint64_t y = x ^ kCarriageReturns; // a CR becomes zero
        const std::uint64_t carriageReturn = ~(((y & kLow7) + kLow7) | y | kLow7);
        count += 8 - static_cast<std::size_t>(std::popcount(continuation)) -
                 static_cast<std::size_t>(std::popcount(carriageReturn)) +
                 static_cast<std::size_t>(std::popcount(fourByteLead));
    }
    for (; i < to; ++i)
        count += units(static_cast<unsigned char>(text[i]));
    return count;
}

void Utf16Offsets::reset(std::size_t size) {
    size_ = size;
    countedEnd_ = countedUnits_ = emptyBlocks_ = 0;
    bytes_.clear();
    units_.clear();
    bytesTree_.assign(1, 0);
    unitsTree_.assign(1, 0);
}

std::size_t Utf16Offsets::count(std::string_view text, std::size_t from, std::size_t to) {
    countedBytes_ += to - from;
    return unitsOf(text, from, to);
}

void Utf16Offsets::append(std::size_t bytes, std::size_t units) {
    bytes_.push_back(bytes);
    units_.push_back(units);
    // The new node covers (i - lowBit(i), i]: its own value and the nodes
    // that cover the rest of that span.
    const std::size_t i = bytes_.size();
    std::size_t b = bytes, u = units;
    for (std::size_t j = i - 1; j > i - lowBit(i); j -= lowBit(j)) {
        b += bytesTree_[j];
        u += unitsTree_[j];
    }
    bytesTree_.push_back(b);
    unitsTree_.push_back(u);
    countedEnd_ += bytes;
    countedUnits_ += units;
    emptyBlocks_ += bytes == 0 ? 1 : 0;
}

void Utf16Offsets::add(std::size_t block, std::ptrdiff_t bytes, std::ptrdiff_t units) {
    // Unsigned arithmetic wraps: the sums come out right once every delta is in.
    for (std::size_t i = block + 1; i < bytesTree_.size(); i += lowBit(i)) {
        bytesTree_[i] += static_cast<std::size_t>(bytes);
        unitsTree_[i] += static_cast<std::size_t>(units);
    }
}

void Utf16Offsets::rebuild() {
    const std::size_t n = bytes_.size();
    bytesTree_.assign(n + 1, 0);
    unitsTree_.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        bytesTree_[i] += bytes_[i - 1];
        unitsTree_[i] += units_[i - 1];
        if (const std::size_t up = i + lowBit(i); up <= n) {
            bytesTree_[up] += bytesTree_[i];
            unitsTree_[up] += unitsTree_[i];
        }
    }
    emptyBlocks_ = static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), 0));
}

Utf16Offsets::Found Utf16Offsets::find(std::size_t value, bool byBytes) const {
    const std::size_t n = bytes_.size();
    std::size_t at = 0, bytes = 0, units = 0;
    for (std::size_t step = n == 0 ? 0 : std::bit_floor(n); step > 0; step /= 2) {
        const std::size_t next = at + step;
        if (next > n)
            continue;
        const std::size_t reached =
            (byBytes ? bytes : units) + (byBytes ? bytesTree_ : unitsTree_)[next];
        if (reached <= value) {
            at = next;
            bytes += bytesTree_[next];
            units += unitsTree_[next];
        }
    }
    return {at, bytes, units};
}

void Utf16Offsets::countTo(std::string_view text, std::size_t pos) {
    while (countedEnd_ <= pos && countedEnd_ < size_) {
        const std::size_t end = std::min(size_, countedEnd_ + kBlockBytes);
        append(end - countedEnd_, count(text, countedEnd_, end));
    }
}

void Utf16Offsets::countWhileUnitsAtMost(std::string_view text, std::size_t units) {
    while (countedUnits_ <= units && countedEnd_ < size_) {
        const std::size_t end = std::min(size_, countedEnd_ + kBlockBytes);
        append(end - countedEnd_, count(text, countedEnd_, end));
    }
}

std::size_t Utf16Offsets::unitsBefore(std::string_view text, std::size_t pos) {
    pos = std::min(pos, size_);
    countTo(text, pos);
    const Found block = find(pos, true);
    return block.units + count(text, block.start, pos);
}

std::size_t Utf16Offsets::positionOf(std::string_view text, std::size_t units) {
    const std::size_t n = size_;
    if (units == 0)
        return 0;
    countWhileUnitsAtMost(text, units);
    const Found block = find(units, false);
    std::size_t pos = block.start;
    auto left = static_cast<std::ptrdiff_t>(units - block.units);
    // A character that began in the block before was counted there.
    while (pos < n && utf8::isContinuation(text[pos]))
        ++pos;
    // So was the CR of a line break whose LF starts this block; the "\n"
    // is counted here.
    if (pos < n && pos > 0 && text[pos] == '\n' && text[pos - 1] == '\r') {
        if (left == 0)
            return pos - 1;
        --left;
        ++pos;
    }
    while (left > 0 && pos < n) {
        const auto b = static_cast<unsigned char>(text[pos]);
        left -= b >= 0xF0 ? 2 : 1;
        if (b == '\r') {
            pos += 2;
            continue;
        }
        do
            ++pos;
        while (pos < n && utf8::isContinuation(text[pos]));
    }
    return std::min(pos, n);
}

void Utf16Offsets::replaced(std::string_view text, std::size_t from, std::size_t removed) {
    const std::size_t inserted = text.size() + removed - size_;
    size_ = text.size();
    if (from >= countedEnd_)
        return; // beyond what was counted
    const Found first = find(from, true);
    if (from + removed > countedEnd_) {
        // The edit reaches past what was counted: the counts end before it.
        for (std::size_t b = first.block; b < bytes_.size(); ++b)
            emptyBlocks_ -= bytes_[b] == 0 ? 1 : 0;
        bytes_.resize(first.block);
        units_.resize(first.block);
        bytesTree_.resize(first.block + 1);
        unitsTree_.resize(first.block + 1);
        countedEnd_ = first.start;
        countedUnits_ = first.units;
        return;
    }
    const Found last = removed == 0 ? first : find(from + removed - 1, true);
    // The blocks first..last hold the edit; they become [start, spanEnd).
    const std::size_t oldEnd = last.start + bytes_[last.block];
    const std::size_t spanEnd = oldEnd - removed + inserted;
    std::size_t oldUnits = 0;
    for (std::size_t b = first.block; b <= last.block; ++b)
        oldUnits += units_[b];
    countedEnd_ = countedEnd_ - removed + inserted;
    if (spanEnd - first.start <= 2 * kBlockBytes) {
        const std::size_t units = count(text, first.start, spanEnd);
        countedUnits_ = countedUnits_ - oldUnits + units;
        for (std::size_t b = first.block; b <= last.block; ++b) {
            const std::size_t newBytes = b == first.block ? spanEnd - first.start : 0;
            const std::size_t newUnits = b == first.block ? units : 0;
            emptyBlocks_ -= bytes_[b] == 0 ? 1 : 0;
            emptyBlocks_ += newBytes == 0 ? 1 : 0;
            add(b, static_cast<std::ptrdiff_t>(newBytes - bytes_[b]),
                static_cast<std::ptrdiff_t>(newUnits - units_[b]));
            bytes_[b] = newBytes;
            units_[b] = newUnits;
        }
        // Emptied blocks are dropped once they are the most.
        if (emptyBlocks_ > 64 && 2 * emptyBlocks_ > bytes_.size()) {
            std::size_t kept = 0;
            for (std::size_t b = 0; b < bytes_.size(); ++b)
                if (bytes_[b] != 0) {
                    bytes_[kept] = bytes_[b];
                    units_[kept++] = units_[b];
                }
            bytes_.resize(kept);
            units_.resize(kept);
            rebuild();
        }
        return;
    }
    // A large insertion: blocks of their own for it.
    std::vector<std::size_t> bytes(bytes_.begin(),
                                   bytes_.begin() + static_cast<std::ptrdiff_t>(first.block));
    std::vector<std::size_t> units(units_.begin(),
                                   units_.begin() + static_cast<std::ptrdiff_t>(first.block));
    std::size_t newUnits = 0;
    for (std::size_t at = first.start; at < spanEnd; at += kBlockBytes) {
        const std::size_t end = std::min(spanEnd, at + kBlockBytes);
        bytes.push_back(end - at);
        units.push_back(count(text, at, end));
        newUnits += units.back();
    }
    const auto after = static_cast<std::ptrdiff_t>(last.block + 1);
    bytes.insert(bytes.end(), bytes_.begin() + after, bytes_.end());
    units.insert(units.end(), units_.begin() + after, units_.end());
    bytes_ = std::move(bytes);
    units_ = std::move(units);
    countedUnits_ = countedUnits_ - oldUnits + newUnits;
    rebuild();
}

} // namespace quiventa
