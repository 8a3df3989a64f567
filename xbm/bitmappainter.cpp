#include "bitmappainter.h"

#include <array>

namespace quiventa {
namespace {

// Index of a digit of the run table, or -1. Exact case: "a" is not "A".
int digitIndex(std::string_view digit) {
    if (digit.size() != 1)
        return -1;
    const char c = digit[0];
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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

} // namespace

bool drawHexDigit(std::string_view digit, DrawingSurface &surface, std::int16_t &penX,
                  std::int16_t penY) {
    const int index = digitIndex(digit);
    if (index < 0)
        return true;
    const DigitRuns &entry = kRunTable[index];
    for (int i = 0; i < entry.count; ++i) {
        const Run run = entry.runs[i];
        const int end = penX + run.length;
        if (end > kPenLimit)
            return false;
        surface.setDrawMode(run.mode);
        surface.drawLine(penX, penY, end);
        penX = static_cast<std::int16_t>(end);
    }
    return true;
}

void drawDigits(const XbmDigits &image, DrawingSurface &surface, std::int16_t &penX,
                std::int16_t &penY) {
    // Every row is stored as whole bytes; computed wide so that a saturated
    // width cannot overflow.
    const std::int64_t rowPixels = 8 * ((static_cast<std::int64_t>(image.width) + 7) / 8);
    const std::string_view digits = image.digits;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (!drawHexDigit(digits.substr(i, 1), surface, penX, penY))
            return;
        if (penX >= rowPixels) {
            if (penY >= kPenLimit)
                return;
            penX = 0;
            ++penY;
        }
    }
}

} // namespace quiventa
