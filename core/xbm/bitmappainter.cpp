#include "bitmappainter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define QUIVENTA_PAINTER_SSE2 1
#endif

namespace quiventa {
namespace {

// Index of each character in the run table, or -1. Exact case: "a" is not
// "A". A table rather than comparisons: with random image data, branches on
// the digit's class would be mispredicted for every third digit.
constexpr std::array<signed char, 256> makeDigitIndex() {
    std::array<signed char, 256> index{};
    for (auto &i : index)
        i = -1;
    for (int v = 0; v < 10; ++v)
        index['0' + v] = static_cast<signed char>(v);
    for (int v = 0; v < 6; ++v)
        index['A' + v] = static_cast<signed char>(10 + v);
    return index;
}
constexpr auto kDigitIndex = makeDigitIndex();

int digitIndex(char c) { return kDigitIndex[static_cast<unsigned char>(c)]; }

// One run: its colour and its length in pixels.
struct Run {
    DrawMode mode;
    int length;
};

struct DigitRuns {
    std::array<Run, 4> runs;
    int count;
};

// The maximal runs of equal bits of each digit's four bits. Runs never
// continue into the next digit, so each digit starts afresh.
constexpr std::array<DigitRuns, 16> makeRunTable() {
    std::array<DigitRuns, 16> table{};
    for (int value = 0; value < 16; ++value) {
        DigitRuns &entry = table[value];
        entry.count = 0;
        for (int bit = 3; bit >= 0; --bit) {
            const DrawMode mode = (value >> bit) & 1 ? DrawMode::Black : DrawMode::White;
            if (entry.count > 0 && entry.runs[entry.count - 1].mode == mode)
                ++entry.runs[entry.count - 1].length;
            else
                entry.runs[entry.count++] = Run{mode, 1};
        }
    }
    return table;
}
constexpr auto kRunTable = makeRunTable();

// Paints the runs of one digit from column x of row y, advancing x; false,
// keeping what it painted, where a run would end past kPenLimit.
bool paintRuns(const DigitRuns &entry, DrawingSurface &surface, int &x, int y) {
    for (int i = 0; i < entry.count; ++i) {
        const Run run = entry.runs[i];
        const int end = x + run.length;
        if (end > kPenLimit)
            return false;
        surface.setDrawMode(run.mode);
        surface.drawLine(x, y, end);
        x = end;
    }
    return true;
}

} // namespace

bool drawHexDigit(std::string_view digit, DrawingSurface &surface, std::int16_t &penX,
                  std::int16_t penY) {
    // Only a one-character text can be a digit of the run table.
    if (digit.size() != 1)
        return true;
    int x = penX;
    const bool painted = painting::paintCharacter(digit[0], surface, x, penY);
    penX = static_cast<std::int16_t>(x);
    return painted;
}

namespace {

// A planned line as a word of StretchPlan::lines.
constexpr std::uint32_t planLine(int x1, int length, DrawMode mode) {
    return static_cast<std::uint32_t>(x1) | static_cast<std::uint32_t>(length) << 16 |
           static_cast<std::uint32_t>(mode) << 24;
}

// Each digit's runs as lines from column 0, four per digit; those past the
// digit's run count are padding that is planned but never drawn.
constexpr std::array<std::array<std::uint32_t, 4>, 16> makeLinePlans() {
    std::array<std::array<std::uint32_t, 4>, 16> plans{};
    for (int value = 0; value < 16; ++value) {
        int start = 0;
        for (int r = 0; r < 4; ++r) {
            const Run run = kRunTable[value].runs[r];
            plans[value][r] = planLine(start, run.length, run.mode);
            start += run.length;
        }
    }
    return plans;
}
constexpr auto kLinePlans = makeLinePlans();

} // namespace

namespace painting {

// Each digit's four table lines are copied, two words at a time, with the
// digit's column added to their first columns, and the plan grows by the
// digit's run count, with no branch on that count. The stretch stays within
// kPenLimit, so the additions never reach the lengths.
bool planStretch(std::string_view digits, std::size_t next, int x, std::int64_t rowEnd,
                 StretchPlan &plan) {
    std::int64_t count = std::min<std::int64_t>(StretchPlan::kMaxDigits,
                                                static_cast<std::int64_t>(digits.size() - next));
    if (x < rowEnd)
        count = std::min(count, (rowEnd - x + 3) / 4);
    else
        count = 1;
    if (x + 4 * count > kPenLimit)
        return false;
    int lines = 0;
    int invalid = 0;
    for (int i = 0; i < count; ++i, x += 4) {
        const int index = digitIndex(digits[next + static_cast<std::size_t>(i)]);
        invalid |= index;
        const unsigned value = static_cast<unsigned>(index) & 15;
        const std::uint64_t column = static_cast<std::uint64_t>(x) * 0x100000001u;
        std::uint64_t pairs[2];
        std::memcpy(pairs, kLinePlans[value].data(), sizeof pairs);
        pairs[0] += column;
        pairs[1] += column;
        std::memcpy(plan.lines + lines, pairs, sizeof pairs);
        lines += kRunTable[value].count;
    }
    plan.lineCount = lines;
    plan.digitCount = static_cast<int>(count);
    return invalid >= 0;
}

bool paintCharacter(char c, DrawingSurface &surface, int &x, int y) {
    const int index = digitIndex(c);
    return index < 0 || paintRuns(kRunTable[index], surface, x, y);
}

DrawMode lastRunMode(char digit) {
    const DigitRuns &entry = kRunTable[static_cast<std::size_t>(digitIndex(digit) & 15)];
    return entry.runs[entry.count - 1].mode;
}

namespace {

// The first character from `from` on that is not a digit of the run table,
// or the size. The reader's digits never hold one, so this is one pass over
// the rest of the string, many characters at a time where SSE2 is there.
std::size_t findForeign(std::string_view digits, std::size_t from) {
    std::size_t i = from;
#ifdef QUIVENTA_PAINTER_SSE2
    // Signed comparisons: bytes from 0x80 up count as below '0'.
    const auto tableDigits = [](const char *p) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i decimal = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                              _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('A' - 1)),
                                             _mm_cmplt_epi8(c, _mm_set1_epi8('F' + 1)));
        return _mm_or_si128(decimal, letter);
    };
    // Sixty-four characters a step, with one test for all of them; the
    // step that holds a foreign character is searched again below.
    for (; i + 64 <= digits.size(); i += 64) {
        const char *p = digits.data() + i;
        const __m128i all = _mm_and_si128(_mm_and_si128(tableDigits(p), tableDigits(p + 16)),
                                          _mm_and_si128(tableDigits(p + 32), tableDigits(p + 48)));
        if (_mm_movemask_epi8(all) != 0xFFFF)
            break;
    }
#endif
    while (i < digits.size() && digitIndex(digits[i]) >= 0)
        ++i;
    return i;
}

} // namespace

// A digit that is passed over moves the pen by 4 and ends its row when the
// pen reaches rowPixels, exactly as when painted; digits are passed over
// only where none of their runs can reach the pen limit, so that the
// painting's stop at that limit is still found by painting.
Skip skipUnseen(std::string_view digits, std::int64_t rowPixels, VisibleExtent extent, Walk &walk,
                UnseenDigits &unseen) {
    if (!unseen.searched || unseen.nextForeign < walk.next) {
        unseen.nextForeign = findForeign(digits, walk.next);
        unseen.searched = true;
    }
    const auto clean = static_cast<std::int64_t>(unseen.nextForeign - walk.next);
    if (clean == 0)
        return Skip::PaintOne;
    // A width of 0 ends a row after every digit.
    const std::int64_t perRow = std::max<std::int64_t>(1, (rowPixels + 3) / 4);

    // Whole rows below the visible ones, from a row's start.
    if (walk.y >= extent.rows && walk.x == 0 && 4 * perRow <= kPenLimit) {
        const std::int64_t rows = clean / perRow;
        if (rows > 0) {
            if (walk.y + rows - 1 >= kPenLimit) {
                // The row at the last pen row is painted whole, and then
                // the row advance stops the painting.
                walk.next += static_cast<std::size_t>((kPenLimit - walk.y + 1) * perRow);
                walk.x = static_cast<int>(4 * perRow);
                walk.y = kPenLimit;
                unseen.owedDigit = digits[walk.next - 1];
                return Skip::Stopped;
            }
            walk.next += static_cast<std::size_t>(rows * perRow);
            walk.y += static_cast<int>(rows);
            unseen.owedDigit = digits[walk.next - 1];
            return Skip::Skipped;
        }
    }

    // The rest of the current row, as far as clean digits go and none of
    // them reaches the pen limit.
    const std::int64_t leftInRow = walk.x < rowPixels ? (rowPixels - walk.x + 3) / 4 : 1;
    const std::int64_t fitting = (kPenLimit - walk.x) / 4;
    const std::int64_t count = std::min({leftInRow, clean, fitting});
    if (count <= 0)
        return Skip::PaintOne;
    walk.next += static_cast<std::size_t>(count);
    walk.x += static_cast<int>(4 * count);
    unseen.owedDigit = digits[walk.next - 1];
    if (walk.x >= rowPixels) {
        if (walk.y >= kPenLimit)
            return Skip::Stopped;
        walk.x = 0;
        ++walk.y;
    }
    return Skip::Skipped;
}

} // namespace painting

void drawDigits(const XbmDigits &image, DrawingSurface &surface, std::int16_t &penX,
                std::int16_t &penY) {
    drawDigits<DrawingSurface>(image, surface, penX, penY);
}

} // namespace quiventa
