/*
 * Packs pairs of upper-case hexadecimal digits into bytes and spells them out again, both ways
 * from one digit table, so that unpacking gives back the digits and the width that were packed.
 */
#include "packeddigits.h"

#include <array>

namespace quiventa {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

constexpr std::array<std::uint8_t, 256> valueTable() {
    std::array<std::uint8_t, 256> values{};
    // Characters outside kDigits keep the value 0, so a lower-case 'a' would pack as 0 without an
    // error.
    for (int i = 0; i < 16; ++i)
        values[static_cast<unsigned char>(kDigits[i])] = static_cast<std::uint8_t>(i);
    return values;
}
constexpr std::array<std::uint8_t, 256> kValue = valueTable();

} // namespace

PackedDigits packDigits(const XbmDigits &image) {
    PackedDigits packed;
    packed.width = image.width;
    packed.bytes.resize(image.digits.size() / 2);
    const auto *in = reinterpret_cast<const unsigned char *>(image.digits.data());
    for (char &out : packed.bytes) {
        out = static_cast<char>(kValue[in[0]] << 4 | kValue[in[1]]);
        in += 2;
    }
    return packed;
}

XbmDigits unpackDigits(const PackedDigits &packed) {
    XbmDigits image;
    image.width = packed.width;
    image.digits.resize(packed.digitCount());
    char *out = image.digits.data();
    for (const char byte : packed.bytes) {
        // Unsigned first: where char is signed, 0xA3 would shift to a negative index.
        const auto b = static_cast<unsigned char>(byte);
        out[0] = kDigits[b >> 4];
        out[1] = kDigits[b & 15];
        out += 2;
    }
    return image;
}

} // namespace quiventa
