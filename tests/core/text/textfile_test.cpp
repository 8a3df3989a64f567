// Files read into text: only regular files within the limit, refused
// before anything is read otherwise, with a reason that names the file;
// and the text a file gives is the text a paste of its bytes gives.
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "tests/support/temporaryfolder.h"

#include "tests/support/filechanges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quiventa;
namespace fs = std::filesystem;

namespace {

// The text box's own behaviour, seen in the real box: these rows are
// checked against it by the paste test of tests/shell/textbox.
struct PasteCase {
    const char *name;
    std::string bytes;
    std::string text;
};

void PrintTo(const PasteCase &c, std::ostream *os) { *os << c.name; }

class TextAsPastedTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(TextAsPastedTest, ReadsAsThePaste) {
    EXPECT_EQ(textAsPasted(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextAsPastedTest,
    ::testing::Values(
        PasteCase{"CR LF, lone CR and lone LF", "a\r\nb\rc\nd\r\r\ne\n\r",
                  "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n"},
        PasteCase{"Unicode line breaks",
                  "a\xE2\x80\xA8"
                  "b\xE2\x80\xA9"
                  "c\xEF\xB7\x90"
                  "d\xEF\xB7\x91"
                  "e",
                  "a\r\nb\r\nc\r\nd\r\ne"},
        PasteCase{"NUL and control characters stay", std::string("a\0b\x01\x7F\t\x0B", 7),
                  std::string("a\0b\x01\x7F\t\x0B", 7)},
        PasteCase{"a byte-order mark only at the start is dropped",
                  "\xEF\xBB\xBF"
                  "a\xEF\xBB\xBF",
                  "a\xEF\xBB\xBF"},
        PasteCase{"a cut-off sequence: one U+FFFD a byte", "a\xE2\x82",
                  "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        PasteCase{"overlong, surrogate and too-high bytes", "\xC0\x80\xED\xA0\x80\xF8",
                  std::string(6 * 3, ' ')
                      .replace(0, 18,
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")},
        PasteCase{"valid UTF-8 and noncharacters stay", "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBE",
                  "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBE"}));

// Long texts are converted in pieces: a sequence or a CR LF that a piece's
// end falls into reads as it does alone.
TEST(TextAsPasted, ReadsTheSameAcrossItsPieces) {
    const std::string specials[] = {
        "\r\n",     "\r\r\n\n",     "\xE2\x80\xA8",        "\xF0\x9F\x98\x80",
        "\xE2\x82", "\xC3\xA9\xC3", "\x80\x80\x80\x80\x80"};
    for (std::size_t at = (1 << 16) - 6; at <= (1 << 16) + 1; ++at)
        for (const std::string &special : specials) {
            const std::string before(at, 'a');
            EXPECT_EQ(textAsPasted(before + special + "b"), before + textAsPasted(special) + "b")
                << "at " << at;
        }
}

TEST(TextAsPasted, ViewIsTheBytesWhenTheyAreTheirOwnText) {
    std::string storage;
    const std::string usual = "#define t_width 8\r\n\xC3\xA9\r\n0x01";
    EXPECT_EQ(textAsPastedView(usual, storage).data(), usual.data());
    for (const std::string changed : {"a\nb",
                                      "\xEF\xBB\xBF"
                                      "a",
                                      "a\xE2\x80\xA8", "a\r", "\xFF"}) {
        const std::string_view text = textAsPastedView(changed, storage);
        EXPECT_EQ(text.data(), storage.data()) << changed;
        EXPECT_EQ(text, textAsPasted(changed));
    }
}

class TextFileTest : public ::testing::Test {
protected:
    std::string write(const std::string &name, const std::string &bytes) {
        return folder.write(name, bytes);
    }

    // Reads with a bound on the time, so that a file that blocks fails the
    // test instead of hanging it.
    static FileRead readSoon(const std::string &path, std::size_t limit = kMaxTextBytes) {
        auto reading = std::async(std::launch::async, [=] { return readFileBytes(path, limit); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << path << " blocks";
            std::quick_exit(1);
        }
        return reading.get();
    }

    quiventa::testing::TemporaryFolder folder;
    const fs::path dir = folder.path();
};

TEST_F(TextFileTest, ReadsARegularFileAsItsPasteReads) {
    const std::string bytes =
        "#define t_width 8\n#define t_height 1\nstatic char t[] = {\n0x01};\n";
    const TextFile file = readTextFile(write("t.xbm", bytes));
    ASSERT_FALSE(file.error) << file.error->message();
    EXPECT_EQ(file.text, textAsPasted(bytes));
    const FileRead empty = readSoon(write("empty.xbm", ""));
    ASSERT_FALSE(empty.error);
    EXPECT_EQ(empty.bytes.size(), 0u);
}

struct Refusal {
    const char *name;
    FileError::Kind kind;
};

TEST_F(TextFileTest, RefusesWhatIsNotARegularFileBeforeReading) {
    const std::string fifo = folder.makeFifo("fifo");
    const std::string socketPath = folder.makeSocket("socket");
    const std::pair<std::string, FileError::Kind> cases[] = {
        {(dir / "missing.xbm").string(), FileError::Kind::Missing},
        {(dir / "missing" / "below.xbm").string(), FileError::Kind::Missing},
        {dir.string(), FileError::Kind::Folder},
        {fifo, FileError::Kind::NotRegularFile},
        {socketPath, FileError::Kind::NotRegularFile},
        {"/dev/zero", FileError::Kind::NotRegularFile},
        {"/dev/urandom", FileError::Kind::NotRegularFile},
    };
    for (const auto &[path, kind] : cases) {
        const FileRead read = readSoon(path);
        ASSERT_TRUE(read.error) << path;
        EXPECT_EQ(read.error->kind, kind) << path << ": " << read.error->message();
        EXPECT_NE(read.error->message().find(path), std::string::npos) << read.error->message();
        EXPECT_EQ(read.bytes.size(), 0u);
    }
}

TEST_F(TextFileTest, RefusesAFileLargerThanTheLimit) {
    const std::string path = write("big.xbm", std::string(1000, 'x'));
    const FileRead over = readSoon(path, 999);
    ASSERT_TRUE(over.error);
    EXPECT_EQ(over.error->kind, FileError::Kind::TooLarge);
    EXPECT_NE(over.error->message().find(path), std::string::npos);
    const FileRead at = readSoon(path, 1000);
    ASSERT_FALSE(at.error);
    EXPECT_EQ(at.bytes.size(), 1000u);
    // A large file is refused by its size alone, without being read: a
    // sparse file of more than the limit takes no time.
    const std::string sparse = (dir / "sparse.xbm").string();
    { std::ofstream(sparse) << ""; }
    fs::resize_file(sparse, kMaxTextBytes + 1);
    const FileRead huge = readSoon(sparse);
    ASSERT_TRUE(huge.error);
    EXPECT_EQ(huge.error->kind, FileError::Kind::TooLarge);
}

// A file whose size the system gives as 0 but that has content, as files
// that change while they are read do: read to its end all the same.
TEST_F(TextFileTest, ReadsAFileThatHoldsMoreThanItsSizeSaid) {
    const FileRead read = readSoon("/proc/self/status");
    ASSERT_FALSE(read.error) << read.error->message();
    EXPECT_NE(read.bytes.view().find("Name:"), std::string_view::npos);
    // ... and past the limit it is refused, as a file that grew would be.
    const FileRead bounded = readSoon("/proc/self/status", 10);
    ASSERT_TRUE(bounded.error);
    EXPECT_EQ(bounded.error->kind, FileError::Kind::TooLarge);
}

// A file changed while it is read (at the reading's first checkpoint,
// before any byte is read) is refused as Changed, whether read by name or
// from a descriptor opened elsewhere (as standard input is), never read as
// bytes of neither version. From a descriptor, a file renamed over the name
// or removed is no change: the descriptor still reads the file it opened.
TEST_F(TextFileTest, RefusesAFileChangedWhileItIsRead) {
    const std::string bytes(300000, 'x');
    const struct {
        const char *name;
        std::function<void(const std::string &)> change;
        bool seenThroughADescriptor;
    } cases[] = {
        {"truncated", [](const std::string &p) { fs::resize_file(p, 100); }, true},
        {"extended", [](const std::string &p) { std::ofstream(p, std::ios::app) << "0x01,"; },
         true},
        {"rewritten in place, same size", quiventa::testing::rewriteInPlaceSameSize, true},
        {"replaced by another file",
         [](const std::string &p) {
             fs::copy_file(p, p + ".new");
             fs::rename(p + ".new", p);
         },
         false},
        {"removed", [](const std::string &p) { fs::remove(p); }, false},
    };
    for (const auto &c : cases) {
        for (const bool byName : {true, false}) {
            const std::string path = write("changing.xbm", bytes);
            bool changed = false;
            const WorkProgress changing(std::stop_token{}, [&](double) {
                if (!std::exchange(changed, true))
                    c.change(path);
            });
            FileRead read;
            if (byName) {
                read = readFileBytes(path, kMaxTextBytes, changing);
            } else {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                read = readOpenedBytes(fd, "standard input", kMaxTextBytes, changing);
                ::close(fd);
            }
            ASSERT_TRUE(changed) << c.name;
            if (!byName && !c.seenThroughADescriptor) {
                ASSERT_FALSE(read.error) << c.name << ": " << read.error->message();
                EXPECT_EQ(read.bytes.view(), bytes) << c.name << ": the file opened, whole";
                continue;
            }
            ASSERT_TRUE(read.error) << c.name << (byName ? ", by name" : ", by descriptor");
            EXPECT_EQ(read.error->kind, FileError::Kind::Changed) << c.name;
            EXPECT_EQ(read.error->message(), "Cannot open " +
                                                 (byName ? path : std::string("standard input")) +
                                                 ": it changed while it was read")
                << c.name;
            EXPECT_EQ(read.bytes.size(), 0u) << c.name;
        }
    }
    // Unchanged, the same reading gives the bytes, by name and from a
    // descriptor, and from where the descriptor stands.
    const std::string path = write("still.xbm", bytes);
    ASSERT_FALSE(readFileBytes(path).error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000);
    const FileRead rest = readOpenedBytes(fd, "standard input");
    ::close(fd);
    ASSERT_FALSE(rest.error) << rest.error->message();
    EXPECT_EQ(rest.bytes.size(), bytes.size() - 1000);
}

// As root (CI), the read runs in a child that has given up root.
TEST_F(TextFileTest, RefusesAFileWithoutPermission) {
    const std::string path = write("secret.xbm", "x");
    fs::permissions(path, fs::perms::none);
    const auto refusedAs = [&]() -> int {
        const FileRead read = readSoon(path);
        if (!read.error)
            return 10;
        if (read.error->message().find(path) == std::string::npos)
            return 11;
        return static_cast<int>(read.error->kind);
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(refusedAs(), static_cast<int>(FileError::Kind::NoPermission));
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(12);
        ::_exit(refusedAs());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(FileError::Kind::NoPermission));
}

} // namespace
