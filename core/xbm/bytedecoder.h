// The reader's second decoder: the data of a text straight to bytes, in
// place of digit pairs. An entry that gives the digits "HL" gives the byte
// 0xHL, which is the row layout of a picture's black plane (leftmost pixel
// in the top bit). The slow path reads every entry through the scanner's
// rules (xbmscanner.h); the randomised tests hold the usual entry's
// shortcut to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quiventa::xbm {

// What the decoder reads: the text itself, or a file's bytes, whose text
// (textAsPasted) is never built. In the bytes, every line break (CR LF, a
// lone LF or CR) is a CR LF of the text, which the rules remove from the
// data, and anything else that the text has in another form (bytes that
// are not ASCII, lone breaks inside an entry) lies in an entry that is
// converted to its text before the rules read it. Cut at a comma, the
// bytes give the same text piece by piece as whole.
enum class DataSource { Text, FileBytes };

// Decodes `data` (the text from the data's first line on, or the bytes
// whose text that is) into `out`, stopping after `limit` bytes; returns how
// many it wrote. Nothing beyond them is touched.
std::size_t decodeXbmBytes(std::string_view data, DataSource source, std::uint8_t *out,
                           std::size_t limit);

} // namespace quiventa::xbm
