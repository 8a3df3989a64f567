/*
 * Checks that startsAsXbmText tells an XBM image from other text by its first line: each table row
 * pairs a head with the expected answer, and one parameterised test compares the two.
 */
#include "core/xbm/xbmfiletype.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FileTypeCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters and
    // digits.
    const char *name;
    std::string head;
    bool xbm;
};

class XbmFileType : public testing::TestWithParam<FileTypeCase> {};

TEST_P(XbmFileType, FirstLineTells) {
    EXPECT_EQ(quiventa::startsAsXbmText(GetParam().head), GetParam().xbm) << GetParam().head;
}

// A bare "width" passes but "_width" with nothing before it does not, and the number must stand on
// the same line: "#define t_width\n12\n" is refused.
INSTANTIATE_TEST_SUITE_P(
    Heads, XbmFileType,
    testing::Values(
        FileTypeCase{"X11Bitmap", "#define escherknot_width 81\n#define escherknot_height 81\n",
                     true},
        FileTypeCase{"CrLfAndTabs", "#define\tt_width\t12\r\n", true},
        FileTypeCase{"ByteOrderMarkAndLeadingBlanks", "\xEF\xBB\xBF  #define b_width 8\n", true},
        FileTypeCase{"PlainWidthName", "#define width 16\n", true},
        FileTypeCase{"HeightFirst", "#define t_height 2\n#define t_width 12\n", false},
        FileTypeCase{"NoNumber", "#define t_width x\n", false},
        FileTypeCase{"NumberOnTheNextLine", "#define t_width\n12\n", false},
        FileTypeCase{"OnlySuffix", "#define _width 3\n", false},
        FileTypeCase{"WidthInsideTheName", "#define t_widths 3\n", false},
        FileTypeCase{"NoBlankAfterDefine", "#definet_width 3\n", false},
        FileTypeCase{"CommentFirst", "/* an XBM file */\n#define t_width 3\n", false},
        FileTypeCase{"XpmImage", "/* XPM */\nstatic char *x[] = {\n", false},
        FileTypeCase{"ShellScript", "#!/bin/sh\necho hi\n", false},
        FileTypeCase{"CutShort", "#define t_wid", false}, FileTypeCase{"Empty", "", false}),
    [](const testing::TestParamInfo<FileTypeCase> &info) { return std::string(info.param.name); });

} // namespace
