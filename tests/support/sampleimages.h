// Small XBM texts whose decoding and picture are known, shared by the
// reader's, the painter's and the windows' tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa::testing {

struct SampleImage {
    const char *name;
    // As the text box gives it: every line break CR LF.
    std::string text;
    std::int32_t width;
    std::string digits;
    // Row by row from the top-left corner, '#' black and '.' white, each row
    // as long as the painter makes it (whole bytes).
    std::vector<std::string> pixels;
};

// Test names show which image it is.
inline void PrintTo(const SampleImage &image, std::ostream *os) { *os << image.name; }

// The reader's worked example: a 12-wide image of two rows, padded to 16.
inline const SampleImage kWorkedExample{
    "WorkedExample",
    "#define t_width 12\r\n#define t_height 2\r\nstatic unsigned char t_bits[] = {\r\n"
    "   0x01, 0x08,\r\n   0xab, 0x0f };",
    12,
    "8010D5F0",
    {"#..........#....", "##.#.#.#####...."}};

// Two rows of sixteen black pixels, without the usual header lines.
inline const SampleImage kBlackRows{"BlackRows",
                                    "#define a_width 16\r\n\r\n{\r\n0xff, 0xff, 0xff, 0xff };",
                                    16,
                                    "FFFFFFFF",
                                    {"################", "################"}};

// One byte of white.
inline const SampleImage kWhiteByte{
    "WhiteByte", "#define b_width 8\r\n\r\n{\r\n0x00 };", 8, "00", {"........"}};

inline const std::vector<SampleImage> kSampleImages = {kWorkedExample, kBlackRows, kWhiteByte};

// The same text with other line breaks (a lone "\n" is what a file written
// on Linux holds, and what the text box turns into its own line breaks).
inline std::string withLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\r\n") {
            out += lineBreak;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace quiventa::testing
