/*
 * Builds folders and small program files under a temporary root and gives them to StandInRegistry
 * as a list of program names and a colon-separated search path. The path it picks is read back
 * through GetKeyValue, or through openKey, queryValue and closeKey directly where error codes and
 * sizes matter. The fixture makes a new root before each test and removes it afterwards, so the
 * tests share no files.
 */
#include "core/sysinfo/linux/standinregistry.h"
#include "core/sysinfo/sysinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace quiventa;
namespace fs = std::filesystem;

namespace {

class StandInRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/standin-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path folder(const std::string &name) {
        fs::create_directories(root_ / name);
        return root_ / name;
    }
    fs::path program(const fs::path &where, const std::string &name, bool executable = true) {
        const fs::path file = where / name;
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
        return file;
    }
    // Starts from "old" so that an empty return proves GetKeyValue cleared the text; its true or
    // false is kept in lastResult_ for the test to check.
    std::string read(StandInRegistry &registry) {
        std::string keyVal = "old";
        lastResult_ = GetKeyValue(registry, kHkeyLocalMachine, kMsinfoKey, kMsinfoValue, keyVal);
        return keyVal;
    }

    fs::path root_;
    bool lastResult_ = false;
};

// The two orders disagree here: hardinfo lies in the first folder, a, but kinfocenter comes first
// in the list, so b/kinfocenter must win.
TEST_F(StandInRegistryTest, ProgramsAreTriedInListOrderBeforePathOrder) {
    const fs::path a = folder("a"), b = folder("b");
    program(a, "hardinfo");
    const fs::path kinfo = program(b, "kinfocenter");
    StandInRegistry registry({"kinfocenter", "hardinfo"}, a.string() + ":" + b.string());
    EXPECT_EQ(read(registry), kinfo.string());
    EXPECT_TRUE(lastResult_);
}

TEST_F(StandInRegistryTest, TheFirstFolderOnThePathWins) {
    const fs::path a = folder("a"), b = folder("b");
    const fs::path first = program(a, "hardinfo");
    program(b, "hardinfo");
    // A folder written with a trailing slash gives a path without "//".
    StandInRegistry registry({"hardinfo"}, a.string() + "/:" + b.string());
    EXPECT_EQ(read(registry), first.string());
}

TEST_F(StandInRegistryTest, SkipsWhatCannotBeRun) {
    const fs::path a = folder("a"), b = folder("b"), c = folder("c");
    program(a, "kinfocenter", false);          // not executable
    // Folders normally carry execute permission too, so a check of that permission alone would
    // accept this one.
    fs::create_directories(b / "kinfocenter"); // a folder
    const fs::path good = program(c, "kinfocenter");
    // An empty entry and a relative one would mean the current folder.
    StandInRegistry registry({"kinfocenter"},
                             ":relative:" + a.string() + ":" + b.string() + ":" + c.string());
    EXPECT_EQ(read(registry), good.string());
}

TEST_F(StandInRegistryTest, WithoutAProgramTheKeyIsNotFound) {
    const fs::path a = folder("a");
    program(a, "something-else");
    StandInRegistry registry(StandInRegistry::defaultPrograms(), a.string());
    SysInfoRegistry::Key key = 0;
    EXPECT_EQ(registry.openKey(kHkeyLocalMachine, kMsinfoKey, kKeyRead, key), kErrorFileNotFound);
    EXPECT_EQ(read(registry), "");
    EXPECT_FALSE(lastResult_);
}

TEST_F(StandInRegistryTest, HoldsOnlyTheOneValueAsTextWithItsNul) {
    const fs::path tool = program(folder("bin"), "cpu-x");
    StandInRegistry registry(StandInRegistry::defaultPrograms(), (root_ / "bin").string());
    SysInfoRegistry::Key key = 0;
    EXPECT_EQ(registry.openKey(kHkeyCurrentUser, kMsinfoKey, kKeyRead, key), kErrorFileNotFound);
    EXPECT_EQ(registry.openKey(kHkeyLocalMachine, kToolsLocationKey, kKeyRead, key),
              kErrorFileNotFound);
    EXPECT_EQ(registry.openKey(kHkeyLocalMachine, kMsinfoKey, 0x2003F, key), kErrorAccessDenied)
        << "read-only";

    ASSERT_EQ(registry.openKey(kHkeyLocalMachine, kMsinfoKey, kKeyRead, key), 0);
    unsigned char buffer[kValueBufferSize] = {};
    std::uint32_t type = 0, size = kValueBufferSize;
    EXPECT_EQ(registry.queryValue(key, "MSINFO", type, buffer, size), kErrorFileNotFound);
    ASSERT_EQ(registry.queryValue(key, kMsinfoValue, type, buffer, size), 0);
    EXPECT_EQ(type, kRegSz);
    // size went in as the room in the buffer and comes back as the bytes stored, the path plus its
    // NUL: a path of 20 characters gives 21.
    EXPECT_EQ(size, tool.string().size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), size), tool.string() + '\0');
    registry.closeKey(key);
    EXPECT_EQ(registry.queryValue(key, kMsinfoValue, type, buffer, size), kErrorInvalidHandle)
        << "closed";
}

// A path longer than the buffer is not cut short: it counts as not read.
TEST_F(StandInRegistryTest, APathLongerThanTheBufferIsNotRead) {
    // Five names of 220 characters with their slashes make 1105, past the 1024 bytes that
    // GetKeyValue can read; a single name that long would be refused by common file systems.
    fs::path deep = root_;
    for (int level = 0; level < 5; ++level)
        deep /= std::string(220, 'd');
    fs::create_directories(deep);
    program(deep, "kinfocenter");
    StandInRegistry registry(StandInRegistry::defaultPrograms(), deep.string());
    // Shows that the program is found, so the empty text below comes from its length and not from
    // a failed search.
    ASSERT_GT(registry.findProgram().size(), kValueBufferSize);
    EXPECT_EQ(read(registry), "");
    EXPECT_FALSE(lastResult_);
}

} // namespace
