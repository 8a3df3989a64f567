// libX11's reading in a helper process (LibX11Reader) against the same
// reading in-process (readXbmWithLibX11), on texts that Xlib reads,
// refuses, stops reading early, or reads through more than the pipes hold;
// and the check of a file against the check of its text. A program of its own: the helper is only
// used by a process that has never had a second thread.
#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/text/pastedtext.h"
#include "core/xlib/libx11reader.h"
#include "core/xlib/standardreader.h"
#include "tests/support/checkof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace quiventa;
using quiventa::testing::checkOf;

namespace {

std::string xbm(int width, int height, const std::string &tail = "};\n") {
    std::string s = "#define t_width " + std::to_string(width) + "\n#define t_height " +
                    std::to_string(height) + "\nstatic unsigned char t_bits[] = {\n";
    const int bytes = (width + 7) / 8 * height;
    for (int i = 0; i < bytes; ++i) {
        char entry[8];
        std::snprintf(entry, sizeof entry, " 0x%02x%s", (i * 37 + i / 7) & 0xFF,
                      i + 1 < bytes ? "," : "");
        s += entry;
        if (i % 12 == 11)
            s += "\n";
    }
    return s + tail;
}

struct ReaderCase {
    const char *name;
    std::string bytes;
};
void PrintTo(const ReaderCase &c, std::ostream *os) { *os << c.name; }

class StandardReaderTest : public ::testing::TestWithParam<ReaderCase> {};

void expectSameReading(const StandardReading &got, const StandardReading &expected) {
    EXPECT_EQ(got.ok, expected.ok);
    EXPECT_EQ(got.failure, expected.failure);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_EQ(got.xHot, expected.xHot);
    EXPECT_EQ(got.yHot, expected.yHot);
    EXPECT_EQ(got.data, expected.data);
}

TEST_P(StandardReaderTest, HelperReadsAsXlibInProcess) {
    const ReaderCase &c = GetParam();
    const StandardReading expected = readXbmWithLibX11(c.bytes);
    LibX11Reader reader;
    const bool refusedBefore = c.bytes.find("t_width 99999") != std::string::npos;
    EXPECT_EQ(reader.begin(c.bytes), !refusedBefore);
    expectSameReading(reader.finish(), expected);

    // The same bytes as a file that the helper reads itself.
    const auto path = std::filesystem::temp_directory_path() /
                      ("standardreader_fd_" + std::to_string(::getpid()) + ".xbm");
    std::ofstream(path, std::ios::binary) << c.bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::filesystem::remove(path); // read through the descriptor, not the name
    LibX11Reader fromFile;
    EXPECT_EQ(fromFile.begin(c.bytes, fd), !refusedBefore);
    const StandardReading read = fromFile.finish();
    ::close(fd);
    expectSameReading(read, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StandardReaderTest,
    ::testing::Values(
        ReaderCase{"small", xbm(16, 2)},
        ReaderCase{"hot spot",
                   "#define t_width 8\n#define t_height 1\n#define t_x_hot 3\n#define t_y_hot 0\n"
                   "static char t_bits[] = { 0x0f };\n"},
        ReaderCase{"not xbm", "hello\n"}, ReaderCase{"empty", ""},
        ReaderCase{"data missing", xbm(16, 2, "").substr(0, 80)},
        // Declares far more than the text holds: refused before reading.
        ReaderCase{"size the text cannot hold", xbm(8, 1).replace(16, 1, "99999")},
        // Several megabytes, more than both pipes hold.
        ReaderCase{"larger than the pipes", xbm(2048, 1024)},
        // Xlib stops at the last byte; megabytes follow that it never reads.
        ReaderCase{"stops before the end", xbm(64, 4, "};\n" + std::string(4 << 20, ' '))}),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A program started with SIGCHLD ignored cannot wait for its helper; the
// reading is the same.
TEST(StandardReaderSignals, ReadsWithChildSignalsIgnored) {
    const std::string bytes = xbm(64, 32);
    const StandardReading expected = readXbmWithLibX11(bytes);
    const auto before = std::signal(SIGCHLD, SIG_IGN);
    LibX11Reader reader;
    EXPECT_TRUE(reader.begin(bytes));
    const StandardReading got = reader.finish();
    std::signal(SIGCHLD, before);
    EXPECT_TRUE(got.ok) << got.failure;
    EXPECT_EQ(got.data, expected.data);
}

// The file's check reads through the helper; its report is the one of its
// text. A difference late in a large text names the entry it comes from.
TEST(StandardReaderCheck, FileCheckedAsItsText) {
    std::string late = xbm(512, 512);
    const std::size_t at = late.find(" 0x", late.size() - 4000);
    late.replace(at, 3, " 0X");
    const int lateLine = static_cast<int>(std::count(late.begin(), late.begin() + at, '\n')) + 1;
    const int lateColumn = static_cast<int>(at - late.rfind('\n', at)) + 1;
    for (const std::string &file : {xbm(16, 2), late, std::string("not xbm\n")}) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("standardreader_test_" + std::to_string(::getpid()) + ".xbm");
        std::ofstream(path, std::ios::binary) << file;
        const CheckReport fromFile = checkXbmFile(path.string());
        std::filesystem::remove(path);
        const CheckReport fromText = checkOf(path.string(), file);
        EXPECT_EQ(formatReportText(fromFile), formatReportText(fromText));
        EXPECT_EQ(fromFile.verdict, fromText.verdict);
        if (file == late) {
            bool named = false;
            for (const Finding &f : fromFile.findings)
                if (f.kind == Finding::Kind::PixelsDiffer && f.line != 0) {
                    EXPECT_EQ(f.line, lateLine);
                    EXPECT_EQ(f.column, lateColumn);
                    named = true;
                }
            EXPECT_TRUE(named) << formatReportText(fromFile);
        }
    }
}

} // namespace
