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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
// from /dev/null (or `input`), and a bound on the time: a program that hangs (on a FIFO,
// on /dev/zero) is killed and fails the test.
// Where its standard output goes, when not to the test: a file (such as
// /dev/full), or a pipe whose reader has gone, with SIGPIPE as a shell
// leaves it or ignored.
struct Output {
    std::string file;
    bool closedPipe = false;
    bool ignoreSigpipe = false;
    // Standard input: a file, /dev/null by default.
    std::string input = "/dev/null";
    // Shell commands run in the program's process before it starts, such
    // as "ulimit -f 256".
    std::string limits = {};
    // The program's whole environment, in place of the test's own.
    std::optional<std::vector<std::string>> environment = {};
};

Outcome run(const std::vector<std::string> &args, const Output &output = {}) {
    std::vector<std::string> env;
    if (output.environment)
        env = *output.environment;
    for (char **e = environ; !output.environment && *e; ++e) {
        const std::string_view v = *e;
        // The report in English whatever the test's own language.
        if (!v.starts_with("DISPLAY=") && !v.starts_with("QT_QPA_PLATFORM=") &&
            !v.starts_with("WAYLAND_DISPLAY=") && !v.starts_with("LANGUAGE=") &&
            !v.starts_with("LC_ALL=") && !v.starts_with("LC_MESSAGES="))
            env.emplace_back(v);
    }
    std::vector<char *> envp, argv;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // An ignored signal stays ignored through exec: sh ignores it, then
    // becomes the program.
    std::vector<std::string> all = {kProgram};
    if (output.ignoreSigpipe || !output.limits.empty())
        all = {"/bin/sh", "-c",
               (output.ignoreSigpipe ? "trap '' PIPE; " : "") + output.limits +
                   (output.limits.empty() ? "" : "; ") + "exec \"$0\" \"$@\"",
               kProgram};
    all.insert(all.end(), args.begin(), args.end());
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, output.input.c_str(), O_RDONLY, 0);
    int gone[2] = {-1, -1};
    if (!output.file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (output.closedPipe) {
        if (::pipe2(gone, O_CLOEXEC))
            return {};
        ::close(gone[0]);
        posix_spawn_file_actions_adddup2(&actions, gone[1], 1);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The signals as a terminal's shell leaves them, whatever the test's
    // own parent ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, all.front().c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (gone[1] >= 0)
        ::close(gone[1]);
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
    // Unindented, in the form editors read, the edit first.
    EXPECT_NE(r.out.find("\n" + name +
                         ":4:9: warning: write 0xab for '\\t0xab': a tab stays in the entry"),
              std::string::npos)
        << r.out;
}

// Where the locale asks for German (LANGUAGE, as gettext reads it), the
// report's summary, findings and verdict are German; the lines keep the
// form editors read, "warning:" included, and the JSON is the English
// run's byte for byte. A language without a catalogue gives English.
TEST_F(QuiventaCheckTest, ReportInGermanWhereTheLocaleAsks) {
    const std::string name = file("tabs-after-commas.xbm");
    const auto in = [](const char *language) {
        Output o;
        o.environment = {std::string("LANGUAGE=") + language, "LANG=C.UTF-8"};
        return o;
    };
    const Outcome german = run({name}, in("de"));
    EXPECT_EQ(german.status, 1);
    for (const std::string &expected :
         {name + ":\n  deklarierte Breite x Höhe: 8 x 3\n",
          std::string("\n  decodierte Bytes: 3, sie füllen 3 Reihen\n"),
          "\n" + name +
              ":4:9: warning: 0xab statt '\\t0xab' schreiben: ein Tabulator bleibt "
              "im Eintrag '\\t0xab': Er wird aus '\\tb' gelesen\n",
          "\n" + name + ": Urteil: wird anders gedruckt, als ein Standard-XBM-Leser sie zeigt"})
        EXPECT_NE(german.out.find(expected), std::string::npos) << expected << "\n" << german.out;
    for (const char *english : {"declared", "decoded", "verdict", "the entry"})
        EXPECT_EQ(german.out.find(english), std::string::npos) << english << "\n" << german.out;

    const Outcome english = run({name});
    EXPECT_EQ(run({name}, in("fr")).out, english.out);
    EXPECT_EQ(run({"--format", "json", name}, in("de")).out, run({"--format", "json", name}).out);

    // The system's words for an error too: English in the JSON whatever
    // the language (a loop of links cannot be opened, ELOOP).
    fs::create_symlink("loop-b.xbm", dir / "loop-a.xbm");
    fs::create_symlink("loop-a.xbm", dir / "loop-b.xbm");
    const std::string loop = (dir / "loop-a.xbm").string();
    const Outcome json = run({"--format", "json", loop});
    EXPECT_EQ(json.status, 2);
    EXPECT_NE(
        json.out.find("\"error\":\"Cannot open " + loop + ": Too many levels of symbolic links\""),
        std::string::npos)
        << json.out;
    EXPECT_EQ(run({"--format", "json", loop}, in("de")).out, json.out);
}

// quiventa-check's own texts follow the locale as its report does: the
// help, command-line errors, file errors (reading and the safe writer's
// refusals), the notes of --fix and a write error are German where
// LANGUAGE asks for it, English without LANGUAGE and under the C locale
// (where gettext ignores LANGUAGE), with the same exit status in every
// language. "note:" and the program's name stay as they are.
TEST_F(QuiventaCheckTest, OwnTextsInTheUsersLanguage) {
    const std::string missing = (dir / "missing.xbm").string();
    const std::string hotSpot = file("hot-spot.xbm");
    const std::string refused = file("not-xbm.xbm");
    const std::string fixed = (dir / "fixed.xbm").string();
    const std::string folder = (dir / "folder.png").string();
    fs::create_directories(folder);
    // A PBM that ends after its first row: the picture reader's words, with
    // the picture's size worded inside them.
    const std::string cut = (dir / "cut.pbm").string();
    { std::ofstream(cut) << "P1\n4 3\n1 0 1 0\n"; }
    const struct {
        std::vector<std::string> args;
        std::string outFile; // standard output's file, when not the test
        int status;
        std::vector<std::string> german, english; // in standard output or error
    } cases[] = {
        {{"--help"},
         "",
         0,
         {"Aufruf: quiventa-check [--format text|json] DATEI...\n",
          "\n  --help              diese Hilfe zeigen\n", "\nRückgabewert: 0, wenn"},
         {"Usage: quiventa-check [--format text|json] FILE...\n",
          "\n  --help              show this help\n", "\nExit status: 0 when"}},
        {{"--bogus", hotSpot},
         "",
         64,
         {"quiventa-check: unbekannte Option '--bogus'\n"
          "Mehr dazu mit 'quiventa-check --help'.\n"},
         {"quiventa-check: unknown option '--bogus'\n"
          "Try 'quiventa-check --help' for more information.\n"}},
        {{"--render"},
         "",
         64,
         {"quiventa-check: --render braucht eine Ausgabedatei (oder - für die Standardausgabe)\n"},
         {"quiventa-check: --render needs an output file (or - for standard output)\n"}},
        {{"--render", "t.png", "--type", "pbm", hotSpot},
         "",
         64,
         {"quiventa-check: t.png ist wie ein PNG-Bild benannt, aber --type verlangt pbm\n"},
         {"quiventa-check: t.png is named as a PNG picture, but --type asks for pbm\n"}},
        {{missing},
         "",
         2,
         {"quiventa-check: " + missing +
              " kann nicht geöffnet werden: es gibt keine solche Datei\n",
          missing + ": Urteil: kann nicht gelesen werden (es gibt keine solche Datei)\n"},
         {"quiventa-check: Cannot open " + missing + ": no such file\n",
          missing + ": verdict: cannot be read (no such file)\n"}},
        {{"--render", folder, hotSpot},
         "",
         73,
         {"quiventa-check: " + folder +
          " kann nicht geschrieben werden: sie ist ein Ordner, keine Datei\n"},
         {"quiventa-check: Cannot write " + folder + ": it is a folder, not a file\n"}},
        {{"--fix", fixed, hotSpot},
         "",
         0,
         {"quiventa-check: " + hotSpot + ": note: der Hotspot (3, 1) entfällt mit seinen Zeilen",
          "quiventa-check: " + hotSpot +
              ": note: 1 Änderung der Prüfung vorgenommen, jedes andere Byte erhalten\n"},
         {"quiventa-check: " + hotSpot + ": note: the hot spot (3, 1) is dropped with its lines",
          "quiventa-check: " + hotSpot +
              ": note: 1 edit of the check made, every other byte kept\n"}},
        {{"--fix", fixed, refused},
         "",
         2,
         {"quiventa-check: " + refused + ": der Standard-XBM-Leser erwartet",
          ": Es gibt kein Bild, das zu erhalten wäre; " + fixed + " nicht geschrieben\n"},
         {"quiventa-check: " + refused + ": the standard XBM reader expects",
          ": there is no picture to keep; " + fixed + " not written\n"}},
        {{"--fix", fixed, cut},
         "",
         2,
         {"quiventa-check: " + cut +
          ": libnetpbm kann das Bild von 4 x 3 Pixeln (nach 1 seiner Reihen) nicht lesen: "},
         {"quiventa-check: " + cut +
          ": libnetpbm cannot read the picture of 4 x 3 pixels (after 1 of its rows): "}},
        {{"--help"},
         "/dev/full",
         73,
         {"quiventa-check: Schreibfehler: "},
         {"quiventa-check: write error: No space left on device\n"}},
    };
    const auto environment = [](std::vector<std::string> variables) {
        Output o;
        o.environment = std::move(variables);
        return o;
    };
    const struct {
        const char *name;
        Output output;
        bool german;
    } languages[] = {
        {"LANGUAGE=de", environment({"LANGUAGE=de", "LANG=C.UTF-8"}), true},
        {"LANGUAGE unset", environment({"LANG=C.UTF-8"}), false},
        {"the C locale", environment({"LANGUAGE=de", "LC_ALL=C"}), false},
    };
    for (const auto &language : languages)
        for (const auto &c : cases) {
            Output output = language.output;
            output.file = c.outFile;
            fs::remove(fixed);
            const Outcome r = run(c.args, output);
            const std::string what = std::string(language.name) + ": " + c.args.front();
            EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
            for (const std::string &expected : language.german ? c.german : c.english)
                EXPECT_NE((r.out + r.err).find(expected), std::string::npos)
                    << what << ": " << expected << "\n"
                    << r.out << r.err;
            // Nothing of the other language.
            for (const std::string &other : language.german ? c.english : c.german)
                EXPECT_EQ((r.out + r.err).find(other), std::string::npos)
                    << what << ": " << other << "\n"
                    << r.out << r.err;
        }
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

// --lsp on a stream through real pipes: framing faults and bad messages
// each get their error response, framed, and the server goes on to the
// end of the protocol; its exit status follows shutdown.
TEST_F(QuiventaCheckTest, LanguageServerOnTheStandardStreams) {
    const auto framed = [](const std::string &body) {
        return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string stream =
        "Content-Type: text\r\n\r\n" +
        framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})") +
        framed("{not json") + framed(R"({"jsonrpc":"2.0","id":2,"method":"no/such"})") +
        framed(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})") +
        framed(R"({"jsonrpc":"2.0","method":"exit"})") +
        framed(R"({"jsonrpc":"2.0","id":4,"method":"never/read"})");
    for (const bool shutdown : {true, false}) {
        std::string input = stream;
        if (!shutdown)
            input.erase(input.find(framed(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})")));
        const fs::path in = dir / "stream";
        std::ofstream(in, std::ios::binary) << input;
        Output output;
        output.input = in.string();
        const Outcome o = run({"--lsp"}, output);
        // Ends at exit, status 0 after shutdown; at the input's end, 1
        // without it.
        EXPECT_EQ(o.status, shutdown ? 0 : 1);
        std::vector<nlohmann::json> got;
        for (std::size_t at = 0; at < o.out.size();) {
            ASSERT_EQ(o.out.compare(at, 16, "Content-Length: "), 0) << o.out.substr(at);
            const std::size_t end = o.out.find("\r\n\r\n", at);
            const std::size_t length = std::stoul(o.out.substr(at + 16, end - at - 16));
            got.push_back(nlohmann::json::parse(o.out.substr(end + 4, length)));
            at = end + 4 + length;
        }
        ASSERT_EQ(got.size(), shutdown ? 5u : 4u) << o.out;
        EXPECT_EQ(got[0]["error"]["code"], -32700); // the header without a length
        EXPECT_EQ(got[1]["id"], 1);
        EXPECT_EQ(got[1]["result"]["capabilities"]["positionEncoding"], "utf-16");
        EXPECT_EQ(got[2]["error"]["code"], -32700); // invalid JSON
        EXPECT_EQ(got[3]["error"]["code"], -32601);
        EXPECT_EQ(got[3]["id"], 2);
        if (shutdown) {
            EXPECT_TRUE(got[4]["result"].is_null());
        }
    }
    EXPECT_EQ(run({"--lsp", file("standard.xbm")}).status, 64);
}

// --standard-reader xlib reads through libX11 itself: every report, as text
// and as JSON, and every fixed text are the same as with the default
// reader, on the crafted files and the X11 bitmaps.
TEST_F(QuiventaCheckTest, StandardReaderXlibReportsAsTheDefault) {
    std::vector<fs::path> files;
    for (const fs::path &folder : {kFiles, fs::path(QUIVENTA_CHECK_CORPUS), kBitmaps})
        if (fs::is_directory(folder))
            for (const auto &entry : fs::directory_iterator(folder))
                files.push_back(entry.path());
    ASSERT_GT(files.size(), 30u);
    int fixed = 0;
    for (const fs::path &path : files) {
        for (const char *format : {"text", "json"}) {
            const Outcome own = run({"--format", format, path.string()});
            const Outcome xlib =
                run({"--standard-reader", "xlib", "--format", format, path.string()});
            EXPECT_EQ(own.status, xlib.status) << path;
            EXPECT_EQ(own.out, xlib.out) << path;
            EXPECT_EQ(own.err, xlib.err) << path;
        }
        const std::string ownFix = (dir / "own.xbm").string(),
                          xlibFix = (dir / "xlib.xbm").string();
        const Outcome own = run({"--fix", ownFix, path.string()});
        const Outcome xlib = run({"--standard-reader=xlib", "--fix", xlibFix, path.string()});
        EXPECT_EQ(own.status, xlib.status) << path;
        if (own.status == 0) {
            EXPECT_EQ(readTextFile(ownFix).text, readTextFile(xlibFix).text) << path;
            ++fixed;
        }
    }
    EXPECT_GT(fixed, 20);
    EXPECT_EQ(run({"--standard-reader", "own", file("standard.xbm")}).status, 0);
    EXPECT_EQ(run({"--standard-reader", "libx11", file("standard.xbm")}).status, 64);
    EXPECT_EQ(run({"--standard-reader"}).status, 64);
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

std::string contentOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Output fromFile(const std::string &path) {
    Output output;
    output.input = path;
    return output;
}

// --fix on the crafted files: a text whose verdict is 0, the notes and the
// refusals, nothing written on a refusal; fixing the fixed text gives the
// same bytes.
TEST_F(QuiventaCheckTest, FixWritesATextThatChecksToZero) {
    const std::tuple<const char *, int, const char *> cases[] = {
        {"standard.xbm", 0, nullptr},
        {"standard-crlf.xbm", 0, nullptr},
        {"hot-spot.xbm", 0, "note: the hot spot (3, 1) is dropped with its lines"},
        {"capital-x-prefix.xbm", 0, nullptr},
        {"tabs-after-commas.xbm", 0, nullptr},
        {"black-padding.xbm", 0, nullptr},
        {"one-line.xbm", 2, "standard XBM reader"},
        {"not-xbm.xbm", 2, "there is no picture to keep"},
        {"missing.xbm", 2, "Cannot open"},
    };
    for (const auto &[name, status, message] : cases) {
        SCOPED_TRACE(name);
        const fs::path out = dir / (std::string("fixed-") + name);
        const Outcome r = run({"--fix", out.string(), file(name)});
        EXPECT_EQ(r.status, status) << r.err;
        if (message) {
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        }
        if (status != 0) {
            if (std::string_view(name) != "missing.xbm") {
                EXPECT_NE(r.err.find(out.string() + " not written"), std::string::npos) << r.err;
            }
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        const Outcome check = run({out.string()});
        EXPECT_EQ(check.status, 0) << check.out;
        const std::string fixed = contentOf(out);
        const bool crlf = contentOf(file(name)).find("\r\n") != std::string::npos;
        EXPECT_EQ(fixed.find("\r\n") != std::string::npos, crlf) << "line ends kept";
        const Outcome again = run({"--fix", "-", out.string()});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.out, fixed) << "a fixed text is fixed as it is";
        EXPECT_NE(again.err.find("note: it prints as a standard reader shows it already: written "
                                 "unchanged"),
                  std::string::npos)
            << again.err;
    }
}

// --fix --in-place FILE...: each file that does not print right is
// replaced by the check's edits made, with its mode kept; one that prints
// right, a picture and a file the standard reader refuses are left as they
// are; the status is the worst of them.
TEST_F(QuiventaCheckTest, FixInPlaceMendsEachFileAndLeavesTheOthers) {
    const fs::path wrong = dir / "wrong.xbm", right = dir / "right.xbm",
                   refused = dir / "refused.xbm", picture = dir / "picture.pbm";
    fs::copy_file(file("hot-spot.xbm"), wrong);
    fs::copy_file(file("standard.xbm"), right);
    std::ofstream(refused, std::ios::binary) << "not an XBM file\n";
    std::ofstream(picture, std::ios::binary) << "P1\n1 1\n1\n";
    fs::permissions(wrong, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string before = contentOf(wrong);
    struct stat rightBefore {};
    ASSERT_EQ(::stat(right.c_str(), &rightBefore), 0);

    const Outcome r = run({"--fix", "--in-place", wrong.string(), right.string(), refused.string(),
                           picture.string()});
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string after = contentOf(wrong);
    EXPECT_NE(after, before);
    EXPECT_EQ(run({wrong.string()}).status, 0) << run({wrong.string()}).out;
    // The check's edits alone: the hot-spot lines deleted, every other line
    // as it was.
    std::string expected = before;
    const std::size_t hot = expected.find("#define hot_x_hot");
    ASSERT_NE(hot, std::string::npos) << expected;
    expected.erase(hot, expected.find("static") - hot);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(fs::status(wrong).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat rightAfter {};
    ASSERT_EQ(::stat(right.c_str(), &rightAfter), 0);
    EXPECT_EQ(rightAfter.st_ino, rightBefore.st_ino) << "a file that prints right is not rewritten";
    EXPECT_EQ(contentOf(refused), "not an XBM file\n");
    EXPECT_EQ(contentOf(picture), "P1\n1 1\n1\n");
    EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--in-place fixes XBM files"), std::string::npos) << r.err;
}

// "-" as FILE and as OUT, --type, and the command lines that are refused.
TEST_F(QuiventaCheckTest, StandardInputAndOutput) {
    const std::string source = file("hot-spot.xbm");
    const fs::path fixedFile = dir / "fixed.xbm", rendered = dir / "r.pbm";
    ASSERT_EQ(run({"--fix", fixedFile.string(), source}).status, 0);
    ASSERT_EQ(run({"--render", rendered.string(), source}).status, 0);

    const Outcome fixed = run({"--fix", "-", "-"}, fromFile(source));
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, contentOf(fixedFile)) << "the same text, named by the file's own #define";
    const Outcome pbm = run({"--render", "-", "--type", "pbm", "-"}, fromFile(source));
    EXPECT_EQ(pbm.status, 0) << pbm.err;
    EXPECT_EQ(pbm.out, contentOf(rendered));
    const Outcome png = run({"--render=-", "--type=png", source});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_TRUE(png.out.starts_with("\x89PNG")) << "--type wins over a missing name";
    const Outcome check = run({"-"}, fromFile(source));
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("-: verdict: "), std::string::npos) << check.out;
    // The same report as of the file itself: places in the file's own lines
    // and columns, whatever its line breaks.
    std::string lf = contentOf(source);
    std::erase(lf, '\r');
    // A byte-order mark, bytes that are not UTF-8 and LF line breaks: a
    // text whose own places differ from those of the file's bytes.
    const std::string odd = "\xEF\xBB\xBF#define t_width 8\n#define t_height 2\n"
                            "static char t_bits[] = { \xFF\xFE 0X01, 0x02 };\n";
    for (const std::string &text : {contentOf(source), lf, odd}) {
        const fs::path named = dir / "named.xbm";
        std::ofstream(named, std::ios::binary) << text;
        std::string expected = run({named.string()}).out;
        for (std::size_t at; (at = expected.find(named.string())) != std::string::npos;)
            expected.replace(at, named.string().size(), "-");
        EXPECT_EQ(run({"-"}, fromFile(named.string())).out, expected);
    }

    const std::vector<std::vector<std::string>> refused = {
        {"--render", "-", source},                // no format for standard output
        {"--fix", "-", "--type", "png", source},  // --fix writes XBM
        {"--diff", "-", "--type", "pbm", source}, // --diff writes PNG
        {"--render", "-", "--type", "xbm", source},
        {"--type", "gif", "--fix", "-", source},
        {"--type", "png", source}, // --type without an output
        {"--fix", "-", "--diff", "-", source},
        {"--fix", "-", "-", "-"}, // standard input twice
        {"--fix", "-"},
        {"--render", (dir / "t.png").string(), "--type", "pbm", source}, // name and type differ
        {"--in-place", source},                                          // --in-place without --fix
        {"--fix", "--in-place"},                                         // no FILE
        {"--fix", "--in-place", "-"}, // standard input is no file to replace
        {"--render", "-", "--type", "png", "--fix", "-", source},
    };
    for (const auto &args : refused) {
        const Outcome r = run(args, fromFile(source));
        EXPECT_EQ(r.status, 64) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A write error on standard output is an error with a message (status
// 73), whether the disk is full or the pipe is closed (with SIGPIPE
// ignored; as a shell leaves it, SIGPIPE ends the program, as any tool).
TEST_F(QuiventaCheckTest, WriteErrorsOnStandardOutputOfFixDiffAndRender) {
    Output full;
    full.file = "/dev/full";
    Output gone;
    gone.closedPipe = true;
    gone.ignoreSigpipe = true;
    Output goneSignalled;
    goneSignalled.closedPipe = true;
    const std::tuple<Output, int, const char *> outputs[] = {
        {full, 73, "quiventa-check: write error: No space left on device"},
        {gone, 73, "quiventa-check: write error: Broken pipe"},
        {goneSignalled, 128 + SIGPIPE, ""},
    };
    for (const auto &[output, status, message] : outputs) {
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"--fix", "-", file("standard.xbm")},
              std::vector<std::string>{"--diff", "-", file("standard.xbm")},
              std::vector<std::string>{"--render", "-", "--type", "pbm", file("standard.xbm")}}) {
            const Outcome r = run(args, output);
            EXPECT_EQ(r.status, status) << output.file << " " << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        }
    }
}

// RGBA pixels of a PNG file through libpng.
std::vector<std::uint8_t> readRgba(const std::string &bytes, int &w, int &h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr))
        return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return data;
}

// --diff: black and white where both readings agree, red where the
// printing product prints black that the standard reader does not show;
// exit 1 then, 0 when nothing differs, 2 when there is no standard reading.
TEST_F(QuiventaCheckTest, DiffMarksThePixelsThatDiffer) {
    const fs::path out = dir / "diff.png";
    const Outcome same = run({"--diff", out.string(), file("standard.xbm")});
    EXPECT_EQ(same.status, 0) << same.err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba = readRgba(contentOf(out), w, h);
    ASSERT_FALSE(rgba.empty());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const bool blackOrWhite = rgba[i] == rgba[i + 1] && rgba[i + 1] == rgba[i + 2] &&
                                  (rgba[i] == 0 || rgba[i] == 255);
        ASSERT_TRUE(blackOrWhite || rgba[i + 3] == 0) << "pixel " << i / 4;
    }

    const Outcome differs = run({"--diff", "-", file("black-padding.xbm")});
    EXPECT_EQ(differs.status, 1) << differs.err;
    rgba = readRgba(differs.out, w, h);
    ASSERT_FALSE(rgba.empty());
    std::size_t red = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        red += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 0 && rgba[i + 3] == 255;
    EXPECT_GT(red, 0u) << "black padding printed: red";

    const Outcome none = run({"--diff", out.string() + "2", file("not-xbm.xbm")});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no picture to compare with"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(out.string() + "2"));
}

// A PNG and a PBM picture fixed into XBM text, which --render paints as
// the picture (the padding of each row white).
TEST_F(QuiventaCheckTest, PicturesFixedIntoTextRenderAsThePicture) {
    const int w = 11, h = 5;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[static_cast<std::size_t>(y * w + x)] = (x * 7 + y * 3) % 5 < 2 ? 20 : 230;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_GRAY;
    const fs::path png = dir / "pic.png";
    ASSERT_TRUE(png_image_write_to_file(&image, png.c_str(), 0, grey.data(), 0, nullptr));
    std::string pbm = "P1\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    for (std::uint8_t g : grey)
        pbm += g < 128 ? "1 " : "0 ";
    const fs::path pbmFile = dir / "pic.pbm";
    { std::ofstream(pbmFile, std::ios::binary) << pbm; }

    for (const fs::path &picture : {png, pbmFile}) {
        SCOPED_TRACE(picture.string());
        const fs::path xbm = dir / (picture.filename().string() + ".xbm");
        const Outcome fixed = run({"--fix", xbm.string(), picture.string()});
        ASSERT_EQ(fixed.status, 0) << fixed.err;
        EXPECT_TRUE(contentOf(xbm).starts_with("#define pic_width 11\n#define pic_height 5\n"));
        EXPECT_EQ(run({xbm.string()}).status, 0);
        const fs::path back = dir / "back.pbm";
        ASSERT_EQ(run({"--render", back.string(), xbm.string()}).status, 0);
        int rw = 0, rh = 0;
        const std::vector<Pixel> pixels = readPbm(back.string(), rw, rh);
        ASSERT_EQ(rw, 16);
        ASSERT_EQ(rh, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < rw; ++x) {
                const bool black = x < w && grey[static_cast<std::size_t>(y * w + x)] < 128;
                EXPECT_EQ(pixels[static_cast<std::size_t>(y * rw + x)],
                          black ? Pixel::Black : Pixel::White)
                    << x << ", " << y;
            }
    }
}

// The names in a folder that are not `keep`: what a run left behind.
std::vector<std::string> leftIn(const fs::path &folder, const std::vector<std::string> &keep) {
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end())
            left.push_back(name);
    }
    return left;
}

// `--render same.pbm same.pbm` once replaced the XBM file by its picture.
TEST_F(QuiventaCheckTest, RenderNeverReplacesItsInput) {
    const fs::path input = dir / "same.pbm";
    fs::copy_file(file("standard.xbm"), input);
    const std::string original = contentOf(input);
    fs::create_hard_link(input, dir / "hard.pbm");
    fs::create_symlink("same.pbm", dir / "soft.png");
    for (const char *target : {"same.pbm", "hard.pbm", "soft.png"}) {
        const Outcome r = run({"--render", (dir / target).string(), input.string()});
        EXPECT_EQ(r.status, 73) << target << ": " << r.err;
        EXPECT_NE(r.err.find("it is the file being read"), std::string::npos) << r.err;
        EXPECT_EQ(contentOf(input), original) << target;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "soft.png"));
    EXPECT_TRUE(leftIn(dir, {"same.pbm", "hard.pbm", "soft.png"}).empty());
}

// Over a 0600 file the picture stays 0600; over a link the link stays and
// its target gets the picture; a read-only file and a folder are refused
// with status 73.
TEST_F(QuiventaCheckTest, RenderKeepsWhatItReplaces) {
    const std::string source = file("standard.xbm");
    const fs::path secret = dir / "secret.png";
    { std::ofstream(secret) << "old"; }
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(run({"--render", secret.string(), source}).status, 0);
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(contentOf(secret).substr(1, 3), "PNG");

    fs::create_directories(dir / "pictures");
    fs::create_directories(dir / "folder.png");
    fs::create_symlink("pictures/real.pbm", dir / "link.pbm");
    ASSERT_EQ(run({"--render", (dir / "link.pbm").string(), source}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.pbm"));
    EXPECT_EQ(contentOf(dir / "pictures" / "real.pbm").substr(0, 2), "P4");

    const fs::path readOnly = dir / "read-only.pbm";
    { std::ofstream(readOnly) << "kept"; }
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const struct {
        std::string target, reason;
    } refused[] = {
        {readOnly.string(), "it is read-only"},
        {(dir / "folder.png").string(), "it is a folder"},
        {(dir / "missing" / "out.png").string(), "No such file or directory"},
    };
    for (const auto &c : refused) {
        const Outcome r = run({"--render", c.target, source});
        EXPECT_EQ(r.status, 73) << c.target << ": " << r.err;
        EXPECT_NE(r.err.find("Cannot write " + c.target + ": " + c.reason), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(contentOf(readOnly), "kept");
    EXPECT_TRUE(
        leftIn(dir, {"secret.png", "pictures", "folder.png", "link.pbm", "read-only.pbm"}).empty());
    EXPECT_TRUE(leftIn(dir / "pictures", {"real.pbm"}).empty());
}

// A report that does not reach standard output is an error with a message,
// never status 0; a pipe whose reader has gone ends the program by SIGPIPE
// as for any tool, or, with SIGPIPE ignored, is a write error too.
TEST_F(QuiventaCheckTest, LostOutputIsAnError) {
    const std::string standard = file("standard.xbm");
    const struct {
        std::vector<std::string> args;
        Output output;
        int status;
        std::string message;
    } cases[] = {
        {{standard}, {"/dev/full"}, 73, "write error: No space left on device"},
        {{file("hot-spot.xbm")}, {"/dev/full"}, 73, "write error: No space left on device"},
        {{"--format", "json", standard}, {"/dev/full"}, 73, "write error: No space left on device"},
        {{"--help"}, {"/dev/full"}, 73, "write error: No space left on device"},
        {{"--version"}, {"/dev/full"}, 73, "write error: No space left on device"},
        {{standard}, {"", true, true}, 73, "write error: Broken pipe"},
        {{standard}, {"", true, false}, 128 + SIGPIPE, ""},
    };
    for (const auto &c : cases) {
        const Outcome r = run(c.args, c.output);
        EXPECT_EQ(r.status, c.status) << c.args.front() << " " << c.output.file << ": " << r.err;
        if (!c.message.empty()) {
            EXPECT_NE(r.err.find("quiventa-check: " + c.message), std::string::npos) << r.err;
        }
    }
    // The same runs with somewhere to write: status as before.
    EXPECT_EQ(run({standard}, {(dir / "report.txt").string()}).status, 0);
}

// SIGINT while a large picture is written: no temporary file is left, and
// the program ends by the signal. The render must still be writing when
// the signal comes: its temporary file is watched for.
// Whether the process `pid` is writing a file in `folder` that is not in
// its place yet: one with a temporary name, or one that has no name (the
// kernel shows it as "FOLDER/#INODE (deleted)").
bool writesUnder(pid_t pid, const fs::path &folder) {
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp")
            return true;
    std::error_code error;
    for (const auto &fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.starts_with(folder.string() + "/") && target.ends_with(" (deleted)"))
            return true;
    }
    return false;
}

TEST_F(QuiventaCheckTest, InterruptedRenderLeavesNoTemporaryFile) {
    const fs::path source = dir / "large.xbm";
    {
        std::ofstream out(source, std::ios::binary);
        out << "#define large_width 16000\n#define large_height 2500\nstatic char large_bits[] = "
               "{\n";
        constexpr char kHex[] = "0123456789abcdef";
        std::string entries;
        for (unsigned i = 0; i < 16000u / 8 * 2500u; ++i) {
            const unsigned v = (i * 2654435761u) >> 24;
            entries += {'0', 'x', kHex[v >> 4], kHex[v & 15], ','};
        }
        out << entries << "};\n";
    }
    const fs::path target = dir / "out.png";
    const std::string program = kProgram, renderOption = "--render", targetName = target.string(),
                      sourceName = source.string();
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(renderOption.c_str()),
                    const_cast<char *>(targetName.c_str()), const_cast<char *>(sourceName.c_str()),
                    nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ), 0);
    posix_spawnattr_destroy(&attributes);
    bool seen = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        seen = writesUnder(pid, dir);
        if (seen)
            ::kill(pid, SIGINT);
    }
    if (!seen)
        ::kill(pid, SIGKILL);
    if (seen || ::waitpid(pid, &status, WNOHANG) == 0)
        ::waitpid(pid, &status, 0);
    EXPECT_TRUE(leftIn(dir, {"large.xbm", "out.png"}).empty());
    if (!seen)
        GTEST_SKIP() << "the render ended before its temporary file was seen";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        GTEST_SKIP() << "the render was done when the signal came";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_FALSE(fs::exists(target));
}

// A name that is not UTF-8, or that holds a line break: the file is read,
// the text report keeps each name on its line, the JSON report gives the
// bytes back in "fileBytes".
TEST_F(QuiventaCheckTest, NamesAreBytes) {
    const std::string bad = (dir / "bad\xff\xfename.xbm").string();
    const std::string twoLines = (dir / "two\nlines.xbm").string();
    fs::copy_file(file("hot-spot.xbm"), bad);
    fs::copy_file(file("hot-spot.xbm"), twoLines);
    const Outcome text = run({bad, twoLines});
    EXPECT_EQ(text.status, 1) << text.err;
    std::istringstream lines(text.out);
    std::size_t headers = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("  ") || line.starts_with(dir.string() + "/")) << line;
        headers += line == bad + ":" || line == (dir / "two\\nlines.xbm:").string();
    }
    EXPECT_EQ(headers, 2u) << text.out;
    EXPECT_NE(text.out.find((dir / "two\\nlines.xbm:4:1:").string()), std::string::npos)
        << text.out;

    const Outcome json = run({"--format", "json", bad, twoLines});
    std::istringstream objects(json.out);
    std::string line;
    ASSERT_TRUE(std::getline(objects, line));
    const auto first = nlohmann::json::parse(line);
    EXPECT_EQ(first["file"], (dir / "bad\xef\xbf\xbd\xef\xbf\xbdname.xbm").string());
    const std::string escaped = first["fileBytes"];
    std::string decoded;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && escaped[i + 1] == 'x') {
            decoded += static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            decoded += escaped[i] == '\\' ? escaped[++i] : escaped[i];
        }
    }
    EXPECT_EQ(decoded, bad);
    ASSERT_TRUE(std::getline(objects, line));
    const auto second = nlohmann::json::parse(line);
    EXPECT_EQ(second["file"], twoLines) << "UTF-8 as it is";
    EXPECT_FALSE(second.contains("fileBytes"));
}

// A crash right after the render must not leave an empty picture: the data
// reaches the disk (fsync) before the rename, and the rename itself (the
// folder's fsync) before the program ends. Watched with strace.
TEST_F(QuiventaCheckTest, RenderSyncsBeforeAndAfterTheRename) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is missing (scripts/packages/test.txt)";
    const fs::path out = dir / "out.png", log = dir / "calls.log";
    // LeakSanitizer, in a sanitizer build, cannot run under a tracer.
    const fs::path err = dir / "err.txt";
    const std::string command =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
        "strace -f -qq -e trace=openat,fsync,rename,renameat,renameat2 -o '" +
        log.string() + "' '" + kProgram + "' --render '" + out.string() + "' '" +
        file("standard.xbm") + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    if (!fs::exists(log) || fs::file_size(log) == 0)
        GTEST_SKIP() << "strace cannot trace here (status " << status << "): " << contentOf(err);
    ASSERT_EQ(status, 0) << contentOf(err);
    // The descriptor of the temporary file, its fsync, the rename, then an
    // fsync of the folder opened after it.
    std::ifstream in(log);
    std::string temporaryFd, folderFd;
    int step = 0; // 0 opened?, 1 temporary open, 2 synced, 3 renamed, 4 folder open, 5 synced
    for (std::string line; std::getline(in, line);) {
        const auto fdOf = [&] { return line.substr(line.rfind("= ") + 2); };
        // Named (NAME.XXXXXXXX.tmp) or, where the file system allows it,
        // without a name until it is complete (O_TMPFILE).
        if (step == 0 && line.find("openat(") != std::string::npos &&
            ((line.find(".tmp\"") != std::string::npos &&
              line.find("O_CREAT") != std::string::npos) ||
             line.find("O_TMPFILE") != std::string::npos)) {
            temporaryFd = fdOf();
            step = 1;
        } else if (step == 1 && line.find("fsync(" + temporaryFd + ")") != std::string::npos) {
            step = 2;
        } else if (step == 2 && line.find("rename") != std::string::npos &&
                   line.find(out.string() + "\"") != std::string::npos) {
            step = 3;
        } else if (step == 3 && line.find("openat(") != std::string::npos &&
                   line.find("O_DIRECTORY") != std::string::npos) {
            folderFd = fdOf();
            step = 4;
        } else if (step == 4 && line.find("fsync(" + folderFd + ")") != std::string::npos) {
            step = 5;
        }
    }
    EXPECT_EQ(step, 5) << "1: temporary file opened, 2: synced, 3: renamed, 4: folder opened, "
                          "5: folder synced\n"
                       << contentOf(log);
}

} // namespace

namespace {

// An XBM text of `width` x `height` pixels, the bytes at random (a seed of
// its own), one entry after another.
std::string randomXbm(unsigned width, unsigned height, unsigned seed) {
    std::string text = "#define r_width " + std::to_string(width) + "\n#define r_height " +
                       std::to_string(height) + "\nstatic char r_bits[] = {\n";
    constexpr char kHex[] = "0123456789abcdef";
    unsigned v = seed;
    for (std::size_t i = 0; i < std::size_t{(width + 7) / 8} * height; ++i) {
        v = v * 1103515245u + 12345u;
        const unsigned byte = v >> 24;
        text += {'0', 'x', kHex[byte >> 4], kHex[byte & 15], ','};
    }
    return text + "};\n";
}

// Every command, as the fault tables run it: its arguments (OUT for the
// file it writes, IN for FILE, "-" standard input read from IN).
struct Command {
    const char *name;
    std::vector<std::string> args;
    bool writesOut;
};
const Command kCommands[] = {
    {"check", {"IN"}, false},
    {"check of standard input", {"-"}, false},
    {"check of two files", {"IN", "IN"}, false},
    {"--render", {"--render", "OUT.png", "IN"}, true},
    {"--render of standard input", {"--render", "OUT.png", "-"}, true},
    {"--fix", {"--fix", "OUT.xbm", "IN"}, true},
    {"--fix to standard output", {"--fix", "-", "IN"}, false},
    {"--diff", {"--diff", "OUT.png", "IN"}, true},
};

std::vector<std::string> argsFor(const Command &command, const fs::path &dir,
                                 const std::string &in) {
    std::vector<std::string> args;
    for (const std::string &arg : command.args)
        args.push_back(arg == "IN" ? in : arg.starts_with("OUT") ? (dir / arg).string() : arg);
    return args;
}

} // namespace

// Every command under a file size limit (ulimit -f) well below what it
// writes, and under a memory limit (ulimit -v) too small for the file it
// reads: none is ended by a signal. Under the file size limit the
// program's own copies do not count: a check gives the report it gives
// without the limit; a write past it ends with "file size limit reached",
// status 73, the old OUT kept and nothing beside it. Under the memory
// limit a command either does its work as without the limit or says "not
// enough memory" with status 2, writing nothing.
TEST_F(QuiventaCheckTest, EveryCommandUnderFileSizeAndMemoryLimits) {
    const struct {
        const char *limit;
        std::string input;
    } limits[] = {
        {"ulimit -f 256", randomXbm(2048, 2048, 1)},    // 2.6 MB read; 128 or 256 KiB
        {"ulimit -v 120000", randomXbm(8192, 4096, 2)}, // 21 MB read; 117 MiB
    };
    for (const auto &[limit, input] : limits) {
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer's shadow memory takes terabytes of address
        // space: no program of that build starts under a memory limit.
        if (std::string_view(limit).starts_with("ulimit -v"))
            continue;
#endif
        const std::string in = folder.write("in.xbm", input);
        bool someRanOut = false;
        for (const Command &command : kCommands) {
            const std::vector<std::string> args = argsFor(command, dir, in);
            for (const char *out : {"OUT.png", "OUT.xbm"})
                fs::remove(dir / out);
            Output free;
            free.input = in;
            const Outcome unlimited = run(args, free);
            std::map<std::string, std::string> written;
            for (const char *out : {"OUT.png", "OUT.xbm"})
                if (fs::exists(dir / out)) {
                    written[out] = contentOf(dir / out);
                    folder.write(out, "old");
                }
            ASSERT_EQ(written.empty(), !command.writesOut) << command.name;
            Output limited = free;
            limited.limits = limit;
            const Outcome outcome = run(args, limited);
            const std::string what = std::string(limit) + ", " + command.name + ": ";
            ASSERT_LT(outcome.status, 128) << what << "ended by signal " << outcome.status - 128;
            const bool fileLimit = std::string_view(limit).starts_with("ulimit -f");
            if (fileLimit && command.writesOut) {
                EXPECT_EQ(outcome.status, 73) << what << outcome.err;
                EXPECT_NE(outcome.err.find(": file size limit reached\n"), std::string::npos)
                    << what << outcome.err;
            } else if (fileLimit) {
                EXPECT_EQ(outcome.status, unlimited.status) << what << outcome.err;
                EXPECT_EQ(outcome.out, unlimited.out) << what;
            } else if (outcome.status != unlimited.status) {
                someRanOut = true;
                EXPECT_EQ(outcome.status, 2) << what << outcome.err;
                EXPECT_NE(outcome.err.find("not enough memory"), std::string::npos)
                    << what << outcome.err;
            }
            const bool done = outcome.status == unlimited.status && !fileLimit;
            for (const auto &[out, bytes] : written)
                EXPECT_TRUE(contentOf(dir / out) == (done ? bytes : "old")) << what << out;
            EXPECT_TRUE(leftIn(dir, {"in.xbm", "OUT.png", "OUT.xbm"}).empty()) << what;
        }
        if (!std::string_view(limit).starts_with("ulimit -f")) {
            EXPECT_TRUE(someRanOut) << "the memory limit is no limit for these commands";
        }
    }
}

// The input is never the output: standard input redirected from OUT is
// refused as naming OUT as FILE is, before anything is written.
TEST_F(QuiventaCheckTest, StandardInputReadFromOutIsRefused) {
    const std::string text = contentOf(file("hot-spot.xbm"));
    for (const char *action : {"--fix", "--render", "--diff"}) {
        // An XBM text under a picture's name, so that each gets to writing.
        const std::string out =
            folder.write(std::string(action) == "--fix" ? "in.xbm" : "in.png", text);
        Output fromOut;
        fromOut.input = out;
        const Outcome outcome = run({action, out, "-"}, fromOut);
        EXPECT_EQ(outcome.status, 73) << action << ": " << outcome.err;
        EXPECT_NE(outcome.err.find("Cannot write " + out +
                                   ": it is the file being read (standard input)"),
                  std::string::npos)
            << action << ": " << outcome.err;
        EXPECT_EQ(contentOf(out), text) << action;
        EXPECT_TRUE(leftIn(dir, {"in.xbm", "in.png"}).empty()) << action;
    }
}

// /dev/stdout and /dev/stderr as OUT write to the stream, a pipe included,
// the same bytes as "-" writes to standard output.
TEST_F(QuiventaCheckTest, StandardStreamsByName) {
    const std::string in = file("hot-spot.xbm");
    for (const std::vector<std::string> &action :
         {std::vector<std::string>{"--fix"}, {"--type", "png", "--render"}, {"--diff"}}) {
        std::vector<std::string> toDash = action;
        toDash.insert(toDash.end(), {"-", in});
        const Outcome dash = run(toDash);
        ASSERT_FALSE(dash.out.empty()) << action[0] << ": " << dash.err;
        for (const char *name : {"/dev/stdout", "/dev/stderr"}) {
            std::vector<std::string> args = action;
            args.insert(args.end(), {name, in});
            const Outcome named = run(args);
            EXPECT_EQ(named.status, dash.status) << action[0] << " " << name << ": " << named.err;
            const bool toErr = std::string_view(name) == "/dev/stderr";
            EXPECT_NE((toErr ? named.err : named.out).find(dash.out), std::string::npos)
                << action[0] << " " << name;
            if (toErr) {
                EXPECT_TRUE(named.out.empty()) << action[0];
            }
        }
    }
    // Standard output a file: the file holds the bytes, no other is made.
    Output toFile;
    toFile.file = (dir / "redirected.xbm").string();
    EXPECT_EQ(run({"--fix", "/dev/stdout", in}, toFile).status, 0);
    EXPECT_EQ(contentOf(toFile.file), run({"--fix", "-", in}).out);
    EXPECT_TRUE(leftIn(dir, {"redirected.xbm"}).empty());
}

// A file that reports a size of 0, as those of /proc do, is read to its
// end by every command, as a regular file with the same bytes is:
// /proc/self/environ of a program whose one environment entry is an XBM
// text.
TEST_F(QuiventaCheckTest, FilesThatReportNoSizeAreReadToTheirEnd) {
    const std::string text = contentOf(file("hot-spot.xbm"));
    // Under the same name, which a fixed text may take its names from.
    const std::string copy = folder.write("environ", text + '\0');
    Output environment;
    environment.environment = std::vector<std::string>{text};
    for (const Command &command : kCommands) {
        if (command.args.back() == "-" || (command.args.size() > 1 && command.args[0] == "IN"))
            continue; // standard input is no file; two files add nothing here
        const std::string what = command.name;
        for (const char *out : {"OUT.png", "OUT.xbm"})
            fs::remove(dir / out);
        const std::vector<std::string> fromProc = argsFor(command, dir, "/proc/self/environ");
        const Outcome proc = run(fromProc, environment);
        std::map<std::string, std::string> procOut;
        for (const char *out : {"OUT.png", "OUT.xbm"})
            if (fs::exists(dir / out)) {
                procOut[out] = contentOf(dir / out);
                fs::remove(dir / out);
            }
        const Outcome regular = run(argsFor(command, dir, copy), environment);
        EXPECT_EQ(proc.status, regular.status) << what << ": " << proc.err;
        std::string report = regular.out;
        for (std::size_t at; (at = report.find(copy)) != std::string::npos;)
            report.replace(at, copy.size(), "/proc/self/environ");
        EXPECT_EQ(proc.out, report) << what;
        // hot-spot.xbm's declared size, in a report or a fixed text.
        EXPECT_TRUE(proc.out.find("8 x 2") != std::string::npos ||
                    proc.out.find("_width 8") != std::string::npos || !procOut.empty())
            << what << ": nothing of the text was read\n"
            << proc.out << proc.err;
        for (const auto &[out, bytes] : procOut)
            EXPECT_TRUE(contentOf(dir / out) == bytes) << what << " " << out;
        EXPECT_EQ(procOut.empty(), !command.writesOut) << what;
    }
}
