// The bitmap painter: paints a digit string row by row as black and white
// horizontal runs, one surface line per run, starting at the pen.
#pragma once

#include "core/surface/drawingsurface.h"
#include "core/xbm/xbmreader.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quiventa {

// Pen coordinates are 16-bit like the window's; a run may end at most at
// this column and the pen may advance at most to this row.
inline constexpr int kPenLimit = INT16_MAX;

// Paints `image` from the pen (the caller sets it to (0, 0) first) and
// moves to the next row after every 8 * ceil(width / 8) pixels. Stops
// quietly, keeping what it painted, where a run would end past column
// kPenLimit or a row advance would pass row kPenLimit.
void drawDigits(const XbmDigits &image, DrawingSurface &surface, std::int16_t &penX,
                std::int16_t &penY);

// The same on a surface whose type the caller knows: a large image makes
// millions of surface calls, and a surface class that is final (the
// window's canvas) can then have them inlined. The calls are the same.
template <std::derived_from<DrawingSurface> Surface>
void drawDigits(const XbmDigits &image, Surface &surface, std::int16_t &penX, std::int16_t &penY);

// Paints one digit "0".."F" as its runs (most significant bit first, a set
// bit black) and advances penX by 4; anything else paints nothing. Returns
// false, painting nothing more, when a run would end past kPenLimit.
bool drawHexDigit(std::string_view digit, DrawingSurface &surface, std::int16_t &penX,
                  std::int16_t penY);

namespace painting {

// The lines of a stretch of digits, planned before any of them is drawn.
// Each is one word: its first column in the low 16 bits (never above
// kPenLimit), its length in the next 8 and its mode in the top 8.
struct StretchPlan {
    static constexpr int kMaxDigits = 64;
    std::uint32_t lines[4 * kMaxDigits];
    int lineCount = 0;
    int digitCount = 0;
};

// Plans the digits from digits[next] on, the pen at column x: as many as
// start before column rowEnd (the row's end, or where it stops being seen),
// at most kMaxDigits, and one when x is past rowEnd. False when
// digits[next] is to be painted on its own instead: the stretch holds a
// character outside the run table, or it would reach past the pen limit.
bool planStretch(std::string_view digits, std::size_t next, int x, std::int64_t rowEnd,
                 StretchPlan &plan);

// Paints one character of the digit string at (x, y), run by run, advancing
// x; false, keeping what it painted, where a run would end past kPenLimit.
bool paintCharacter(char c, DrawingSurface &surface, int &x, int y);

// Where the walk through the digit string stands: the next character and
// the pen.
struct Walk {
    std::size_t next = 0;
    int x = 0;
    int y = 0;
};

// What the walk remembers while it passes over digits that cannot be seen.
struct UnseenDigits {
    // The first character, from where the walk stood when it was searched,
    // that is not a digit of the run table, or the string's size; searched
    // again only once the walk has passed it.
    std::size_t nextForeign = 0;
    bool searched = false;
    // The last digit passed over since the last painted run, or 0: its last
    // run's draw mode is the one that a full painting leaves set.
    char owedDigit = 0;
};

enum class Skip {
    Skipped,  // the walk moved on; look again
    Stopped,  // a full painting would stop here at the pen limits
    PaintOne, // the next character must be painted as usual
};

// Moves the walk over digits whose lines would all fall outside `extent`,
// exactly as painting them would move the pen: the rest of a row whose
// columns are past the visible ones, and whole rows below the visible ones.
// Digits that would reach the pen limits, and characters outside the run
// table, are left to be painted as usual (where the surface discards them).
Skip skipUnseen(std::string_view digits, std::int64_t rowPixels, VisibleExtent extent, Walk &walk,
                UnseenDigits &unseen);

// The draw mode that the last run of `digit` sets.
DrawMode lastRunMode(char digit);

} // namespace painting

template <std::derived_from<DrawingSurface> Surface>
void drawDigits(const XbmDigits &image, Surface &surface, std::int16_t &penX, std::int16_t &penY) {
    // Every row is stored as whole bytes; computed wide so that a saturated
    // width cannot overflow.
    const std::int64_t rowPixels = 8 * ((static_cast<std::int64_t>(image.width) + 7) / 8);
    const std::string_view digits = image.digits;
    // A surface that shows only part of the image lets the walk pass over
    // the rest without painting it; an unbounded extent never does.
    const VisibleExtent extent = surface.visibleExtent();
    painting::UnseenDigits unseen;
    // Stretches end at the last visible column too, so that the walk
    // passes over the rest of the row at once; the calls are the same.
    const std::int64_t stretchEnd = std::min<std::int64_t>(rowPixels, extent.columns);
    // The pen lives in registers while painting and is stored back when the
    // walk ends.
    painting::Walk walk{0, penX, penY};
    painting::StretchPlan plan;
    while (walk.next < digits.size()) {
        if (walk.x >= extent.columns || walk.y >= extent.rows) [[unlikely]] {
            const painting::Skip skip =
                painting::skipUnseen(digits, rowPixels, extent, walk, unseen);
            if (skip == painting::Skip::Skipped)
                continue;
            if (skip == painting::Skip::Stopped)
                break;
            // Otherwise the next character is painted below; planStretch
            // refuses it (outside the table, or reaching the pen limit).
        }
        const int startX = walk.x;
        // A stretch is planned first and then drawn in one go, so that only
        // the end of the stretch is a branch that random image data can
        // mispredict, not the end of every digit's runs. The surface sees
        // the same calls in the same order either way.
        if (painting::planStretch(digits, walk.next, walk.x, stretchEnd, plan)) {
            for (int l = 0; l < plan.lineCount; ++l) {
                const std::uint32_t line = plan.lines[l];
                const int x1 = static_cast<int>(line & 0xFFFF);
                surface.setDrawMode(static_cast<DrawMode>(line >> 24));
                surface.drawLine(x1, walk.y, x1 + static_cast<int>((line >> 16) & 0xFF));
            }
            walk.x += 4 * plan.digitCount;
            walk.next += static_cast<std::size_t>(plan.digitCount);
        } else if (!painting::paintCharacter(digits[walk.next++], surface, walk.x, walk.y)) {
            if (walk.x != startX)
                unseen.owedDigit = 0;
            break;
        }
        // The pen moves only by painted runs, which set their own mode.
        if (walk.x != startX)
            unseen.owedDigit = 0;
        if (walk.x >= rowPixels) {
            if (walk.y >= kPenLimit)
                break;
            walk.x = 0;
            ++walk.y;
        }
    }
    // Digits passed over leave the draw mode that painting them would have.
    if (unseen.owedDigit != 0)
        surface.setDrawMode(painting::lastRunMode(unseen.owedDigit));
    penX = static_cast<std::int16_t>(walk.x);
    penY = static_cast<std::int16_t>(walk.y);
}

} // namespace quiventa
