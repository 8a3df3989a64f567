// The reader's vector path: eight usual entries inside a line, " 0xHH,"
// each, checked and decoded in one go where the processor has the
// instructions for it (SSSE3 on x86, checked at run time). A version with
// AVX2's wider registers, sixteen entries at a time, was measured to gain
// nothing on top of this one, and is not kept.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#define QUIVENTA_X86 1
#include <tmmintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
// MSVC compiles any intrinsic without a switch; the run-time check decides.
#define QUIVENTA_TARGET_SSSE3
#define QUIVENTA_BLOCK_INLINE __forceinline
#else
#define QUIVENTA_TARGET_SSSE3 __attribute__((target("ssse3")))
#define QUIVENTA_BLOCK_INLINE inline __attribute__((always_inline))
#endif
#endif

namespace quiventa::reading {

// Bytes of input that one block covers and digits that it writes.
inline constexpr int kBlockEntries = 8;
inline constexpr int kBlockBytes = 6 * kBlockEntries;
inline constexpr int kBlockDigits = 2 * kBlockEntries;

enum class VectorPath { Plain, Ssse3 };

// The path that the reader takes: the vector one where the processor has
// it, unless the environment variable QUIVENTA_NO_SIMD is set to anything
// but the empty text (read once, at the first call), so that the plain
// path can be tested and measured on its own.
VectorPath vectorPath();

#ifdef QUIVENTA_X86

// Byte i of a block has role i % 6 in its entry " 0xHH,": the fixed bytes
// must be equal to these; the two digits (roles 3 and 4) are checked apart.
constexpr std::array<char, kBlockBytes> makeFixedBytes() {
    std::array<char, kBlockBytes> bytes{};
    for (int i = 0; i < kBlockBytes; ++i)
        bytes[i] = " 0x\0\0,"[i % 6];
    return bytes;
}
constexpr std::array<char, kBlockBytes> makeDigitPlaces() {
    std::array<char, kBlockBytes> places{};
    for (int i = 0; i < kBlockBytes; ++i)
        places[i] = i % 6 == 3 || i % 6 == 4 ? '\xFF' : '\0';
    return places;
}
inline constexpr auto kFixedBytes = makeFixedBytes();
inline constexpr auto kDigitPlaces = makeDigitPlaces();

// Output digit j is the second input digit of entry j / 2 for even j and the
// first for odd j: the reversed low nibble comes first. These pick, from
// each 16-byte third of the block, the digits that lie in it (0x80 gives 0).
constexpr std::array<std::array<char, 16>, 3> makeDigitPicks() {
    std::array<std::array<char, 16>, 3> picks{};
    for (int part = 0; part < 3; ++part)
        for (int j = 0; j < kBlockDigits; ++j) {
            const int source = 6 * (j / 2) + (j % 2 == 0 ? 4 : 3);
            picks[part][j] = source / 16 == part ? static_cast<char>(source % 16) : '\x80';
        }
    return picks;
}
inline constexpr auto kDigitPicks = makeDigitPicks();

// The output digit of each nibble value, its four bits reversed.
inline constexpr char kReversedHex[17] = "084C2A6E195D3B7F";

// Entries decoded from the start of a 48-byte block whose fixed bytes are
// `held` and whose digits are `hexadecimal` (one bit a byte each).
inline int leadingEntries(std::uint64_t held, unsigned hexadecimal) {
    const int shapeEntries = std::countr_zero(~held) / 6;
    const int digitEntries = std::countr_zero(~hexadecimal) / 2;
    return shapeEntries < digitEntries ? shapeEntries : digitEntries;
}

inline QUIVENTA_TARGET_SSSE3 __m128i loadBytes(const char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Which bytes of one third of the block hold what they must (the digit
// places always count as holding it), one bit a byte.
inline QUIVENTA_TARGET_SSSE3 std::uint64_t fixedBytesHeld(__m128i bytes, int part) {
    const __m128i held =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, loadBytes(kFixedBytes.data() + 16 * part)),
                     loadBytes(kDigitPlaces.data() + 16 * part));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(held)));
}

// The one match of the usual entry " 0xHH," on the vector path, which the
// rules' block decoder and the standard reader's reading of values share:
// for the kBlockEntries entries that may start at `text` (kBlockBytes
// readable), the sixteen digits in output order as their four-bit values (a
// decimal digit's low four bits, a letter's, either case, plus 9), which of
// them are hexadecimal digits (`hexadecimal`, a bit each) and which fixed
// bytes are where the shape has them (`held`); leadingEntries tells how many
// entries follow one another.
QUIVENTA_BLOCK_INLINE QUIVENTA_TARGET_SSSE3 __m128i usualDigitValues(const char *text,
                                                                     std::uint64_t &held,
                                                                     unsigned &hexadecimal) {
    const __m128i a = loadBytes(text), b = loadBytes(text + 16), c = loadBytes(text + 32);
    held = fixedBytesHeld(a, 0) | fixedBytesHeld(b, 1) << 16 | fixedBytesHeld(c, 2) << 32;
    const __m128i digits =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, loadBytes(kDigitPicks[0].data())),
                                  _mm_shuffle_epi8(b, loadBytes(kDigitPicks[1].data()))),
                     _mm_shuffle_epi8(c, loadBytes(kDigitPicks[2].data())));
    // Signed comparisons: bytes from 0x80 up are below '0' and below 'a'.
    const __m128i lower = _mm_or_si128(digits, _mm_set1_epi8(0x20));
    const __m128i decimal = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8('0' - 1)),
                                          _mm_cmplt_epi8(digits, _mm_set1_epi8('9' + 1)));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    hexadecimal = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(decimal, letter)));
    return _mm_add_epi8(_mm_and_si128(digits, _mm_set1_epi8(0x0F)),
                        _mm_and_si128(letter, _mm_set1_epi8(9)));
}

// The block decoders are inlined into the reader's loop, whose next block
// can then start while this one's checks are still running.
//
// Decodes the entries " 0xHH," that start at `text` (kBlockBytes readable),
// as many as follow one another from the start, up to kBlockEntries, and
// returns their number. Writes kBlockDigits bytes at `out`, of which the
// first two per decoded entry are its digits: the byte bit-reversed, upper
// case, as the rules give for such an entry. Only on VectorPath::Ssse3.
QUIVENTA_BLOCK_INLINE QUIVENTA_TARGET_SSSE3 int decodeBlockSsse3(const char *text, char *out) {
    unsigned hexadecimal = 0;
    std::uint64_t held = 0;
    const __m128i values = usualDigitValues(text, held, hexadecimal);
    const __m128i reversed =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kReversedHex)), values);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), reversed);

    // Entries count up to the first byte that breaks the shape.
    return leadingEntries(held, hexadecimal);
}

#endif // QUIVENTA_X86

} // namespace quiventa::reading
