// The one writer of files: what it keeps of the file it replaces (mode,
// link, ACL and extended attributes), what it refuses to replace (the input, a folder, a FIFO, a
// device, a read-only file, another user's file), what a failure leaves (the old file, no temporary
// file: full disk, read-only folder, a producer that gives up) and what a signal in the middle of a
// write leaves.
#include "core/files/safewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace quiventa;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t modeOf(const fs::path &path) {
    struct ::stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Every extended attribute of a file, by name (the ACL among them).
std::map<std::string, std::string> attributesOf(const fs::path &path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size < 0)
        return attributes;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        attributes[name] = value;
    }
    return attributes;
}

bool setAttribute(const fs::path &path, const std::string &name, const std::string &value) {
    return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

// A POSIX access ACL as the system.posix_acl_access attribute holds it:
// version 2, then (tag, permissions, id) entries in little-endian order.
std::string aclBytes(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string bytes;
    const auto add = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    add(2, 4);
    for (const auto &[tag, permissions, id] : entries) {
        add(tag, 2);
        add(permissions, 2);
        add(id, 4);
    }
    return bytes;
}

class SafeWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quiventa-writer-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        for (const fs::path &m : mounts)
            ::umount2(m.c_str(), MNT_DETACH);
        fs::permissions(dir, fs::perms::all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // The names in the folder (and its subfolders), sorted: what a write
    // left there.
    std::vector<std::string> namesIn(const fs::path &folder) const {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(folder))
            names.push_back(e.path().lexically_relative(folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A small file system of its own (needs the right to mount, as root in
    // CI has); false when it cannot be mounted.
    bool mountTmpfs(const fs::path &where, const char *options) {
        return mountFileSystem(where, "tmpfs", options);
    }
    bool mountFileSystem(const fs::path &where, const char *type, const char *options) {
        fs::create_directories(where);
        if (::mount(type, where.c_str(), type, 0, options) != 0)
            return false;
        mounts.push_back(where);
        return true;
    }
    fs::path dir;
    std::vector<fs::path> mounts;
};

TEST_F(SafeWriterTest, ReplacesTheFileAndKeepsItsPermissionBits) {
    for (const mode_t mode : {0600, 0640, 0755, 0664}) {
        const fs::path target = dir / "out.pbm";
        put(target, "old content");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_FALSE(writeFileSafely(target.string(), "new"));
        EXPECT_EQ(contentOf(target), "new");
        EXPECT_EQ(modeOf(target), mode) << std::oct << mode;
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.pbm"});
    }
    // Another user's file that this user may write keeps its owner and
    // group where the system allows that (root may give a file away).
    if (::geteuid() == 0) {
        const fs::path shared = dir / "shared.pbm";
        put(shared, "old");
        ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        ASSERT_FALSE(writeFileSafely(shared.string(), "new"));
        struct ::stat st {};
        ASSERT_EQ(::stat(shared.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(contentOf(shared), "new");
        fs::remove(shared);
    }
    // A name of 255 bytes, the longest allowed: its temporary name too.
    const std::string longest = std::string(251, 'n') + ".pbm";
    ASSERT_FALSE(writeFileSafely((dir / longest).string(), "long"));
    EXPECT_EQ(contentOf(dir / longest), "long");
    fs::remove(dir / longest);
    // A new file: 0666 less the umask, as any program creates one.
    const mode_t old = ::umask(027);
    const auto error = writeFileSafely((dir / "new.png").string(), "png");
    ::umask(old);
    ASSERT_FALSE(error);
    EXPECT_EQ(modeOf(dir / "new.png"), 0640);
    EXPECT_EQ(contentOf(dir / "new.png"), "png");
}

// What the old file carried beyond its mode stays: its user.* attributes
// (any bytes, empty, large), an ACL that gives a colleague write access
// (the group bits, which its mask sets, stay the target's), trusted.* ones
// where the process may set them; file capabilities, which speak for the
// old content, do not.
TEST_F(SafeWriterTest, KeepsTheAclAndExtendedAttributes) {
    const fs::path target = dir / "shared.pbm";
    put(target, "old");
    if (!setAttribute(target, "user.probe", "x"))
        GTEST_SKIP() << "the test folder's file system takes no user attributes ("
                     << std::strerror(errno) << ")";
    const std::map<std::string, std::string> user = {
        {"user.comment", "a colleague's note"},
        {"user.binary", std::string("a\0b\xff\n", 5)},
        {"user.empty", ""},
        {"user.large", std::string(1500, 'v')},
    };
    // The owner rw-, user 65534 rw-, the group r--, the mask rw-, others ---.
    const std::string acl = aclBytes({{0x01, 6, 0xffffffff},
                                      {0x02, 6, 65534},
                                      {0x04, 4, 0xffffffff},
                                      {0x10, 6, 0xffffffff},
                                      {0x20, 0, 0xffffffff}});
    struct Case {
        mode_t mode; // set after the ACL: its group bits become the mask
        bool withAcl;
    };
    bool aclTried = false;
    for (const Case c :
         {Case{0640, false}, Case{0660, true}, Case{0640, true}, Case{02670, true}}) {
        fs::remove(target);
        put(target, "old");
        for (const auto &[name, value] : user)
            ASSERT_TRUE(setAttribute(target, name, value)) << name;
        if (c.withAcl && !setAttribute(target, "system.posix_acl_access", acl)) {
            ASSERT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << std::strerror(errno);
            continue;
        }
        aclTried = aclTried || c.withAcl;
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const auto before = attributesOf(target);
        ASSERT_EQ(before.count("system.posix_acl_access"), c.withAcl ? 1u : 0u);

        ASSERT_FALSE(writeFileSafely(target.string(), "new"));
        EXPECT_EQ(contentOf(target), "new");
        EXPECT_EQ(attributesOf(target), before) << std::oct << c.mode;
        EXPECT_EQ(modeOf(target), c.mode) << std::oct << c.mode;
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"shared.pbm"});
    }

    // trusted.* is root's to set; security.capability is dropped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "trusted.* attributes need root; the user ones and the ACL passed";
    fs::remove(target);
    put(target, "old");
    ASSERT_TRUE(setAttribute(target, "trusted.origin", "scanner"));
    // Version 2 file capabilities: effective, CAP_NET_BIND_SERVICE permitted.
    const std::string capability("\x01\x00\x00\x02\x00\x04\x00\x00"
                                 "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                 20);
    const bool withCapability = setAttribute(target, "security.capability", capability);
    const int capabilityError = errno;
    ASSERT_FALSE(writeFileSafely(target.string(), "new"));
    auto after = attributesOf(target);
    EXPECT_EQ(after["trusted.origin"], "scanner");
    EXPECT_EQ(after.count("security.capability"), 0u);
    if (!withCapability)
        GTEST_SKIP() << "file capabilities cannot be set here (" << std::strerror(capabilityError)
                     << ")";
    if (!aclTried)
        GTEST_SKIP() << "the test folder's file system takes no ACLs";
}

// A file system that takes no user attributes (ramfs) saves as any other;
// one that takes them but has no room for the copy (a tmpfs whose inode
// space the target's attribute nearly fills) fails the save for a user
// attribute, keeping the old file, and drops a trusted one.
TEST_F(SafeWriterTest, AttributesAndFileSystemsWithoutThem) {
    if (!mountFileSystem(dir / "ramfs", "ramfs", "") ||
        !mountTmpfs(dir / "tight", "size=1m,nr_inodes=4"))
        GTEST_SKIP() << "cannot mount a ramfs or a tmpfs here (" << std::strerror(errno) << ")";
    const fs::path plain = dir / "ramfs" / "out.pbm";
    put(plain, "old");
    ASSERT_EQ(::chmod(plain.c_str(), 0604), 0);
    if (setAttribute(plain, "user.probe", "x")) // a later kernel's ramfs might
        ::removexattr(plain.c_str(), "user.probe");
    ASSERT_FALSE(writeFileSafely(plain.string(), "new"));
    EXPECT_EQ(contentOf(plain), "new");
    EXPECT_EQ(modeOf(plain), 0604);
    EXPECT_EQ(namesIn(dir / "ramfs"), std::vector<std::string>{"out.pbm"});

    const fs::path tight = dir / "tight" / "out.pbm";
    put(tight, "old");
    if (!setAttribute(tight, "user.big", std::string(700, 'b')))
        GTEST_SKIP() << "this tmpfs takes no user attributes (" << std::strerror(errno) << ")";
    const auto full = writeFileSafely(tight.string(), "new");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->kind, WriteError::Kind::Failed);
    EXPECT_EQ(full->reason, std::string("its extended attribute user.big could not be kept (") +
                                std::strerror(ENOSPC) + ")");
    EXPECT_EQ(contentOf(tight), "old");
    EXPECT_EQ(namesIn(dir / "tight"), std::vector<std::string>{"out.pbm"});

    ASSERT_EQ(::removexattr(tight.c_str(), "user.big"), 0);
    if (::geteuid() != 0)
        GTEST_SKIP() << "trusted.* attributes need root";
    ASSERT_TRUE(setAttribute(tight, "trusted.big", std::string(700, 't')));
    ASSERT_FALSE(writeFileSafely(tight.string(), "new"));
    EXPECT_EQ(contentOf(tight), "new");
    EXPECT_TRUE(attributesOf(tight).empty());
}

// A link stays a link, and what it leads to gets the content, however the
// link names it; a dangling link makes its target.
TEST_F(SafeWriterTest, WritesThroughSymbolicLinks) {
    fs::create_directories(dir / "real");
    put(dir / "real" / "target.pbm", "old");
    ASSERT_EQ(::chmod((dir / "real" / "target.pbm").c_str(), 0600), 0);
    fs::create_symlink("real/target.pbm", dir / "relative.pbm");
    fs::create_symlink(dir / "real" / "target.pbm", dir / "absolute.pbm");
    fs::create_symlink("relative.pbm", dir / "chain.pbm");
    fs::create_symlink("real/made.pbm", dir / "dangling.pbm");
    const std::pair<const char *, const char *> cases[] = {
        {"relative.pbm", "real/target.pbm"},
        {"absolute.pbm", "real/target.pbm"},
        {"chain.pbm", "real/target.pbm"},
        {"dangling.pbm", "real/made.pbm"},
    };
    for (const auto &[link, target] : cases) {
        const std::string content = std::string("through ") + link;
        ASSERT_FALSE(writeFileSafely((dir / link).string(), content)) << link;
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link << " is still a link";
        EXPECT_EQ(contentOf(dir / target), content) << link;
    }
    EXPECT_EQ(modeOf(dir / "real" / "target.pbm"), 0600);
    EXPECT_EQ(namesIn(dir),
              (std::vector<std::string>{"absolute.pbm", "chain.pbm", "dangling.pbm", "real",
                                        "real/made.pbm", "real/target.pbm", "relative.pbm"}));
    // A loop of links is an error, not a hang.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const auto loop = writeFileSafely((dir / "loop-a").string(), "x");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->kind, WriteError::Kind::Failed);
}

// What it refuses: the file is left as it was, nothing new in the folder.
TEST_F(SafeWriterTest, RefusesTargetsItMustNotReplace) {
    const fs::path input = dir / "same.pbm";
    put(input, "#define the input\n");
    fs::create_hard_link(input, dir / "hard-link.pbm");
    fs::create_symlink("same.pbm", dir / "soft-link.pbm");
    fs::create_directories(dir / "folder.png");
    ASSERT_EQ(::mkfifo((dir / "fifo.pbm").c_str(), 0600), 0);
    put(dir / "read-only.pbm", "read-only");
    ASSERT_EQ(::chmod((dir / "read-only.pbm").c_str(), 0444), 0);
    struct Case {
        std::string target;
        WriteError::Kind kind;
    };
    std::vector<Case> cases = {
        {input.string(), WriteError::Kind::SameAsInput},
        {(dir / "hard-link.pbm").string(), WriteError::Kind::SameAsInput},
        {(dir / "soft-link.pbm").string(), WriteError::Kind::SameAsInput},
        {(dir / "folder.png").string(), WriteError::Kind::NotRegular},
        {(dir / "folder.png/").string(), WriteError::Kind::NotRegular},
        {(dir / "fifo.pbm").string(), WriteError::Kind::NotRegular},
        {"/dev/null", WriteError::Kind::NotRegular},
        {(dir / "read-only.pbm").string(), WriteError::Kind::ReadOnly},
    };
    // Another user's file that only its owner may write: refused even by
    // root, as a careful editor refuses it.
    bool otherUser = false;
    if (::geteuid() == 0) {
        put(dir / "other-user.pbm", "someone else's");
        ASSERT_EQ(::chmod((dir / "other-user.pbm").c_str(), 0644), 0);
        otherUser = ::chown((dir / "other-user.pbm").c_str(), 65534, 65534) == 0;
        if (otherUser)
            cases.push_back({(dir / "other-user.pbm").string(), WriteError::Kind::ReadOnly});
    }
    const auto before = namesIn(dir);
    SafeWriteOptions options;
    options.inputs = {input.string()};
    for (const Case &c : cases) {
        const auto error = writeFileSafely(c.target, "picture", options);
        ASSERT_TRUE(error) << c.target;
        EXPECT_EQ(error->kind, c.kind) << c.target << ": " << error->message();
        EXPECT_NE(error->message().find(c.target), std::string::npos) << error->message();
    }
    EXPECT_EQ(namesIn(dir), before);
    EXPECT_EQ(contentOf(input), "#define the input\n");
    EXPECT_EQ(contentOf(dir / "read-only.pbm"), "read-only");
    if (otherUser) {
        EXPECT_EQ(contentOf(dir / "other-user.pbm"), "someone else's");
    }
    // The same names are written when the input is another file.
    EXPECT_FALSE(writeFileSafely((dir / "hard-link.pbm").string(), "picture"));
    if (!otherUser)
        GTEST_SKIP() << "another user's file needs root to make; the other cases passed";
}

// A write that fails part way leaves the old file and no temporary file:
// the producer giving up, a file larger than the process may write (as a
// full disk refuses it), a disk that is really full, a read-only folder.
TEST_F(SafeWriterTest, AFailedWriteLeavesTheOldFile) {
    const fs::path target = dir / "out.png";
    put(target, "old");
    const auto gaveUp = writeFileSafely(
        target.string(),
        [](WriteSink &sink) {
            sink.write("partial", 7);
            return false;
        },
        {}, "the picture could not be encoded");
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(gaveUp->message(),
              "Cannot write " + target.string() + ": the picture could not be encoded");
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.png"});

    // In a child, whose file size limit is 64 KiB (SIGXFSZ ignored: the
    // write then fails with EFBIG).
    const std::string big(1 << 20, 'x');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto error = writeFileSafely(target.string(), big);
        ::_exit(!error ? 10 : error->reason != "file size limit reached" ? 11 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: written anyway, 11: another reason";
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.png"});

    if (!mountTmpfs(dir / "small", "size=64k") || !mountTmpfs(dir / "ro", "ro,size=64k"))
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "): the full disk and the read-only folder are not tried";
    put(dir / "small" / "out.png", "old");
    const auto full = writeFileSafely((dir / "small" / "out.png").string(), big);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->reason, std::strerror(ENOSPC));
    EXPECT_EQ(contentOf(dir / "small" / "out.png"), "old");
    EXPECT_EQ(namesIn(dir / "small"), std::vector<std::string>{"out.png"});
    const auto readOnly = writeFileSafely((dir / "ro" / "out.png").string(), "x");
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->reason, std::strerror(EROFS));
    EXPECT_TRUE(namesIn(dir / "ro").empty());
}

// A signal in the middle of a write: the temporary file is removed and the
// program ends by that signal, as it would have without the writer.
TEST_F(SafeWriterTest, ASignalDuringAWriteLeavesNoTemporaryFile) {
    const fs::path target = dir / "out.pbm";
    put(target, "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Whatever the test's own parent left ignored; no core file of
            // SIGQUIT's and SIGXFSZ's.
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ})
                std::signal(s, SIG_DFL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const std::string block(1 << 20, 'x');
            writeFileSafely(target.string(), [&](WriteSink &sink) {
                sink.write(block.data(), block.size());
                ::raise(signal);
                return sink.write(block.data(), block.size());
            });
            ::_exit(0); // not reached when the signal ends it
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << strsignal(signal) << ": ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.pbm"}) << strsignal(signal);
        EXPECT_EQ(contentOf(target), "old");
    }
}

// SIGKILL, which no handler sees, in the middle of a 212 MB write: the file
// being written has no name yet, so nothing is left beside the old file,
// which is as it was. (On a file system without unnamed files the named
// temporary file would stay; the test folder's takes them.)
TEST_F(SafeWriterTest, SigkillDuringALargeWriteLeavesNothing) {
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the test folder's file system has no unnamed files ("
                     << std::strerror(errno) << ")";
    ::close(probe);
    const fs::path target = dir / "out.pbm";
    put(target, "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        const std::string block(1 << 20, 'x');
        writeFileSafely(target.string(), [&](WriteSink &sink) {
            for (int i = 0; i < 212; ++i)
                if (!sink.write(block.data(), block.size()))
                    ::_exit(10);
            // Written, not yet in place: the parent kills it now.
            if (::write(ready[1], "w", 1) != 1)
                ::_exit(11);
            ::pause();
            return true;
        });
        ::_exit(12); // not reached
    }
    ::close(ready[1]);
    char byte = 0;
    const bool written = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // While it waits, the 212 MB are a file of the folder's file system
    // that no name leads to.
    std::uintmax_t unnamed = 0;
    std::error_code error;
    for (const auto &fd : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
        const std::string to = fs::read_symlink(fd.path(), error).string();
        struct ::stat st {};
        if (to.starts_with(dir.string() + "/") && to.ends_with(" (deleted)") &&
            ::stat(fd.path().c_str(), &st) == 0)
            unnamed = static_cast<std::uintmax_t>(st.st_size);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(written) << "the child ended before it had written: status " << status;
    EXPECT_EQ(unnamed, std::uintmax_t{212} << 20);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.pbm"});
    EXPECT_EQ(contentOf(target), "old");
}

// A new file gets what a shell's redirection gives it: 0666 less the
// umask, or, in a folder with a default ACL (made with setfacl), the ACL
// and mode the kernel makes of it, whatever the umask. Compared with a
// file that sh's ": >" makes beside it, as getfacl shows both.
TEST_F(SafeWriterTest, NewFilesGetWhatARedirectionGives) {
    if (std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") != 0)
        GTEST_SKIP() << "setfacl and getfacl are missing (package acl, scripts/packages/test.txt)";
    const auto shown = [](const fs::path &path) {
        const fs::path listing = path.string() + ".acl";
        const std::string command = "cd '" + path.parent_path().string() + "' && getfacl -cp '" +
                                    path.filename().string() + "' > '" + listing.string() +
                                    "' 2>&1";
        const int status = std::system(command.c_str());
        std::string text = contentOf(listing);
        fs::remove(listing);
        return status == 0 ? text : "getfacl failed: " + text;
    };
    const struct {
        const char *name;
        const char *defaultAcl; // nothing: no default ACL
        mode_t umask;
    } cases[] = {
        {"no default ACL, umask 022", nullptr, 022},
        {"no default ACL, umask 077", nullptr, 077},
        {"a colleague may write", "u::rw,g::r,o::r,u:65534:rw,m::rw", 022},
        {"a colleague may write, umask 077", "u::rw,g::r,o::r,u:65534:rw,m::rw", 077},
        {"the group may write, no mask", "u::rwx,g::rwx,o::-", 027},
    };
    for (const auto &c : cases) {
        const fs::path folder = dir / "folder";
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.defaultAcl) {
            const std::string command =
                std::string("setfacl -d -m '") + c.defaultAcl + "' '" + folder.string() + "'";
            if (std::system(command.c_str()) != 0)
                GTEST_SKIP() << "the test folder's file system takes no default ACL";
        }
        const mode_t old = ::umask(c.umask);
        const auto error = writeFileSafely((folder / "written.pbm").string(), "new");
        char umaskText[8];
        std::snprintf(umaskText, sizeof umaskText, "%03o", static_cast<unsigned>(c.umask));
        const std::string redirect = std::string("umask ") + umaskText + "; : > '" +
                                     (folder / "redirected.pbm").string() + "'";
        const int shell = std::system(redirect.c_str());
        ::umask(old);
        ASSERT_FALSE(error) << c.name << ": " << error->message();
        ASSERT_EQ(shell, 0) << c.name;
        EXPECT_EQ(modeOf(folder / "written.pbm"), modeOf(folder / "redirected.pbm"))
            << c.name << ": " << std::oct << modeOf(folder / "written.pbm") << " beside "
            << modeOf(folder / "redirected.pbm");
        EXPECT_EQ(shown(folder / "written.pbm"), shown(folder / "redirected.pbm")) << c.name;
        EXPECT_EQ(contentOf(folder / "written.pbm"), "new");
    }
}

} // namespace
