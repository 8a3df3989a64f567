/*
 * Paints a gradient on a recording surface and compares the recorded rectangles and colours with
 * values worked out by hand. The parameterised test covers geometry: each case gives a client size
 * and a direction, and the body checks the number of fills, the first two and the last. A separate
 * test follows the colour components down to their floor at zero. Both also read the colour
 * variables after the call, because the painter changes the caller's variables as it goes.
 */
#include "core/gradient/gradient.h"

#include "tests/support/recordingsurface.h"

#include <gtest/gtest.h>

using quiventa::Gradient;
using quiventa::Rgb;
using quiventa::testing::Fill;
using quiventa::testing::RecordingSurface;

namespace {

// One client size with the fills expected for it. The sizes are doubles because some cases need
// fractions to land exactly on a rounding tie.
struct GradientCase {
    const char *name;
    double width, height;
    bool topToBottom;
    // In painting order, not from top to bottom: with topToBottom false, first is the lowest band.
    // Each holds left, top, right, bottom and colour, with right and bottom as edges rather than
    // sizes.
    Fill first, second, last;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GradientCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GradientCase &c, std::ostream *os) { *os << c.name; }

class GradientBands : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientBands, PaintsSixtyThreeBandsFromBlueDown) {
    const GradientCase &c = GetParam();
    RecordingSurface surface(c.width, c.height);
    // Plain variables, not constants, since the call writes the stepped colour back into them.
    int red = 0, green = 0, blue = 255;
    Gradient(surface, red, green, blue, c.topToBottom);
    // An assertion that ends the test, because the lines below index up to fills[62].
    ASSERT_EQ(surface.fills.size(), 63u);
    EXPECT_EQ(surface.fills[0], c.first);
    EXPECT_EQ(surface.fills[1], c.second);
    EXPECT_EQ(surface.fills[62], c.last);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(green, 0);
    // The step is also taken after the last band: 255 - 63 * 4 = 3, while that band itself was
    // painted with 7.
    EXPECT_EQ(blue, 3);
}

// Band n has blue 255 - 4 * (n - 1), so band 63 has 255 - 248 = 7.
constexpr Rgb kBand1{0, 0, 255}, kBand2{0, 0, 251}, kBand63{0, 0, 7};

// The band height is the client height over 63, rounded before it is multiplied, so the rounding
// error adds up: 5775 / 63 = 91.67 gives 92, and the last band runs from 62 * 92 = 5704 to 63 * 92
// = 5796, past the area's end. Widths are rounded as well, 6141.4 to 6141. From the bottom the
// edges count back from the height: 385 - 6 = 379 for the first band, 385 - 63 * 6 = 7 for the
// last. Bands of no height are still recorded, so the count stays 63.
INSTANTIATE_TEST_SUITE_P(ClientSizes, GradientBands,
                         ::testing::Values(
                             // h = 6.11 rounded: rows 0 to 377 are painted, the last 7 are not.
                             GradientCase{"MainWindowInPixels",
                                          455,
                                          385,
                                          true,
                                          {0, 0, 455, 6, kBand1},
                                          {0, 6, 455, 12, kBand2},
                                          {0, 372, 455, 378, kBand63}},
                             // h = 6.51 rounded to 7: the last bands lie below the client area.
                             GradientCase{"Height410",
                                          455,
                                          410,
                                          true,
                                          {0, 0, 455, 7, kBand1},
                                          {0, 7, 455, 14, kBand2},
                                          {0, 434, 455, 441, kBand63}},
                             // Exact halves go to the even neighbour: 1.5 and 2.5 both give 2.
                             GradientCase{"HalfRoundsUpToEven",
                                          100,
                                          94.5,
                                          true,
                                          {0, 0, 100, 2, kBand1},
                                          {0, 2, 100, 4, kBand2},
                                          {0, 124, 100, 126, kBand63}},
                             GradientCase{"HalfRoundsDownToEven",
                                          100,
                                          157.5,
                                          true,
                                          {0, 0, 100, 2, kBand1},
                                          {0, 2, 100, 4, kBand2},
                                          {0, 124, 100, 126, kBand63}},
                             GradientCase{"BandsCollapseBelowHalfAUnit",
                                          100,
                                          31.5,
                                          true,
                                          {0, 0, 100, 0, kBand1},
                                          {0, 0, 100, 0, kBand2},
                                          {0, 0, 100, 0, kBand63}},
                             GradientCase{"EmptyClientArea",
                                          0,
                                          0,
                                          true,
                                          {0, 0, 0, 0, kBand1},
                                          {0, 0, 0, 0, kBand2},
                                          {0, 0, 0, 0, kBand63}},
                             GradientCase{"MainWindowInTwips",
                                          6825,
                                          5775,
                                          true,
                                          {0, 0, 6825, 92, kBand1},
                                          {0, 92, 6825, 184, kBand2},
                                          {0, 5704, 6825, 5796, kBand63}},
                             GradientCase{"AboutWindowCustomScale",
                                          6141.4,
                                          2453.7,
                                          true,
                                          {0, 0, 6141, 39, kBand1},
                                          {0, 39, 6141, 78, kBand2},
                                          {0, 2418, 6141, 2457, kBand63}},
                             GradientCase{"BottomToTop",
                                          455,
                                          385,
                                          false,
                                          {0, 379, 455, 385, kBand1},
                                          {0, 373, 455, 379, kBand2},
                                          {0, 7, 455, 13, kBand63}},
                             // Beyond the 16-bit edges of the original design: no wrap-around.
                             GradientCase{"HugeTwipsArea",
                                          600000,
                                          1000000,
                                          true,
                                          {0, 0, 600000, 15873, kBand1},
                                          {0, 15873, 600000, 31746, kBand2},
                                          {0, 62 * 15873, 600000, 63 * 15873, kBand63}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Start values that are not multiples of four apart from zero show the clamp: red goes 10, 6, 2
// and then 0 instead of -2, while green reaches 0 exactly and stays there.
TEST(GradientColours, EachComponentStepsDownByFourAndStopsAtZero) {
    RecordingSurface surface(10, 630);
    int red = 10, green = 8, blue = 255;
    Gradient(surface, red, green, blue, true);
    ASSERT_EQ(surface.fills.size(), 63u);
    EXPECT_EQ(surface.fills[0].colour, (Rgb{10, 8, 255}));
    EXPECT_EQ(surface.fills[1].colour, (Rgb{6, 4, 251}));
    EXPECT_EQ(surface.fills[2].colour, (Rgb{2, 0, 247}));
    EXPECT_EQ(surface.fills[3].colour, (Rgb{0, 0, 243}));
    // 58 steps down from the start: 255 - 58 * 4 = 23.
    EXPECT_EQ(surface.fills[58].colour, (Rgb{0, 0, 23}));
    EXPECT_EQ(red, 0);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(blue, 3);
}

} // namespace
