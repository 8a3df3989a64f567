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

int digitIndex(std::string_view digit) { return digit.size() == 1 ? digitIndex(digit[0]) : -1; }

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
    const int index = digitIndex(digit);
    if (index < 0)
        return true;
    int x = penX;
    const bool painted = paintRuns(kRunTable[index], surface, x, penY);
    penX = static_cast<std::int16_t>(x);
    return painted;
}

namespace {

// A line of a stretch of digits, planned before any of them is drawn, as
// one word: its first column in the low 16 bits (never above kPenLimit),
// its length in the next 8 and its mode in the top 8.
using PlannedLine = std::uint32_t;

constexpr PlannedLine planLine(int x1, int length, DrawMode mode) {
    return static_cast<PlannedLine>(x1) | static_cast<PlannedLine>(length) << 16 |
           static_cast<PlannedLine>(mode) << 24;
}

// Each digit's runs as lines from column 0, four per digit; those past the
// digit's run count are padding that is planned but never drawn.
constexpr std::array<std::array<PlannedLine, 4>, 16> makeLinePlans() {
    std::array<std::array<PlannedLine, 4>, 16> plans{};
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

// Digits planned at a time: enough that the loop making the calls ends
// rarely, few enough that the plan stays in the first-level cache.
constexpr int kStretchDigits = 64;

// Plans the lines of `count` digits from column x: each digit's four table
// lines are copied, two words at a time, with the digit's column added to
// their first columns, and the plan grows by the digit's run count, with no
// branch on that count. The caller keeps x + 4 * count within kPenLimit, so
// the additions never reach the length. Returns the number of lines, or -1
// when a character is not a digit of the run table.
int planStretch(const char *digits, int count, int x, PlannedLine *plan) {
    int lines = 0;
    int invalid = 0;
    for (int i = 0; i < count; ++i, x += 4) {
        const int index = digitIndex(digits[i]);
        invalid |= index;
        const unsigned value = static_cast<unsigned>(index) & 15;
        const std::uint64_t column = static_cast<std::uint64_t>(x) * 0x100000001u;
        std::uint64_t pairs[2];
        std::memcpy(pairs, kLinePlans[value].data(), sizeof pairs);
        pairs[0] += column;
        pairs[1] += column;
        std::memcpy(plan + lines, pairs, sizeof pairs);
        lines += kRunTable[value].count;
    }
    return invalid < 0 ? -1 : lines;
}

} // namespace

void drawDigits(const XbmDigits &image, DrawingSurface &surface, std::int16_t &penX,
                std::int16_t &penY) {
    // Every row is stored as whole bytes; computed wide so that a saturated
    // width cannot overflow.
    const std::int64_t rowPixels = 8 * ((static_cast<std::int64_t>(image.width) + 7) / 8);
    const char *const digits = image.digits.data();
    const std::size_t size = image.digits.size();
    // The pen lives in registers while painting (a large image makes
    // millions of surface calls) and is stored back when the walk ends.
    int x = penX, y = penY;
    PlannedLine plan[4 * kStretchDigits];
    std::size_t i = 0;
    while (i < size) {
        // A stretch of digits that ends at the latest with its row and stays
        // within the pen limit is planned first and then drawn in one go, so
        // that only the end of the stretch is a branch that random image
        // data can mispredict, not the end of every digit's runs. The
        // surface sees the same calls in the same order either way.
        std::int64_t stretch = std::min<std::int64_t>(kStretchDigits, size - i);
        if (x < rowPixels)
            stretch = std::min(stretch, (rowPixels - x + 3) / 4);
        else
            stretch = 1;
        const int count = static_cast<int>(stretch);
        const int lines = x + 4 * count <= kPenLimit ? planStretch(digits + i, count, x, plan) : -1;
        if (lines >= 0) {
            for (int l = 0; l < lines; ++l) {
                const PlannedLine line = plan[l];
                const int x1 = static_cast<int>(line & 0xFFFF);
                surface.setDrawMode(static_cast<DrawMode>(line >> 24));
                surface.drawLine(x1, y, x1 + static_cast<int>((line >> 16) & 0xFF));
            }
            x += 4 * count;
            i += static_cast<std::size_t>(count);
        } else {
            // Digit by digit, for a stretch with other characters or one
            // that reaches the pen limit.
            const int index = digitIndex(digits[i++]);
            if (index >= 0 && !paintRuns(kRunTable[index], surface, x, y))
                break;
        }
        if (x >= rowPixels) {
            if (y >= kPenLimit)
                break;
            x = 0;
            ++y;
        }
    }
    penX = static_cast<std::int16_t>(x);
    penY = static_cast<std::int16_t>(y);
}

} // namespace quiventa
