/*
 * Checks how a file's kind is told from its first bytes alone: one function says whether a head
 * starts as XBM text, the other names the kind of content. A table of short heads drives the first
 * through a parameterised suite, and a table of signatures and texts drives the second. In
 * between, the installed X11 bitmaps go through both, which must agree on each file. The tests
 * share no state and need no order.
 */
#include "core/xbm/xbmfiletype.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

struct FileTypeCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char *name;
    std::string head;
    bool xbm;
};

class XbmFileType : public testing::TestWithParam<FileTypeCase> {};

TEST_P(XbmFileType, FirstLineTells) {
    EXPECT_EQ(quiventa::startsAsXbmText(GetParam().head), GetParam().xbm) << GetParam().head;
}

// Rejected heads mostly miss a valid one by a single point: "width" alone and "t_width" pass, but
// "_width" and "t_widths" do not, and the number must stand on the same line.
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
        FileTypeCase{"CommentFirst", "/* an XBM file */\n#define t_width 3\n", true},
        FileTypeCase{
            "CommentsAndEmptyLines",
            "\xEF\xBB\xBF// made by hand\r\n\r\n/* one\n * two */ /**/\n\t#define t_width 3\n",
            true},
        FileTypeCase{"UnclosedComment", "/* #define t_width 3\n", false},
        FileTypeCase{"TextAfterComment", "/* x */ int t_width = 3;\n", false},
        FileTypeCase{"XpmImage", "/* XPM */\nstatic char *x[] = {\n", false},
        FileTypeCase{"ShellScript", "#!/bin/sh\necho hi\n", false},
        FileTypeCase{"CutShort", "#define t_wid", false}, FileTypeCase{"Empty", "", false}),
    [](const testing::TestParamInfo<FileTypeCase> &info) { return std::string(info.param.name); });

// The X11 bitmaps (package xbitmaps) are all XBM by their content, the
// licence comment before `terminal`'s first #define included.
TEST(XbmFileType, X11BitmapsAreXbm) {
    const std::filesystem::path folder = "/usr/include/X11/bitmaps";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no X11 bitmaps (package xbitmaps)";
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string head(quiventa::kXbmHeadBytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // A file shorter than the buffer ends the read early; without this cut its head would keep
        // trailing NUL bytes that are not in the file. One that cannot be opened gives an empty
        // head and fails below.
        head.resize(static_cast<std::size_t>(in.gcount()));
        EXPECT_TRUE(quiventa::startsAsXbmText(head)) << entry.path();
        EXPECT_EQ(quiventa::contentOf(head), quiventa::FileContent::Xbm) << entry.path();
        ++files;
    }
    // An empty folder would otherwise pass with nothing checked; 51 files is the least accepted.
    EXPECT_GT(files, 50);
}

// What a file that is not XBM is, by its first bytes.
TEST(XbmFileType, ContentNamesWhatAFileIs) {
    using quiventa::FileContent;
    // "ab\0cd" needs its length 5, or the string would end at the NUL as "ab". "\x7F" stands apart
    // from "ELF" because the E would be read as another hex digit. The last head stops two bytes
    // into a three-byte UTF-8 character and still counts as text.
    const std::pair<std::string, FileContent> cases[] = {
        {"", FileContent::Empty},
        {"#define t_width 8\n", FileContent::Xbm},
        {"hello, world\n\xC3\xA4\n", FileContent::Text},
        {"/* XPM */\nstatic char *x[] = {\n", FileContent::Xpm},
        {"\x89PNG\r\n\x1A\n\0\0", FileContent::Png},
        {"P1\n2 2\n", FileContent::Pnm},
        {"GIF89a\x01\0", FileContent::Gif},
        {"\xFF\xD8\xFF\xE0", FileContent::Jpeg},
        {"%PDF-1.4\n", FileContent::Pdf},
        {std::string("PK\x03\x04", 4), FileContent::Zip},
        {"\x1F\x8B\x08", FileContent::Gzip},
        {"\x7F"
         "ELF\x02",
         FileContent::Elf},
        {std::string("ab\0cd", 5), FileContent::Binary},
        {"a\xFE\xFE\xFE\xFE b", FileContent::Binary},
        {"text that ends cut \xE2\x82", FileContent::Text},
    };
    for (const auto &[head, content] : cases)
        EXPECT_EQ(quiventa::contentOf(head), content) << head;
}

} // namespace
