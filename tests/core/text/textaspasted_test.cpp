// textAsPasted against a plain one-pass reading of the same bytes, written
// from the rules alone: the fast conversion works in pieces of 64 KiB and
// stretch by stretch, and must read every byte string as the plain one
// does, wherever a piece's end falls.
#include "core/text/pastedtext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

using namespace quiventa;

namespace {

// One pass, byte by byte: a byte-order mark at the very start dropped; CR
// LF, a lone CR and a lone LF each one CR LF; a well-formed sequence
// (Unicode's table of well-formed byte sequences) kept, or one CR LF for
// U+2028, U+2029, U+FDD0 and U+FDD1; any other byte one U+FFFD.
std::string plainReading(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto in = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < bytes.size() && at(i) >= lo && at(i) <= hi;
    };
    std::string text;
    std::size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (i < bytes.size()) {
        const unsigned b = at(i);
        if (b == '\r' || b == '\n') {
            i += (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            text += "\r\n";
            continue;
        }
        std::size_t length = 0;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = in(i + 1, 0x80, 0xBF) ? 2 : 0;
        else if (b >= 0xE0 && b <= 0xEF) {
            const unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            length = in(i + 1, lo, hi) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            const unsigned lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            length = in(i + 1, lo, hi) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
        }
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const std::string_view sequence = bytes.substr(i, length);
        if (sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9" ||
            sequence == "\xEF\xB7\x90" || sequence == "\xEF\xB7\x91")
            text += "\r\n";
        else
            text += sequence;
        i += length;
    }
    return text;
}

int lineBreaks(const std::string &text) {
    int count = 0;
    for (std::size_t i = 0; (i = text.find("\r\n", i)) != std::string::npos; i += 2)
        ++count;
    return count;
}

// `plainStart` bytes at the start are known to be ASCII letters, which
// read as themselves: the plain reading starts after them.
void expectPlainReading(const std::string &bytes, const std::string &what,
                        std::size_t plainStart = 0) {
    const std::string expected =
        bytes.substr(0, plainStart) + plainReading(std::string_view(bytes).substr(plainStart));
    const std::string text = textAsPasted(bytes);
    ASSERT_EQ(lineBreaks(text), lineBreaks(expected)) << what;
    ASSERT_EQ(text, expected) << what;
    std::string storage;
    ASSERT_EQ(textAsPastedView(bytes, storage), expected) << what;
}

constexpr std::size_t kPiece = 1 << 16;

// Bytes of every kind the reading tells apart.
const std::string kPieces[] = {"0x01, ",
                               "a",
                               "\r\n",
                               "\r",
                               "\n",
                               "\r\r\n",
                               "\n\r",
                               "\xE2\x80\xA8",
                               "\xEF\xB7\x91",
                               "\xEF\xBB\xBF",
                               std::string(1, '\0'),
                               "\xC3\xA9",
                               "\xE2\x82\xAC",
                               "\xF0\x9F\x98\x80",
                               "\x80",
                               "\xC0\x80",
                               "\xE0\x80\x80",
                               "\xED\xA0\x80",
                               "\xF4\x90\x80\x80",
                               "\xFF",
                               "\xE2\x82",
                               "\xF0\x9F\x98",
                               "\xC3"};

} // namespace

// The reproduction: five lone CRs, then an LF, at bytes 65,535 to 65,540
// read as one break each, as a paste of them does, not one more.
TEST(TextAsPastedAcrossPieces, ACrRunThenLfAtThePieceEndReadsAsAPaste) {
    std::string bytes(65535, 'a');
    bytes += "\r\r\r\r\r\nb";
    EXPECT_EQ(lineBreaks(textAsPasted(bytes)), 5);
    expectPlainReading(bytes, "the reproduction");
}

// Runs of lone CRs of any length, ended by an LF or not, across the ends
// of the first pieces at every offset around them.
TEST(TextAsPastedAcrossPieces, CrRunsOfAnyLengthAcrossAnyPieceEnd) {
    for (const std::size_t run : {1, 2, 3, 4, 5, 6, 9, 17, 100})
        for (const std::size_t boundary : {kPiece, 2 * kPiece})
            for (std::size_t start = boundary - run - 2; start <= boundary + 1; ++start)
                for (const char *after : {"\n", "x", "\xC3\xA9", ""}) {
                    std::string bytes(start, 'a');
                    bytes.append(run, '\r').append(after).append(100, 'b');
                    expectPlainReading(bytes, "run " + std::to_string(run) + " at " +
                                                  std::to_string(start) + " before '" + after +
                                                  "'");
                }
}

// Random texts of a few pieces' length, and random short ones.
TEST(TextAsPastedAcrossPieces, RandomTextsReadAsThePlainReading) {
    std::mt19937 random(20261224);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t length =
            round < 40 ? kPiece * (1 + random() % 3) + random() % 64 : random() % 200;
        // Texts near the piece ends hold mostly what the reading tells apart.
        const unsigned plainShare = round < 40 ? 4 : 1;
        while (bytes.size() < length) {
            if (random() % (plainShare + 1) != 0)
                bytes.append(1 + random() % 300, 'a');
            else if (random() % 6 == 0)
                bytes += static_cast<char>(random() % 256);
            else if (random() % 5 == 0)
                bytes.append(1 + random() % 40, '\r');
            else
                bytes += kPieces[random() % std::size(kPieces)];
        }
        // The end of the first piece falling into a run of CRs and its LF.
        if (round < 40) {
            const std::size_t run = 1 + random() % 12;
            const std::size_t start = kPiece - run - 2 + random() % (run + 4);
            bytes.replace(start, run + 1, std::string(run, '\r') + "\n");
        }
        expectPlainReading(bytes, "round " + std::to_string(round));
    }
}

// Byte offsets of the bytes mapped into their text: at each boundary
// between two of the units a reading takes one at a time (an ASCII byte, a
// line break, a sequence, an invalid byte) the offset is the length of the
// text of the bytes before it; inside a unit, where that unit's text
// starts. And mapped back by byteOffsetsOfText, each lands where it began.
TEST(TextOffsetsOfBytes, FollowTheReadingUnitByUnit) {
    const char *const units[] = {"a",    "\r\n",     "\r", "\n", "\xC3\xA9", "\xE2\x80\xA8",
                                 "\xFF", "\xE2\x82", "x",  ","};
    std::mt19937 random(20270104);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = round % 5 == 0 ? "\xEF\xBB\xBF" : "";
        std::vector<std::size_t> starts;
        const std::size_t count = random() % 40;
        for (std::size_t i = 0; i < count; ++i) {
            starts.push_back(bytes.size());
            bytes += units[random() % std::size(units)];
        }
        const std::string text = textAsPasted(bytes);
        TextOffsetsOfBytes map(bytes);
        std::vector<std::size_t> textOffsets;
        for (std::size_t b = 0; b <= bytes.size(); ++b)
            textOffsets.push_back(map.textOffset(b));
        for (const std::size_t start : starts) {
            // A CR before an LF unit reads with it; a cut sequence with
            // what follows it.
            const std::string before = bytes.substr(0, start);
            if ((!before.empty() && before.back() == '\r' && bytes[start] == '\n') ||
                (before.size() >= 2 && before.substr(before.size() - 2) == "\xE2\x82"))
                continue;
            EXPECT_EQ(textOffsets[start], textAsPasted(before).size())
                << "round " << round << ", byte " << start;
        }
        EXPECT_EQ(textOffsets.back(), text.size()) << "round " << round;
        std::vector<std::size_t> back = textOffsets;
        byteOffsetsOfText(bytes, back);
        // The text's start is after the byte-order mark.
        const std::size_t mark = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        for (std::size_t b = 0; b <= bytes.size(); ++b)
            EXPECT_LE(back[b], std::max(b, mark)) << "round " << round << ", byte " << b;
        // A unit that starts text of its own maps back to its start, by
        // byteOffsetsOfText and by the map's own way back, asked in turn
        // with the way there as the check asks them.
        TextOffsetsOfBytes both(bytes);
        for (const std::size_t start : starts) {
            if (start == 0 || textOffsets[start] == textOffsets[start - 1])
                continue;
            EXPECT_EQ(back[start], start) << "round " << round;
            EXPECT_EQ(both.byteOffset(textOffsets[start]), start) << "round " << round;
            EXPECT_EQ(both.textOffset(start), textOffsets[start]) << "round " << round;
        }
    }
}
