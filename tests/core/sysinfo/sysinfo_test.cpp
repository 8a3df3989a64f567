/*
 * Checks how a registry value is turned into text and how that text leads to a started tool or a
 * message. GetKeyValue and StartSysInfo run against a fake registry, file test, launcher and
 * message box, which answer from what a test stores in them and record the calls they get.
 * StartSysInfo's outcome shows only in those records, so tests fill the fakes first, make the call
 * and then inspect them. Two tables of cases drive the parameterized tests, and single tests cover
 * the rest.
 */
#include "core/sysinfo/sysinfo.h"
#include "tests/support/fakesysinfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quiventa;
using namespace quiventa::testing;
using namespace std::string_literals;

namespace {

constexpr char kTestKey[] = "SOFTWARE\\Quiventa\\Test";
constexpr char kTestValue[] = "Value";
constexpr std::uint32_t kRegBinary = 3;

// ---------------------------------------------------------------- GetKeyValue

enum class Stored { Value, NoKey, NoValue };
enum class Outcome { True, False, Throws };

struct KeyValueCase {
    const char *name;
    Stored stored;
    // Used only with Stored::Value. A third member, where given, is the size the fake reports in
    // place of the real one: {kRegSz, "abcdef", 3u} must yield "abc".
    StoredValue value;
    // The text keyVal holds before the call. It matters because a number is appended to it and a
    // type that is neither text nor number leaves it alone.
    std::string incoming;
    Outcome outcome;
    // Compared only for Outcome::True; a False row is checked against the empty string and a
    // Throws row leaves the text unchecked.
    std::string expected;
};

class GetKeyValueTest : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(GetKeyValueTest, ReadsTheValueAndClosesTheKey) {
    const KeyValueCase &c = GetParam();
    FakeRegistry registry; // a standard user: write rights are refused
    if (c.stored == Stored::Value)
        registry.set(kTestKey, kTestValue, c.value);
    else if (c.stored == Stored::NoValue)
        registry.addKey(kTestKey);

    std::string keyVal = c.incoming;
    switch (c.outcome) {
    case Outcome::True:
        EXPECT_TRUE(GetKeyValue(registry, kHkeyLocalMachine, kTestKey, kTestValue, keyVal));
        EXPECT_EQ(keyVal, c.expected);
        break;
    case Outcome::False:
        EXPECT_FALSE(GetKeyValue(registry, kHkeyLocalMachine, kTestKey, kTestValue, keyVal));
        EXPECT_EQ(keyVal, "");
        break;
    case Outcome::Throws:
        EXPECT_THROW(GetKeyValue(registry, kHkeyLocalMachine, kTestKey, kTestValue, keyVal),
                     EmptyRegistryValue);
        break;
    }

    // masks gets an entry even when the key is missing, while opens counts only the opens that
    // succeeded, so a NoKey row gives one mask and no open.
    ASSERT_EQ(registry.masks.size(), 1u);
    EXPECT_EQ(registry.masks[0], kKeyRead);
    EXPECT_EQ(registry.opens, c.stored == Stored::NoKey ? 0 : 1);
    // Holds for the throwing rows too: the key must be closed before EmptyRegistryValue leaves
    // GetKeyValue.
    EXPECT_EQ(registry.closes, registry.opens);
    EXPECT_EQ(registry.badCloses, 0);
}

// Takes the bytes in memory order, lowest first, zeros included. GetKeyValue writes a number from
// the last byte back to the first without padding each to two digits: 05 AB 00 C0 after the
// incoming "7" goes 7, C0, 0, AB, 5 and gives "&h7C00AB5".
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, GetKeyValueTest, ::testing::Values(
    KeyValueCase{"TextWithItsNul", Stored::Value, {kRegSz, "C:\\Windows\\msinfo32.exe\0"s},
                 "old", Outcome::True, "C:\\Windows\\msinfo32.exe"},
    KeyValueCase{"TextWithoutNulIsTakenWhole", Stored::Value, {kRegSz, "C:\\a b.exe"},
                 "", Outcome::True, "C:\\a b.exe"},
    KeyValueCase{"OnlyTheLastNulIsDropped", Stored::Value, {kRegSz, "ab\0\0"s},
                 "", Outcome::True, "ab\0"s},
    KeyValueCase{"SingleNulIsEmptyText", Stored::Value, {kRegSz, "\0"s},
                 "old", Outcome::True, ""},
    KeyValueCase{"TextOfTheWholeBuffer", Stored::Value, {kRegSz, std::string(1024, 'x')},
                 "", Outcome::True, std::string(1024, 'x')},
    // The fake copies six bytes but reports three: nothing past the size.
    KeyValueCase{"NothingPastTheSize", Stored::Value, {kRegSz, "abcdef", 3u},
                 "", Outcome::True, "abc"},
    KeyValueCase{"Number12345678", Stored::Value, {kRegDword, bytes({0x78, 0x56, 0x34, 0x12})},
                 "", Outcome::True, "&h12345678"},
    // The zero top byte goes with the trim; the other zeros are one digit each.
    KeyValueCase{"NumberOne", Stored::Value, {kRegDword, bytes({0x01, 0x00, 0x00, 0x00})},
                 "", Outcome::True, "&h001"},
    KeyValueCase{"NumberAfterTheIncomingText", Stored::Value,
                 {kRegDword, bytes({0x05, 0xAB, 0x00, 0xC0})},
                 "7", Outcome::True, "&h7C00AB5"},
    KeyValueCase{"OtherTypeKeepsTheIncomingText", Stored::Value, {kRegBinary, "\x01\x02"},
                 "kept", Outcome::True, "kept"},
    KeyValueCase{"LongerThanTheBufferIsNotRead", Stored::Value, {kRegSz, std::string(1025, 'x')},
                 "old", Outcome::False, ""},
    // A registry that says it read more than the buffer holds is not believed.
    KeyValueCase{"ReportedSizeBeyondTheBuffer", Stored::Value, {kRegSz, "abc", 1025u},
                 "old", Outcome::False, ""},
    KeyValueCase{"MissingKey", Stored::NoKey, {}, "old", Outcome::False, ""},
    KeyValueCase{"MissingValue", Stored::NoValue, {}, "old", Outcome::False, ""},
    KeyValueCase{"LengthZeroIsAnError", Stored::Value, {kRegSz, ""},
                 "old", Outcome::Throws, ""},
    KeyValueCase{"LengthZeroNumberIsAnError", Stored::Value, {kRegDword, ""},
                 "", Outcome::Throws, ""}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(GetKeyValue, AsksForTheRootAndValueGiven) {
    FakeRegistry registry;
    registry.set(kTestKey, kTestValue, {kRegSz, "user"}, kHkeyCurrentUser);
    std::string keyVal;
    EXPECT_FALSE(GetKeyValue(registry, kHkeyLocalMachine, kTestKey, kTestValue, keyVal));
    EXPECT_TRUE(GetKeyValue(registry, kHkeyCurrentUser, kTestKey, kTestValue, keyVal));
    EXPECT_EQ(keyVal, "user");
    // One entry for two calls: the first stopped at the missing key and asked for no value.
    EXPECT_EQ(registry.queriedValues, std::vector<std::string>{kTestValue});
}

// A registry that grants write rights too reads the same: only the refusal
// of a standard user's write rights would tell the masks apart.
TEST(GetKeyValue, WriteRightsAreNeverAskedFor) {
    FakeRegistry registry;
    registry.set(kMsinfoKey, kMsinfoValue, {kRegSz, "C:\\msinfo32.exe\0"s});
    std::string keyVal;
    ASSERT_TRUE(GetKeyValue(registry, kHkeyLocalMachine, kMsinfoKey, kMsinfoValue, keyVal));
    EXPECT_EQ(registry.masks[0] & kKeyWriteRights, 0u);
    // A mask of 0 would pass the check above, so the right to read is checked too.
    EXPECT_EQ(registry.masks[0] & 0x1u, 0x1u) << "query value right missing";

    // The same fake refuses a mask with write rights to a standard user.
    SysInfoRegistry::Key key = 0;
    EXPECT_EQ(registry.openKey(kHkeyLocalMachine, kMsinfoKey, 0x2003F, key), kErrorAccessDenied);
}

// --------------------------------------------------------------- StartSysInfo

constexpr char kFirstTool[] = "C:\\Program Files\\Common Files\\msinfo32.exe";
// The folder "C:\Tools\" keeps its trailing backslash and another is added before the program
// name, hence the two in a row. "D:\msinfo" ends up with just one.
constexpr char kFolderTool[] = "C:\\Tools\\\\MSINFO32.EXE";

struct StartCase {
    const char *name;
    // Without a value the key itself is absent, which sends StartSysInfo on to the second place. A
    // value of length zero does not: it ends in the message.
    std::optional<StoredValue> first;
    std::optional<StoredValue> second;
    std::set<std::string> files;
    // Separate from files, so that a tool can exist and still fail to start, as in
    // SecondToolThatFailsToStart.
    std::set<std::string> startable;
    // Paths handed to the launcher in order, failed starts included. The first place's path gets
    // there even when files does not hold it, so a path that names no file still counts as an
    // attempt.
    std::vector<std::string> expectedAttempts;
    bool expectMessage;
    bool expectSecondRead;
};

class StartSysInfoTest : public ::testing::TestWithParam<StartCase> {};

// The rows pin down the fallback rule: only a first value that cannot be read leads to the second
// place. One of 1500 characters is too long for the buffer, so the folder's tool starts instead;
// one that is read but names a tool that fails to start ends in the message, with the second key
// left unopened.
TEST_P(StartSysInfoTest, StartsTheToolOrShowsTheMessage) {
    const StartCase &c = GetParam();
    FakeRegistry registry;
    if (c.first)
        registry.set(kMsinfoKey, kMsinfoValue, *c.first);
    if (c.second)
        registry.set(kToolsLocationKey, kToolsLocationValue, *c.second);
    FakeFileTest files;
    files.files = c.files;
    FakeLauncher launcher;
    launcher.startable = c.startable;
    RecordingMessageBox messages;

    StartSysInfo(registry, files, launcher, messages);

    EXPECT_EQ(launcher.attempts, c.expectedAttempts);
    if (c.expectMessage)
        EXPECT_EQ(messages.shown, std::vector<std::string>{kSysInfoUnavailable});
    else
        EXPECT_TRUE(messages.shown.empty());
    // openedKeys lists failed opens as well: the NeitherPlace row stores no key and still expects
    // the second one here.
    const bool secondRead =
        std::count(registry.openedKeys.begin(), registry.openedKeys.end(), kToolsLocationKey) > 0;
    EXPECT_EQ(secondRead, c.expectSecondRead);
    EXPECT_EQ(registry.openedKeys.front(), kMsinfoKey) << "the first place is tried first";
    EXPECT_EQ(registry.closes, registry.opens);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Places, StartSysInfoTest, ::testing::Values(
    StartCase{"NeitherPlace", {}, {}, {}, {}, {}, true, true},
    StartCase{"FirstStartsAndSecondIsNeverRead",
              StoredValue{kRegSz, kFirstTool + "\0"s}, StoredValue{kRegSz, "C:\\Tools\\"},
              {kFolderTool}, {kFirstTool, kFolderTool}, {kFirstTool}, false, false},
    StartCase{"FirstNamesNoFile",
              StoredValue{kRegSz, "C:\\Gone\\msinfo32.exe\0"s}, StoredValue{kRegSz, "C:\\Tools\\"},
              {kFolderTool}, {kFolderTool}, {"C:\\Gone\\msinfo32.exe"}, true, false},
    StartCase{"SecondFolderWithTheToolAfterATrailingBackslash",
              {}, StoredValue{kRegSz, "C:\\Tools\\\0"s},
              {kFolderTool}, {kFolderTool}, {kFolderTool}, false, true},
    StartCase{"SecondFolderWithoutTrailingBackslash",
              {}, StoredValue{kRegSz, "D:\\msinfo"},
              {"D:\\msinfo\\MSINFO32.EXE"}, {"D:\\msinfo\\MSINFO32.EXE"},
              {"D:\\msinfo\\MSINFO32.EXE"}, false, true},
    StartCase{"SecondFolderWithoutTheTool",
              {}, StoredValue{kRegSz, "C:\\Tools\\"}, {}, {kFolderTool}, {}, true, true},
    StartCase{"SecondToolThatFailsToStart",
              {}, StoredValue{kRegSz, "C:\\Tools\\"}, {kFolderTool}, {}, {kFolderTool},
              true, true},
    StartCase{"FirstOfAnotherTypeStartsTheEmptyPath",
              StoredValue{3, "\x01\x02"}, StoredValue{kRegSz, "C:\\Tools\\"},
              {kFolderTool}, {kFolderTool}, {""}, true, false},
    StartCase{"FirstOfLengthZero",
              StoredValue{kRegSz, ""}, StoredValue{kRegSz, "C:\\Tools\\"},
              {kFolderTool}, {kFolderTool}, {}, true, false},
    StartCase{"SecondOfLengthZero",
              {}, StoredValue{kRegSz, ""}, {}, {}, {}, true, true},
    StartCase{"FirstTooLongFallsBackToTheSecond",
              StoredValue{kRegSz, std::string(1500, 'x')}, StoredValue{kRegSz, "C:\\Tools\\"},
              {kFolderTool}, {kFolderTool}, {kFolderTool}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(StartSysInfo, FileTestAsksForTheProgramInTheFolder) {
    FakeRegistry registry;
    // The first key is left out, so the search falls to this folder. The stored NUL has to go
    // before the program name is joined on, or it would end up in the middle of the path.
    registry.set(kToolsLocationKey, kToolsLocationValue, {kRegSz, "C:\\Tools\\\0"s});
    FakeFileTest files;
    FakeLauncher launcher;
    RecordingMessageBox messages;
    StartSysInfo(registry, files, launcher, messages);
    EXPECT_EQ(files.asked, std::vector<std::string>{kFolderTool});
}

// An exception from the file test must not leave StartSysInfo. It ends in the same message as a
// missing tool, and the launcher is never reached.
TEST(StartSysInfo, AFailingFileTestShowsTheMessage) {
    FakeRegistry registry;
    registry.set(kToolsLocationKey, kToolsLocationValue, {kRegSz, "Z:\\\0"s});
    FakeFileTest files;
    files.throws = true;
    FakeLauncher launcher;
    RecordingMessageBox messages;
    StartSysInfo(registry, files, launcher, messages);
    EXPECT_TRUE(launcher.attempts.empty());
    EXPECT_EQ(messages.shown, std::vector<std::string>{kSysInfoUnavailable});
}

} // namespace
