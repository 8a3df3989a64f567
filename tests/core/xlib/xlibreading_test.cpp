// The standard reading made here (readXbmAsXlib) against libX11's own
// XReadBitmapFileData: on a table of inputs at each of Xlib's rules, on
// every file of the crafted corpora and of the X11 bitmaps, and on
// generated inputs; with the places of the values, and a stop on request.
// Registered twice, the second time with QUIVENTA_NO_SIMD set, so that
// the plain path is held to libX11 as well as the vector one.
#include "core/work/workprogress.h"
#include "core/xlib/libx11reader.h"
#include "core/xlib/standardreader.h"
#include "core/xlib/xlibheader.h"
#include "core/xlib/xlibreading.h"
#include "tests/support/standardcomparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

using namespace quiventa;
using namespace std::string_view_literals;

namespace {

// The sizes are passed as text so that a case can give ones no int holds, such as
// 99999999999999999999. A declaration passed in has to bring its own line feed. Without one,
// whatever the caller appends lands on the declaration's line, as the case "values on the
// declaration line" does on purpose.
std::string header(const std::string &width, const std::string &height,
                   const std::string &declaration = "static unsigned char t_bits[] = {\n") {
    return "#define t_width " + width + "\n#define t_height " + height + "\n" + declaration;
}

// Makes no check itself: it returns the difference between the two readings as text, and "" when
// they agree. The caller compares with "", so a failure shows the difference at the caller's own
// line, where the case or file is known.
std::string expectSame(const std::string &bytes) {
    const StandardReading own = readXbmAsXlib(bytes);
    const StandardReading xlib = readXbmWithLibX11(bytes);
    return quiventa::testing::readingDifference(own, xlib);
}

// One row of the table below: a whole input, header and data together, with the outcome both
// readers must reach.
struct Case {
    const char *name;
    std::string bytes;
    // What the reading must be, so that a case tests the rule it names and
    // not only that both readers agree.
    bool ok;
};
// GoogleTest finds this by the argument's type and prints the name in place of a dump of the
// struct's bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Holds no state; TEST_P needs a class of its own to bind the table to.
class SameAsLibX11 : public ::testing::TestWithParam<Case> {};

TEST_P(SameAsLibX11, OnRule) {
    const Case &c = GetParam();
    // Agreement alone would pass if both readers went wrong in the same way, so the outcome is
    // also held to the one written in the table.
    EXPECT_EQ(expectSame(c.bytes), "");
    const StandardReading own = readXbmAsXlib(c.bytes);
    EXPECT_EQ(own.ok, c.ok) << own.failure;
    // The two fields must tell the same story: a refusal is named exactly when the reading is not
    // ok.
    EXPECT_EQ(own.refusal == StandardRefusal::None, own.ok);
}

// Makes a static short array with just as many values as the size needs. A row takes its whole
// bytes, plus one of padding when the width's last 16 bits are filled by 8 or fewer, so a row is
// always an even number of bytes and two of them make one value.
std::string shortData(int width, int height) {
    std::string s =
        header(std::to_string(width), std::to_string(height), "static short t_bits[] = {\n");
    // Width 17, height 3: (17 + 7) / 8 = 3 bytes, and 17 % 16 = 1 adds one, so 4 * 3 / 2 = 6
    // values. Width 9 gives 2 bytes and no padding, since 9 is not below 9, so 2 * 3 / 2 = 3
    // values.
    const int values = ((width + 7) / 8 + ((width % 16) && (width % 16) < 9 ? 1 : 0)) * height / 2;
    for (int i = 0; i < values; ++i)
        s += " 0x" + std::to_string(1000 + i * 37) + (i + 1 < values ? "," : "};\n");
    return s;
}

// The sound file that many cases alter. Its first 17 characters are "#define t_width 8" without
// the line feed, so substr(17) drops that define and lets a case put its own in front; the line
// feed left over makes an empty line.
const std::string kTwoBytes = header("8", "2") + " 0x01, 0x02 };\n";

// In the wrapping cases only the low 32 bits count: 4294967304 is 2^32 + 8 and so a width of 8,
// and 0x123456789012345678 keeps 0x12345678, which is positive, while a run ending in 92345678
// turns negative and is refused. String literals are broken after an escape such as \xA9 so that a
// hex digit following it is not taken into the escape. The sv literals keep text after a NUL,
// which a plain char pointer would cut off.
INSTANTIATE_TEST_SUITE_P(
    Rules, SameAsLibX11,
    ::testing::Values(
        Case{"plain", kTwoBytes, true},
        Case{"hot spot",
             "#define t_width 8\n#define t_height 1\n#define t_x_hot 3\n#define t_y_hot 7\n"
             "static char t_bits[] = {\n 0x0f };\n",
             true},
        Case{"hot spot names",
             "#define x_hot 1\n#define _hot 2\n#define hot 3\n#define xx_hot 4\n"
             "#define ay_hot 5\n#define y_hotx 6\n" +
                 kTwoBytes,
             true},
        Case{"hot spot beyond int",
             "#define t_x_hot 99999999999\n#define t_y_hot -99999999999\n" + kTwoBytes, true},
        Case{"names without prefix",
             "#define width 8\n#define height 1\nstatic char bits[] = {\n0x3,\n", true},
        Case{"no space after define",
             "#definet_width 8\n#define  t_height\t1\n"
             "static char t_bits[] = {\n 0x1,\n",
             true},
        Case{"space before define", "  #define t_width 8\n" + kTwoBytes.substr(17), false},
        Case{"number then text",
             "#define t_width 8px\n#define t_height 1.5\n"
             "static char t_bits[] = {\n 1 ",
             true},
        Case{"signed numbers",
             "#define t_width +8\n#define t_height +1\nstatic char t_bits[] = {\n 1 ", true},
        Case{"negative width", header("-8", "1") + " 0x01 };\n", false},
        Case{"width beyond int wraps", header("4294967304", "2") + " 0x01, 0x02 };\n", true},
        Case{"width beyond long", header("99999999999999999999", "2") + " 0x01, 0x02 };\n", false},
        Case{"width wrapping the row count", header("-7", "3") + " 0x01, 0x02 };\n", false},
        Case{"zero width", header("0", "2") + " 0x01, 0x02 };\n", false},
        Case{"no height", "#define t_width 8\nstatic char t_bits[] = {\n 0x01 };\n", false},
        Case{"width given twice", "#define t_width 99\n" + kTwoBytes, true},
        Case{"size after the declaration",
             "static char t_bits[] = {\n#define t_width 8\n#define t_height 1\n 0x01 };\n", false},
        Case{"no declaration", "#define t_width 8\n#define t_height 1\n", false},
        Case{"empty", "", false}, Case{"byte-order mark", "\xEF\xBB\xBF" + kTwoBytes, false},
        Case{"byte-order mark on a comment", "\xEF\xBB\xBF/* x */\n" + kTwoBytes, true},
        Case{"carriage returns only",
             "#define t_width 8\r#define t_height 1\rstatic char t_bits[] = {\r 0x01 };\r", false},
        Case{"carriage returns and line feeds",
             "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n 0x01,\r\n"
             " 0x02 };\r\n",
             true},
        Case{"static char", header("8", "1", "static char t_bits[] = {\n") + "0x1,", true},
        Case{"static short", header("16", "1", "static short t_bits[] = {\n") + "0x1234,", true},
        Case{"declaration without spaces", header("8", "1", "staticchar t_bits[]={\n") + "0x1,",
             false},
        Case{"declaration with few spaces", header("8", "1", "static  char t_bits[] ={\n") + "0x1,",
             true},
        Case{"declaration glued", header("8", "1", "staticunsigned   chart_bits[]\n") + "0x1,",
             true},
        Case{"bits without brackets' part",
             header("8", "1", "static char t_bits [] = {\n") + "0x1,", false},
        Case{"name bits[] alone", header("8", "1", "static char bits[] = {\n") + "0x1,", true},
        Case{"const declaration", header("8", "1", "static const char t_bits[] = {\n") + "0x1,",
             false},
        Case{"declaration then another",
             header("8", "1", "static char t_map[] = {\nstatic char t_bits[] = {\n") + "0x1,",
             true},
        Case{"values on the declaration line",
             header("8", "1", "static char t_bits[] = { 0x1, ") + "0x2,\n", false},
        Case{"a line of 252 characters", std::string(252, '/') + "\n" + kTwoBytes, true},
        Case{"a line of 253 characters", std::string(253, '/') + "\n" + kTwoBytes, false},
        Case{"a line of 254 characters", std::string(254, '/') + "\n" + kTwoBytes, false},
        Case{"a line of 1000 characters", std::string(1000, ' ') + "\n" + kTwoBytes, false},
        Case{"a long line cut by a NUL",
             std::string(10, '/') + '\0' + std::string(300, '/') + "\n" + kTwoBytes, true},
        Case{"a long line at the end", kTwoBytes + std::string(300, '/'), true},
        Case{"a long line of data", header("8", "2") + std::string(400, ' ') + "0x1, 0x2,", true},
        Case{"NUL in a define", std::string("#define t_width 8\0 junk\n"sv) + kTwoBytes.substr(17),
             true},
        Case{"NUL before a define", std::string("\0#define t_width 9\n"sv) + kTwoBytes, true},
        Case{"NUL in values", header("8", "2") + std::string("0\0x1\0, 0x\0002,"sv), true},
        Case{"bytes above 127 in values",
             header("8", "2") + "0x\xC3\xA9"
                                "1\xFF, \x80"
                                "2,",
             true},
        Case{"capital X and no prefix", header("8", "3") + "0X1F, 1f, x,  ab ,", true},
        Case{"digits joined across other bytes", header("8", "2") + "0x1g2;3, 4.5\r6\v7\f8 ", true},
        Case{"each delimiter", header("8", "5") + "1 2\t3\n4,5}", true},
        Case{"delimiters before the first digit", header("8", "1") + " , } \n\t ,, 0x41 ", true},
        Case{"last value without delimiter", header("8", "2") + "0x01, 0x02", false},
        Case{"data ends", header("8", "3") + "0x01, 0x02 };\n", false},
        Case{"data goes on", header("8", "1") + "0x01, 0x02, 0x03 };\n", true},
        Case{"seven digits", header("8", "1") + "0xFFFFFFF,", true},
        Case{"largest int", header("8", "1") + "0x7FFFFFFF,", true},
        Case{"negative int", header("8", "2") + "0x01, 0x80000000,", false},
        Case{"nine digits", header("8", "1") + "0xFFFFFFFFF,", false},
        Case{"long run wrapping to positive", header("8", "1") + "0x123456789012345678,", true},
        Case{"long run wrapping to negative", header("8", "1") + "0x1234567890ABCDEF92345678,",
             false},
        Case{"short high byte", header("16", "1", "static short t_bits[] = {\n") + "0x12345,",
             true},
        Case{"short width 1 padded", shortData(1, 3), true},
        Case{"short width 8 padded", shortData(8, 3), true},
        Case{"short width 9 unpadded", shortData(9, 3), true},
        Case{"short width 16", shortData(16, 3), true},
        Case{"short width 17 padded", shortData(17, 3), true},
        Case{"short width 24 padded", shortData(24, 3), true},
        Case{"short width 25 unpadded", shortData(25, 2), true},
        Case{"short data ends", shortData(24, 3).substr(0, shortData(24, 3).size() - 12), false},
        Case{"size the text cannot hold", header("8", "1000") + "0x01,", false},
        Case{"height beyond the count", header("8", "2147483647") + "0x01,", false},
        Case{"values across blocks",
             header("8", "2") + std::string(61, ' ') + "0x01" + std::string(60, '\r') + "2," +
                 std::string(63, 'z') + "3" + std::string(64, '.') + "4" + std::string(64, ' '),
             true}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, and must differ within the
        // suite. Two case names that differ only in spaces or punctuation would become the same
        // name here.
        std::string name = info.param.name;
        // The cast matters for a char of negative value, for which isalnum is undefined.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Binary mode keeps CR LF pairs and other control bytes as they are in the file; on Windows text
// mode would change them before either reader saw them.
std::string fileBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every crafted file the project keeps, and the X11 bitmaps where the
// Debian package xbitmaps is installed.
TEST(SameAsLibX11Files, EveryCraftedFile) {
    const std::filesystem::path top = QUIVENTA_SOURCE_DIR;
    std::vector<std::filesystem::path> folders{top / "tests/cli/files", "/usr/include/X11/bitmaps"};
    // Takes the folders directly under fuzz/corpus, one level deep. The iterator throws if
    // fuzz/corpus itself is absent, so that folder is required, unlike the X11 one.
    for (const auto &entry : std::filesystem::directory_iterator(top / "fuzz/corpus"))
        if (entry.is_directory())
            folders.push_back(entry.path());
    int files = 0, read = 0;
    for (const auto &folder : folders) {
        // Passes over the X11 bitmaps on a machine that does not have them.
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string bytes = fileBytes(entry.path());
            EXPECT_EQ(expectSame(bytes), "") << entry.path();
            ++files;
            read += readXbmAsXlib(bytes).ok ? 1 : 0;
        }
    }
    // Floors against a test that passes on nothing: moved or emptied folders would leave no file
    // to compare, and files that are all refused would leave the values unread.
    EXPECT_GT(files, 100);
    EXPECT_GT(read, 30);
}

// Inputs made of the pieces Xlib's reading cares about, joined at random
// (the same every run): header lines and their near misses, then values,
// delimiters, the bytes passed over and long digit runs.
std::string generatedInput(std::mt19937 &random) {
    // The whole list is built before one piece is picked, so each number() and usual() in it draws
    // from random even when its piece is not chosen. Adding or moving a piece therefore changes
    // every input generated after it.
    const auto pick = [&random](const std::vector<std::string> &pieces) {
        return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    };
    // Both ends are included.
    const auto number = [&random](int from, int to) {
        return std::to_string(std::uniform_int_distribution<int>(from, to)(random));
    };
    // " 0xHH," as the usual layout has it, which the vector path reads in runs.
    const auto usual = [&random] {
        // The entry is always six characters, as in " 0x0f,", and with the closing NUL takes seven
        // of the eight.
        char entry[8];
        std::snprintf(entry, sizeof entry, " 0x%02x,",
                      std::uniform_int_distribution<int>(0, 255)(random));
        return std::string(entry);
    };
    std::string s;
    // None to four lines ahead of the real size: sizes that are too small or negative, a define
    // without a number, a define behind a byte-order mark.
    const int lines = std::uniform_int_distribution<int>(0, 4)(random);
    for (int i = 0; i < lines; ++i)
        s += pick({"#define a_width " + number(-2, 40) + "\n",
                   "#define a_height " + number(0, 6) + "\n",
                   "#define a_x_hot " + number(-3, 9) + "\n", "/* c */\n", "#define a_width\n",
                   "\xEF\xBB\xBF#define a_width 8\n", "#define a_height 2\r\n", "\n"});
    // Comes after the random lines because a later define replaces an earlier one, so a stray size
    // above does not decide the picture. The sizes are small, at most 40 by 6 or 30 bytes, so that
    // the pieces below often suffice to fill them.
    s += "#define a_width " + number(1, 40) + "\n#define a_height " + number(1, 6) + "\n";
    // The last choice has no line feed, so the pieces that follow belong to the declaration's line
    // until one brings a line feed. The one with a space before the brackets is no declaration to
    // Xlib.
    s += pick({"static char a_bits[] = {\n", "static unsigned char a_bits[] = {\r\n",
               "static short a_bits[] = {\n", "static short a_bits[] = { 0x1,\n",
               "static char a_bits [] = {\n", "static char a_bits[] = {"});
    // Pieces listed twice come up twice as often. They are joined without regard to values, so
    // "1", "g" and "ff," may together make the one value 0x1ff. The last piece is a run of six
    // usual entries, 36 bytes, to give the vector path something to run on.
    const int pieces = std::uniform_int_distribution<int>(0, 400)(random);
    for (int i = 0; i < pieces; ++i)
        s += pick({"0x",
                   "0x",
                   "0X",
                   "x",
                   "1",
                   "a",
                   "F",
                   "9",
                   "00",
                   "ff",
                   ",",
                   ",",
                   " ",
                   " ",
                   "\n",
                   "\r",
                   "\t",
                   "}",
                   "{",
                   ";",
                   std::string(1, '\0'),
                   "\xFF",
                   "\x80",
                   "g",
                   "\v",
                   "0x7fffffff,",
                   "0x80000000",
                   "123456789abcdef",
                   " 0x" + number(0, 255) + ",",
                   usual(),
                   usual(),
                   usual() + usual() + usual() + usual() + usual() + usual()});
    return s;
}

// Stops at the first difference, printing the input with its control bytes escaped. The seed fixes
// the sequence, but the standard leaves the distributions' results to each library, so an input's
// number means the same input only under the same library.
TEST(SameAsLibX11Generated, ThousandsOfInputs) {
    std::mt19937 random(29);
    int read = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string bytes = generatedInput(random);
        const std::string difference = expectSame(bytes);
        ASSERT_EQ(difference, "") << "input " << i << ": " << ::testing::PrintToString(bytes);
        read += readXbmAsXlib(bytes).ok ? 1 : 0;
    }
    // Both outcomes are common among them.
    EXPECT_GT(read, 600);
    // Between a tenth and nine tenths must be read. A change to the pieces that makes nearly all
    // inputs refused, or nearly all read, fails here instead of quietly thinning the test.
    EXPECT_LT(read, 5400);
}

// The cast keeps bytes above 127 in the range isxdigit accepts.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// Only these five end a value. A semicolon, a carriage return or an opening brace does not: it is
// passed over, and the digits on both sides of it join.
bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '}'; }

// Each value's place: its first digit, the delimiter that ended it, and
// the bytes between passed over; the digits in it make the byte read. And
// the places are those of Xlib's value rule as the check reads it, one
// value at a time (xlibNextValue), which the vector reading must match.
void expectPlacesHold(const std::string &bytes) {
    StandardPlaces places;
    const StandardReading reading = readXbmAsXlib(bytes, &places);
    // Read separately from the reading under test, to know where the data must start, whether the
    // array is of shorts and how many bytes it needs.
    const XlibHeader h = xlibReadHeader(bytes);
    // With no array found there is no data, and the start must say so with npos.
    if (h.stop != XlibHeader::Stop::ArrayFound) {
        EXPECT_EQ(places.dataStart, std::string::npos);
        return;
    }
    EXPECT_EQ(places.dataStart, h.dataOffset);
    // Each value is looked for from the end of the one before, so one wrong place would also upset
    // the values after it; hence the ASSERT on the delimiter.
    std::size_t previous = places.dataStart;
    for (std::size_t i = 0; i < places.values.size(); ++i) {
        // A half-open range that takes in the delimiter: end is one past it, so the delimiter is
        // at end - 1 and the value's own bytes stop before that.
        const auto [begin, end] = places.values[i];
        std::size_t firstDigit = 0;
        const std::size_t delimiter = xlibNextValue(bytes, previous, &firstDigit);
        ASSERT_NE(delimiter, std::string::npos) << i;
        EXPECT_EQ(firstDigit, begin) << i;
        EXPECT_EQ(delimiter + 1, end) << i;
        // These two have to stop the function, since the lines below index bytes at begin and end
        // - 1.
        ASSERT_LT(begin, end);
        ASSERT_LE(end, bytes.size());
        EXPECT_TRUE(isHex(bytes[begin]));
        EXPECT_TRUE(isDelimiter(bytes[end - 1]));
        // What lies between two values may be delimiters or bytes passed over, but no hex digit,
        // which would have begun the value sooner.
        for (std::size_t p = previous; p < begin; ++p)
            EXPECT_FALSE(isHex(bytes[p])) << p;
        // Unsigned, so a long run of digits drops its upper ones without undefined behaviour; the
        // byte compared below needs only the last two.
        std::uint32_t value = 0;
        // p + 1 < end leaves out the delimiter. In "0x1g2;3," the x, the g and the semicolon add
        // nothing, and the digits make 0x0123, whose byte is 0x23.
        for (std::size_t p = begin; p + 1 < end; ++p) {
            EXPECT_FALSE(isDelimiter(bytes[p])) << p;
            if (isHex(bytes[p]))
                value = value << 4 | static_cast<std::uint32_t>(
                                         std::stoi(std::string(1, bytes[p]), nullptr, 16));
        }
        // Only in a char array does value i make byte i. A short stands for two bytes, of which
        // one may be padding, so its index does not match.
        if (reading.ok && !h.shorts) {
            EXPECT_EQ(reading.data[i], value & 0xFF) << i;
        }
        previous = end;
    }
    if (reading.ok) {
        // A short covers two bytes, so the count is halved and rounded up: an allocation of 6
        // bytes takes 3 values. A refused reading may have fewer places, so its count is not
        // checked.
        EXPECT_EQ(places.values.size(), h.shorts ? (h.allocation + 1) / 2 : h.allocation);
    }
}

TEST(StandardPlaces, OfEachValue) {
    // Three values ended by three delimiters: a comma, a space and a line feed. The brace before
    // the 7 is only one more delimiter and does not end the data.
    const std::string bytes = header("8", "3") + " 0x01,\r\n\t0X2f }  7\n";
    StandardPlaces places;
    ASSERT_TRUE(readXbmAsXlib(bytes, &places).ok);
    const std::size_t data = bytes.find(" 0x01");
    EXPECT_EQ(places.dataStart, data);
    ASSERT_EQ(places.values.size(), 3u);
    // A value begins at the 0 of its 0x, since that 0 is itself a hex digit. From there "0x01," is
    // five bytes, which puts the end at data + 6.
    EXPECT_EQ(places.values[0].begin, data + 1);
    EXPECT_EQ(places.values[0].end, data + 6);
    EXPECT_EQ(places.values[1].begin, bytes.find("0X2f"));
    EXPECT_EQ(places.values[1].end, bytes.find("0X2f") + 5);
    EXPECT_EQ(places.values[2].begin, bytes.find('7'));
    // The line feed that ends the 7 is the text's last byte, so the end equals the size: the upper
    // limit expectPlacesHold allows.
    EXPECT_EQ(places.values[2].end, bytes.size());

    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i)
        expectPlacesHold(generatedInput(random));
}

TEST(StandardRefusals, NamedAndPlaced) {
    const StandardReading negative = readXbmAsXlib(header("8", "2") + "0x01, 0x80000000,");
    EXPECT_EQ(negative.refusal, StandardRefusal::ValueTooLarge);
    // "0x01, " is six characters, so the refusal is placed at the first digit of the value at
    // fault, not at its end or at the start of the data.
    EXPECT_EQ(negative.failureOffset, header("8", "2").size() + 6);
    const StandardReading marked = readXbmAsXlib("\xEF\xBB\xBF" + kTwoBytes);
    EXPECT_EQ(marked.refusal, StandardRefusal::MarkedDefine);
    // The offset is that of the mark, not of the # three bytes after it.
    EXPECT_EQ(xlibReadHeader("\xEF\xBB\xBF" + kTwoBytes).markedDefineOffset, 0u);
    // Cutting six characters leaves " 0x01, 0x": the second value has its digit 0 but no
    // delimiter, so it does not count.
    EXPECT_EQ(readXbmAsXlib(kTwoBytes.substr(0, kTwoBytes.size() - 6)).refusal,
              StandardRefusal::DataEnds);
    EXPECT_EQ(readXbmAsXlib(header("8", "1000") + "1,").refusal, StandardRefusal::SizeBeyondText);
    EXPECT_EQ(readXbmAsXlib(header("-7", "3") + "1,").refusal, StandardRefusal::CountWraps);
    // The limit on a line's length applies to the header's lines; the table has longer lines among
    // the data that are read.
    EXPECT_EQ(readXbmAsXlib(std::string(300, ' ')).refusal, StandardRefusal::LineTooLong);
    EXPECT_EQ(readXbmAsXlib("#define t_height 1\nstatic char t_bits[] = {\n1,").refusal,
              StandardRefusal::NoWidth);
    EXPECT_EQ(readXbmAsXlib("#define t_width 1\nstatic char t_bits[] = {\n1,").refusal,
              StandardRefusal::NoHeight);
    EXPECT_EQ(readXbmAsXlib("#define t_width 1\n").refusal, StandardRefusal::NoDeclaration);
}

// A large text, read as libX11 reads it, and stopped on request.
TEST(StandardReadingLarge, SameAsLibX11AndStops) {
    // 4096 / 8 = 512 bytes a row, times 1024 rows, is the 512 * 1024 values the loop writes. Each
    // value is two digits, twelve to a line, and the last one's comma is enough to end it.
    std::string bytes = header("4096", "1024");
    for (int i = 0; i < 512 * 1024; ++i)
        bytes += " 0x" + std::to_string(10 + i % 90) + (i % 12 == 11 ? ",\n" : ",");
    EXPECT_EQ(expectSame(bytes), "");
    std::stop_source stop;
    // Requested before the reading starts, so the outcome does not hang on timing.
    stop.request_stop();
    EXPECT_THROW(readXbmAsXlib(bytes, nullptr, WorkProgress(stop.get_token())), WorkCancelled);
}

// The standard reader of each kind gives, beside the caller, what its
// reading in the caller's thread gives: on a text large enough for a
// thread of its own (the own kind), and through libX11.
TEST(StandardReaderKinds, BesideTheCallerAsInIt) {
    std::string bytes = header("2048", "700");
    for (int i = 0; i < 256 * 700; ++i)
        bytes += " 0x" + std::to_string(10 + i % 90) + (i % 12 == 11 ? ",\n" : ",");
    // 256 * 700 = 179200 entries of six characters make 1075200, just over the 1048576 asked for.
    // A smaller picture would fail here and not go on to test a reading in the caller's thread by
    // mistake.
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);
    for (const StandardReaderKind kind : {StandardReaderKind::Xlib, StandardReaderKind::Own}) {
        // The kind is a setting outside the reader: neither begin nor readStandardXbm is told it,
        // so it must be set before both. It stays set after the test, on the last kind of the
        // loop.
        ASSERT_TRUE(setStandardReaderKind(kind));
        EXPECT_EQ(standardReaderKind(), kind);
        const StandardReading expected =
            kind == StandardReaderKind::Own ? readXbmAsXlib(bytes) : readXbmWithLibX11(bytes);
        // Two refusals alike would also compare as equal, so the expected reading must be a sound
        // one.
        ASSERT_TRUE(expected.ok) << expected.failure;
        StandardReader reader;
        const bool beside = reader.begin(bytes);
        // The own kind must start beside the caller on a text this large. The Xlib kind may
        // decline, and finish must still give the same reading.
        EXPECT_TRUE(beside || kind == StandardReaderKind::Xlib);
        EXPECT_EQ(quiventa::testing::readingDifference(reader.finish(), expected), "");
        EXPECT_EQ(quiventa::testing::readingDifference(readStandardXbm(bytes), expected), "");
    }
}

} // namespace
