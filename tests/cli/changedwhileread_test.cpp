// A file that changes while quiventa-check reads it: truncated, extended,
// rewritten in place, replaced or removed by the time it has been read. The
// check then gives no verdict on bytes the file no longer holds: the file
// "changed while it was read", status 2, and --fix and --diff write
// nothing. The change is made at that very moment through the command's
// hook, so that every case is deterministic.
#include "cli/checkcommand.h"
#include "cli/fixcommand.h"
#include "cli/mappedfile.h"

#include "core/check/reportformat.h"

#include "tests/support/filechanges.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quiventa;
namespace fs = std::filesystem;

namespace {

class ChangedWhileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quiventa-changed-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "image.xbm").string();
        std::string text = "#define image_width 16\n#define image_height 400\n"
                           "static char image_bits[] = {\n";
        for (int i = 0; i < 800; ++i)
            text += "0x5a, ";
        std::ofstream(path, std::ios::binary) << text << "};\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(ChangedWhileReadTest, AChangeMeanwhileMakesTheFileUnreadable) {
    const CheckReport unchanged = checkMappedFile(path, [] {});
    ASSERT_FALSE(unchanged.fileError);
    ASSERT_EQ(unchanged.verdict, Verdict::SameAsStandard);
    ASSERT_EQ(unchanged.bytesDecoded, 800u);

    const struct {
        const char *name;
        std::function<void(const std::string &)> change;
    } cases[] = {
        {"truncated", [](const std::string &p) { fs::resize_file(p, 100); }},
        {"extended", [](const std::string &p) { std::ofstream(p, std::ios::app) << "0x01,"; }},
        {"rewritten in place, same size", quiventa::testing::rewriteInPlaceSameSize},
        {"replaced by another file",
         [](const std::string &p) {
             fs::copy_file(p, p + ".new");
             fs::rename(p + ".new", p);
         }},
        {"removed", [](const std::string &p) { fs::remove(p); }},
    };
    for (const auto &c : cases) {
        SetUp();
        const CheckReport report = checkMappedFile(path, [&] { c.change(path); });
        ASSERT_TRUE(report.fileError) << c.name;
        EXPECT_EQ(report.verdict, Verdict::Unreadable) << c.name;
        EXPECT_EQ(report.fileError->reason, "it changed while it was read") << c.name;
        EXPECT_NE(formatReportText(report).find("changed while it was read"), std::string::npos)
            << c.name;
        EXPECT_EQ(report.bytesDecoded, 0u) << c.name << ": no verdict on the bytes read";
    }
}

// --fix and --diff read FILE as every command does: changed while they
// read it (at the reading's first checkpoint), they write nothing, keep an
// OUT that was there, and end with status 2 and the reason.
TEST_F(ChangedWhileReadTest, FixAndDiffWriteNothingOfAFileChangedMeanwhile) {
    const struct {
        const char *name;
        std::function<void(const std::string &)> change;
    } changes[] = {
        {"truncated", [](const std::string &p) { fs::resize_file(p, 100); }},
        {"rewritten in place, same size", quiventa::testing::rewriteInPlaceSameSize},
    };
    const struct {
        const char *name;
        int (*run)(const std::string &, const std::string &, const WorkProgress &);
        int unchangedStatus;
    } commands[] = {{"--fix", runFix, 0}, {"--diff", runDiff, 0}};
    for (const auto &command : commands) {
        const std::string out = (dir / "out").string();
        EXPECT_EQ(command.run(out, path, WorkProgress::none()), command.unchangedStatus)
            << command.name;
        for (const auto &change : changes) {
            SetUp();
            std::ofstream(out) << "old";
            bool changed = false;
            const WorkProgress changing(std::stop_token{}, [&](double) {
                if (!std::exchange(changed, true))
                    change.change(path);
            });
            ::testing::internal::CaptureStderr();
            const int status = command.run(out, path, changing);
            const std::string err = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(changed);
            EXPECT_EQ(status, 2) << command.name << ", " << change.name;
            EXPECT_EQ(err,
                      "quiventa-check: Cannot open " + path + ": it changed while it was read\n")
                << command.name << ", " << change.name;
            std::ifstream in(out);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old")
                << command.name << ", " << change.name;
        }
    }
}

// A mapped file cut short under the reader: SIGBUS on the bytes that are
// gone ends the program with the message and status 2, not by the signal.
TEST_F(ChangedWhileReadTest, AMappedFileCutShortEndsWithStatus2) {
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err[1], 2);
        MappedFile mapped;
        guardAgainstShrinking(path);
        if (mapped.open(path))
            ::_exit(10);
        if (::truncate(path.c_str(), 0) != 0)
            ::_exit(12);
        volatile char last = mapped.bytes()[mapped.bytes().size() - 1];
        (void)last;
        ::_exit(11); // not reached: the page is gone
    }
    ::close(err[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(message, "quiventa-check: " + path + " changed while it was read\n");
}

} // namespace
