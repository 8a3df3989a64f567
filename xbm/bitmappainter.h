// The bitmap painter: paints a digit string row by row as black and white
// horizontal runs, one surface line per run, starting at the pen.
#pragma once

#include "drawingsurface.h"
#include "xbmreader.h"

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

// Paints one digit "0".."F" as its runs (most significant bit first, a set
// bit black) and advances penX by 4; anything else paints nothing. Returns
// false, painting nothing more, when a run would end past kPenLimit.
bool drawHexDigit(std::string_view digit, DrawingSurface &surface, std::int16_t &penX,
                  std::int16_t penY);

} // namespace quiventa
