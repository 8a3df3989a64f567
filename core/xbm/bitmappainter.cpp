#include "bitmappainter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
bool planStretch(std::string_view digits, std::size_t next, int x, std::int64_t rowPixels,
                 StretchPlan &plan) {
    std::int64_t count = std::min<std::int64_t>(StretchPlan::kMaxDigits,
                                                static_cast<std::int64_t>(digits.size() - next));
    if (x < rowPixels)
        count = std::min(count, (rowPixels - x + 3) / 4);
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

} // namespace painting

void drawDigits(const XbmDigits &image, DrawingSurface &surface, std::int16_t &penX,
                std::int16_t &penY) {
    drawDigits<DrawingSurface>(image, surface, penX, penY);
}

} // namespace quiventa
