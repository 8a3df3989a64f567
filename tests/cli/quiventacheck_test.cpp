// quiventa-check as a whole program, started as a user starts it (no
// display): exit statuses and messages for a table of files, the JSON
// report, the order of many reports, and --render of every X11 bitmap,
// whose PNG and PBM must hold exactly the pixels the painter paints.
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "tests/support/temporaryfolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace quiventa;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = QUIVENTA_CHECK_PROGRAM;
const fs::path kFiles = QUIVENTA_CHECK_FILES;
const fs::path kBitmaps = "/usr/include/X11/bitmaps";

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the program with no DISPLAY and no QT_QPA_PLATFORM, standard input
// from /dev/null, and a bound on the time: a program that hangs (on a FIFO,
// on /dev/zero) is killed and fails the test.
Outcome run(const std::vector<std::string> &args) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("DISPLAY=") && !v.starts_with("QT_QPA_PLATFORM=") &&
            !v.starts_with("WAYLAND_DISPLAY="))
            env.emplace_back(v);
    }
    std::vector<char *> envp, argv;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {kProgram};
    all.insert(all.end(), args.begin(), args.end());
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    Outcome result;
    if (spawned != 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || ::poll(fds, 2, static_cast<int>(left)) <= 0) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "quiventa-check did not finish within 30 s";
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    for (auto &f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

class QuiventaCheckTest : public ::testing::Test {
protected:
    std::string file(const char *name) const { return (kFiles / name).string(); }
    quiventa::testing::TemporaryFolder folder;
    const fs::path dir = folder.path();
};

TEST_F(QuiventaCheckTest, VerdictsOfATableOfFiles) {
    const std::string fifo = folder.makeFifo("fifo.xbm");
    const std::string socketPath = folder.makeSocket("socket.xbm");
    const std::pair<std::string, int> cases[] = {
        {file("standard.xbm"), 0},
        {file("standard-crlf.xbm"), 0},
        {file("hot-spot.xbm"), 1},
        {file("capital-x-prefix.xbm"), 1},
        {file("tabs-after-commas.xbm"), 1},
        {file("one-line.xbm"), 1},
        {file("black-padding.xbm"), 1},
        {file("not-xbm.xbm"), 1},
        {(dir / "missing.xbm").string(), 2},
        {dir.string(), 2},
        {fifo, 2},
        {socketPath, 2},
        {"/dev/zero", 2},
    };
    for (const auto &[path, status] : cases) {
        const Outcome r = run({path});
        EXPECT_EQ(r.status, status) << path << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(path + ": verdict: "), std::string::npos) << r.out;
        if (status == 2) {
            EXPECT_NE(r.err.find(path), std::string::npos) << "the message names the file";
        }
    }
    // Several files: the worst status.
    EXPECT_EQ(run({file("standard.xbm"), file("hot-spot.xbm")}).status, 1);
    EXPECT_EQ(run({file("standard.xbm"), "/dev/zero", file("hot-spot.xbm")}).status, 2);
    EXPECT_EQ(run({file("standard.xbm"), file("standard-crlf.xbm")}).status, 0);
}

TEST_F(QuiventaCheckTest, ReportNamesWhatTheRulesReadDifferently) {
    const Outcome r = run({file("tabs-after-commas.xbm")});
    const std::string name = file("tabs-after-commas.xbm");
    EXPECT_NE(r.out.find("declared width x height: 8 x 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bytes decoded: 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(name + ":4:9: a tab stays in the entry"), std::string::npos) << r.out;
}

// One JSON object a line, in the order given, whatever the file.
TEST_F(QuiventaCheckTest, JsonReportsParseInTheOrderGiven) {
    std::vector<std::string> args = {"--format", "json"};
    for (const auto &entry : fs::directory_iterator(kFiles))
        args.push_back(entry.path().string());
    args.push_back((dir / "missing.xbm").string());
    args.push_back("/dev/zero");
    {
        std::ofstream(dir / "bytes.xbm", std::ios::binary)
            << std::string("#define \xFF\xFE_width 8\n\0\x01\x80\xC0\n{ 0x\xE2\x82,\n", 31);
    }
    args.push_back((dir / "bytes.xbm").string());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    std::istringstream lines(r.out);
    std::string line;
    std::size_t i = 2;
    while (std::getline(lines, line)) {
        ASSERT_LT(i, args.size());
        const auto json = nlohmann::json::parse(line); // throws, failing, when invalid
        EXPECT_EQ(json["file"], args[i]);
        EXPECT_TRUE(json.contains("status"));
        ++i;
    }
    EXPECT_EQ(i, args.size());
}

// Files checked side by side still report in the order given.
TEST_F(QuiventaCheckTest, ManyFilesReportInOrder) {
    std::vector<std::string> args;
    for (int i = 0; i < 60; ++i) {
        const std::string name = (dir / ("f" + std::to_string(i) + ".xbm")).string();
        std::ofstream(name) << "#define f_width 8\n#define f_height 1\nstatic char f_bits[] = {\n"
                            << std::string(static_cast<std::size_t>(i % 7) * 3000, ' ')
                            << " 0x01 };\n";
        args.push_back(name);
    }
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::size_t at = 0;
    for (const auto &name : args) {
        const std::size_t found = r.out.find(name + ": verdict:", at);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order";
        at = found;
    }
}

TEST_F(QuiventaCheckTest, VersionAndHelpWithoutADisplay) {
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quiventa-check 1.0.0\n");
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--render"), std::string::npos);
    EXPECT_NE(run({}).status, 0);
    EXPECT_NE(run({"--bogus", file("standard.xbm")}).status, 0);
    EXPECT_NE(run({"--render", (dir / "x.gif").string(), file("standard.xbm")}).status, 0);
    EXPECT_FALSE(fs::exists(dir / "x.gif"));
}

// The PBM back as pixels: black or white.
std::vector<Pixel> readPbm(const std::string &path, int &w, int &h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> w >> h;
    in.get();
    if (magic != "P4")
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(w + 7) / 8;
    std::string data(rowBytes * static_cast<std::size_t>(h), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.gcount() != static_cast<std::streamsize>(data.size()) || in.get() != EOF)
        return {};
    std::vector<Pixel> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back((data[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) &
                                     1
                                 ? Pixel::Black
                                 : Pixel::White);
    return pixels;
}

// The PNG back through libpng: transparent, black or white.
std::vector<Pixel> readPng(const std::string &path, int &w, int &h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_GA;
    std::vector<std::uint8_t> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr))
        return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    std::vector<Pixel> pixels;
    for (std::size_t i = 0; i < data.size(); i += 2)
        pixels.push_back(data[i + 1] == 0 ? Pixel::Unpainted
                         : data[i] == 0   ? Pixel::Black
                                          : Pixel::White);
    return pixels;
}

TEST_F(QuiventaCheckTest, RendersEveryX11BitmapAsThePainterPaintsIt) {
    if (!fs::is_directory(kBitmaps))
        GTEST_SKIP() << kBitmaps << " is missing (Debian package xbitmaps)";
    int rendered = 0;
    for (const auto &entry : fs::directory_iterator(kBitmaps)) {
        if (!entry.is_regular_file())
            continue;
        const std::string source = entry.path().string();
        const TextFile text = readTextFile(source);
        ASSERT_FALSE(text.error);
        const Picture painted = paintPicture(parseXbmText(text.text));
        for (const char *extension : {".png", ".pbm"}) {
            const std::string out = (dir / (entry.path().filename().string() + extension)).string();
            const Outcome r = run({"--render", out, source});
            if (painted.empty()) {
                EXPECT_EQ(r.status, 1) << source;
                EXPECT_FALSE(fs::exists(out)) << source;
                continue;
            }
            ASSERT_EQ(r.status, 0) << source << ": " << r.err;
            int w = 0, h = 0;
            const std::vector<Pixel> pixels =
                extension[2] == 'n' ? readPng(out, w, h) : readPbm(out, w, h);
            ASSERT_EQ(w, painted.width()) << out;
            ASSERT_EQ(h, painted.height()) << out;
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Pixel expected = painted.at(x, y);
                    if (extension[2] == 'b' && expected == Pixel::Unpainted)
                        expected = Pixel::White;
                    ASSERT_EQ(pixels[static_cast<std::size_t>(y) * w + x], expected)
                        << out << " pixel (" << x << ", " << y << ")";
                }
            ++rendered;
        }
    }
    EXPECT_GT(rendered, 50);
}

TEST_F(QuiventaCheckTest, RenderFailuresLeaveNoFile) {
    const std::string out = (dir / "out.png").string();
    const Outcome nothing = run({"--render", out, file("one-line.xbm")});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find(file("one-line.xbm")), std::string::npos) << nothing.err;
    const Outcome missing = run({"--render", out, (dir / "missing.xbm").string()});
    EXPECT_EQ(missing.status, 2);
    const Outcome device = run({"--render", out, "/dev/zero"});
    EXPECT_EQ(device.status, 2);
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing written, not even a temporary file";
    // An existing file stays as it was when the render fails.
    { std::ofstream(out) << "kept"; }
    EXPECT_EQ(run({"--render", out, file("one-line.xbm")}).status, 1);
    std::ifstream in(out);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");
}

} // namespace
