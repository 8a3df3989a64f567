#include "core/xbm/packeddigits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quiventa::PackedDigits;
using quiventa::XbmDigits;

// Every pair of digits the reader writes, in both orders around each
// other, comes back as it was, in half the room; the width goes with it.
TEST(PackedDigits, EveryPairComesBack) {
    const std::string alphabet = "0123456789ABCDEF";
    XbmDigits image;
    image.width = 37;
    for (const char high : alphabet)
        for (const char low : alphabet)
            image.digits += std::string{high, low};
    const PackedDigits packed = quiventa::packDigits(image);
    EXPECT_EQ(packed.bytes.size(), image.digits.size() / 2);
    EXPECT_EQ(packed.digitCount(), image.digits.size());
    EXPECT_EQ(quiventa::unpackDigits(packed), image);
}

TEST(PackedDigits, EmptyAndWidthOnly) {
    for (const std::int32_t width : {0, 8, quiventa::kMaxWidth}) {
        XbmDigits image;
        image.width = width;
        const PackedDigits packed = quiventa::packDigits(image);
        EXPECT_TRUE(packed.empty());
        EXPECT_EQ(quiventa::unpackDigits(packed), image) << width;
    }
}

// The first digit of a pair is the byte's high half: the packed bytes are
// the decoded bytes themselves.
TEST(PackedDigits, BytesAreTheDecodedBytes) {
    XbmDigits image;
    image.digits = "A50F";
    EXPECT_EQ(quiventa::packDigits(image).bytes, std::string("\xA5\x0F"));
}

} // namespace
