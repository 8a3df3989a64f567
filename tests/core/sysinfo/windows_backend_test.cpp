// The Windows backend against the real registry, file system and process
// start, as a console program that checks itself: it prints each failed
// check, then "N passed, N failed", and exits non-zero on any failure.
//
// Usage: windows_backend_test MARKER_PROGRAM WORK_FOLDER
#include "core/sysinfo/sysinfo.h"
#include "core/sysinfo/windows/winfiletest.h"
#include "core/sysinfo/windows/winlauncher.h"
#include "core/sysinfo/windows/winregistry.h"
#include "tests/support/fakesysinfo.h"

#include <windows.h>

#include <winternl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace quiventa;
using namespace std::string_literals;

namespace {

int passed = 0;
int failed = 0;

void check(bool condition, const std::string &what) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

void checkEqual(const std::string &actual, const std::string &expected, const std::string &what) {
    check(actual == expected, what + ": got \"" + actual + "\", expected \"" + expected + "\"");
}

constexpr char kTestKey[] = "Software\\Quiventa\\SysInfoTest";

// The registry backend as the lookup uses it, trying to write through every
// handle it opens. Wine runs programs as an administrator, so a key opened
// with write rights would open as well as a read-only one; only writing
// through the handle shows the rights it carries.
class WriteProbingRegistry : public WinRegistry {
public:
    Status openKey(std::int32_t root, const std::string &keyName, std::uint32_t access,
                   Key &key) override {
        const Status status = WinRegistry::openKey(root, keyName, access, key);
        if (status == ERROR_SUCCESS)
            probe(reinterpret_cast<HKEY>(key), keyName);
        return status;
    }

    int opened = 0;

private:
    void probe(HKEY handle, const std::string &keyName) {
        ++opened;
        const char data[] = "written";
        const LONG write = RegSetValueExA(handle, "QuiventaWriteProbe", 0, REG_SZ,
                                          reinterpret_cast<const BYTE *>(data), sizeof data);
        if (write == ERROR_SUCCESS)
            RegDeleteValueA(handle, "QuiventaWriteProbe");
        check(write == ERROR_ACCESS_DENIED, "writing through the handle of " + keyName +
                                                " gives ERROR_ACCESS_DENIED, got " +
                                                std::to_string(write));
        PUBLIC_OBJECT_BASIC_INFORMATION information{};
        const NTSTATUS query = NtQueryObject(handle, ObjectBasicInformation, &information,
                                             sizeof information, nullptr);
        char granted[16];
        std::snprintf(granted, sizeof granted, "0x%lX", information.GrantedAccess);
        check(query == 0 && information.GrantedAccess == KEY_READ,
              "the handle of " + keyName + " carries KEY_READ (0x20019) only, got " + granted);
    }
};

// Writes one value of the test key with the exact bytes given.
void setValue(HKEY key, const char *name, DWORD type, const std::string &data) {
    const LONG status =
        RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(data.data()),
                       static_cast<DWORD>(data.size()));
    check(status == ERROR_SUCCESS, "RegSetValueExA "s + name);
}

// 1024 bytes, none of them NUL, and the hexadecimal text that they give.
std::string fullBuffer() {
    std::string data;
    for (int i = 0; i < 1024; ++i)
        data += static_cast<char>(1 + i % 255);
    return data;
}
std::string fullBufferText() {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "&h";
    const std::string data = fullBuffer();
    for (auto byte = data.rbegin(); byte != data.rend(); ++byte) {
        const auto value = static_cast<unsigned char>(*byte);
        if (value >= 0x10)
            text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
    }
    return text;
}

std::string littleEndian(DWORD value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

void registryValues() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        check(false, "creating the test key");
        return;
    }
    setValue(key, "WithNul", REG_SZ, "C:\\Program Files\\Tool\\msinfo32.exe\0"s);
    setValue(key, "WithoutNul", REG_SZ, "C:\\a b.exe");
    // Windows' ANSI read adds a NUL to text stored without one, so a text
    // of 1023 bytes is the longest that fits; 1024 bytes with no terminator
    // at all are stored as a number's type, which is read as it is.
    setValue(key, "Longest", REG_SZ, std::string(1023, 'x'));
    setValue(key, "Full", REG_DWORD, fullBuffer());
    setValue(key, "TooLong", REG_SZ, std::string(1500, 'y'));
    setValue(key, "Number", REG_DWORD, littleEndian(0x12345678));
    setValue(key, "One", REG_DWORD, littleEndian(1));
    setValue(key, "Binary", REG_BINARY, "\x01\x02");
    setValue(key, "Empty", REG_SZ, "");
    RegCloseKey(key);

    struct Case {
        const char *value;
        std::string incoming;
        bool result;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"WithNul", "old", true, "C:\\Program Files\\Tool\\msinfo32.exe"},
        {"WithoutNul", "old", true, "C:\\a b.exe"},
        {"Longest", "old", true, std::string(1023, 'x')},
        // No terminator anywhere in the buffer: all 1024 bytes are used.
        {"Full", "", true, fullBufferText()},
        {"TooLong", "old", false, ""},
        {"Number", "", true, "&h12345678"},
        {"One", "", true, "&h001"},
        {"Binary", "kept", true, "kept"},
        {"Missing", "old", false, ""},
    };
    WriteProbingRegistry registry;
    for (const Case &c : cases) {
        std::string keyVal = c.incoming;
        const bool result = GetKeyValue(registry, kHkeyCurrentUser, kTestKey, c.value, keyVal);
        check(result == c.result, "GetKeyValue result for "s + c.value);
        checkEqual(keyVal, c.expected, "GetKeyValue text for "s + c.value);
    }
    // Each case opened the key, so each handle was probed.
    check(registry.opened == static_cast<int>(cases.size()), "every lookup opened the test key");

    // The registry itself refuses data longer than the buffer.
    SysInfoRegistry::Key opened = 0;
    if (registry.openKey(kHkeyCurrentUser, kTestKey, kKeyRead, opened) == 0) {
        std::vector<unsigned char> buffer(kValueBufferSize + 1, 0xEE);
        std::uint32_t type = 0, size = kValueBufferSize;
        check(registry.queryValue(opened, "TooLong", type, buffer.data(), size) == kErrorMoreData,
              "1500 bytes give ERROR_MORE_DATA");
        check(buffer[kValueBufferSize] == 0xEE, "nothing written past the buffer");
        registry.closeKey(opened);
    } else {
        check(false, "opening the test key with KEY_READ");
    }

    std::string keyVal = "kept";
    bool threw = false;
    try {
        GetKeyValue(registry, kHkeyCurrentUser, kTestKey, "Empty", keyVal);
    } catch (const EmptyRegistryValue &) {
        threw = true;
    }
    check(threw, "a value of length 0 is an error");

    keyVal = "kept";
    check(!GetKeyValue(registry, kHkeyCurrentUser, "Software\\Quiventa\\NoSuchKey", "WithNul",
                       keyVal),
          "a missing key gives false");
    checkEqual(keyVal, "", "a missing key empties the text");

    // The predefined root of the machine, sign-extended to a 64-bit handle.
    keyVal.clear();
    check(GetKeyValue(registry, kHkeyLocalMachine,
                      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion",
                      keyVal) &&
              !keyVal.empty(),
          "reading a value below HKEY_LOCAL_MACHINE");
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
}

bool copyProgram(const std::string &from, const std::string &to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

bool exists(const std::string &path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls for a file that a started program leaves, for up to ten seconds.
bool appears(const std::string &path) {
    for (int tries = 0; tries < 500; ++tries) {
        if (exists(path))
            return true;
        Sleep(20);
    }
    return false;
}

std::string lowerCase(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string ownProgramPath() {
    char self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    return std::string(self, length);
}

std::string ownProgramName() {
    const std::string path = ownProgramPath();
    return path.substr(path.find_last_of('\\') + 1);
}

// The marker program started at `path` by the launcher: it ran as itself,
// with its command line as the one quoted program path, and this program,
// not a shell, is its parent.
void checkStartedDirectly(const std::string &path) {
    const std::string mark = path + ".ran";
    if (!appears(mark)) {
        check(false, path + " ran");
        return;
    }
    // Under Wine the mark can refuse to open for a moment right after the
    // marker renamed it into place (seen once under load): open it again
    // until it opens, for as long as appears() waits.
    std::ifstream report(mark, std::ios::binary);
    for (int tries = 0; !report.is_open() && tries < 500; ++tries) {
        Sleep(20);
        report.clear();
        report.open(mark, std::ios::binary);
    }
    std::string commandLine, program, parentId, parentName;
    std::getline(report, commandLine);
    std::getline(report, program);
    std::getline(report, parentId);
    std::getline(report, parentName);
    checkEqual(commandLine, '"' + path + '"', "the command line of " + path);
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    checkEqual(lowerCase(program), lowerCase(full), "the program file started for " + path);
    checkEqual(parentId, std::to_string(GetCurrentProcessId()),
               "the parent process id of " + path + " (its parent: " + parentName + ")");
    checkEqual(lowerCase(parentName), lowerCase(ownProgramName()), "the parent of " + path);
}

void fileTest(const std::string &work) {
    const std::string folder = work + "\\files";
    CreateDirectoryA(folder.c_str(), nullptr);
    struct Case {
        const char *name;
        DWORD attributes; // 0: do not create
        bool plain;
    };
    const std::vector<Case> cases{
        {"plain.exe", FILE_ATTRIBUTE_NORMAL, true},
        {"readonly.exe", FILE_ATTRIBUTE_READONLY, true},
        {"hidden.exe", FILE_ATTRIBUTE_HIDDEN, false},
        {"system.exe", FILE_ATTRIBUTE_SYSTEM, false},
        {"missing.exe", 0, false},
    };
    WinFileTest files;
    for (const Case &c : cases) {
        const std::string path = folder + "\\" + c.name;
        if (c.attributes != 0) {
            const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            c.attributes, nullptr);
            CloseHandle(file);
        }
        check(files.isPlainFile(path) == c.plain, "file test of "s + c.name);
    }
    check(!files.isPlainFile(folder), "file test of a folder");
}

void launcher(const std::string &marker, const std::string &work) {
    // "My Tool.exe" beside "My.exe": an unquoted command line would start
    // "My.exe" with the argument "Tool.exe". A folder whose name a shell
    // would take apart (&, ^, %PATH%, spaces), and a program file without an
    // extension beside one with ".exe", which Windows appends when the
    // program is found from the command line alone.
    const std::string spaced = work + "\\launch";
    const std::string shellish = work + "\\Tools & Co ^ 100% %PATH%";
    struct Case {
        std::string folder;
        std::string program;
        std::string decoy; // a program that must not start; "" for none
    };
    const std::vector<Case> cases{
        {spaced, "My Tool.exe", "My.exe"},
        {shellish, "tool.exe", ""},
        {shellish, "bare", "bare.exe"},
    };
    WinLauncher launch;
    for (const Case &c : cases) {
        CreateDirectoryA(c.folder.c_str(), nullptr);
        const std::string path = c.folder + "\\" + c.program;
        check(copyProgram(marker, path) &&
                  (c.decoy.empty() || copyProgram(marker, c.folder + "\\" + c.decoy)),
              "copying the marker program to " + path);
        check(launch.start(path), "starting " + path);
        checkStartedDirectly(path);
        if (!c.decoy.empty())
            check(!exists(c.folder + "\\" + c.decoy + ".ran"), c.decoy + " did not run");
    }
    // A path without a folder names a program in the current folder, and
    // only that one: not one in this program's own folder, which Windows
    // searches first when it finds the program from the command line.
    const std::string current = work + "\\current";
    CreateDirectoryA(current.c_str(), nullptr);
    const std::string own = ownProgramPath();
    const std::string ownFolder = own.substr(0, own.find_last_of('\\'));
    check(copyProgram(marker, current + "\\relative.exe") &&
              copyProgram(marker, ownFolder + "\\relative.exe"),
          "copying the marker program beside this program and to " + current);
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    SetCurrentDirectoryA(current.c_str());
    check(launch.start("relative.exe"), "starting relative.exe");
    SetCurrentDirectoryA(before);
    if (appears(current + "\\relative.exe.ran") || appears(ownFolder + "\\relative.exe.ran")) {
        check(exists(current + "\\relative.exe.ran"), "relative.exe of the current folder ran");
        check(!exists(ownFolder + "\\relative.exe.ran"),
              "relative.exe beside this program did not run");
    } else {
        check(false, "relative.exe ran");
    }

    check(!launch.start(spaced + "\\Nothing Here.exe"), "a missing program fails");
    check(!launch.start(""), "an empty path fails");
}

void startSysInfo(const std::string &marker, const std::string &work) {
    WriteProbingRegistry registry;
    WinFileTest files;
    WinLauncher launch;
    const std::string msinfo = work + "\\msinfo";
    CreateDirectoryA(msinfo.c_str(), nullptr);
    check(copyProgram(marker, msinfo + "\\first.exe") &&
              copyProgram(marker, msinfo + "\\MSINFO32.EXE"),
          "copying the marker program");

    HKEY first = nullptr, second = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMsinfoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &first,
                    nullptr);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kToolsLocationKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &second, nullptr);
    if (!first || !second) {
        check(false, "creating the two places below HKEY_LOCAL_MACHINE");
        return;
    }

    // The first place: started directly.
    setValue(first, kMsinfoValue, REG_SZ, msinfo + "\\first.exe\0"s);
    testing::RecordingMessageBox messages;
    StartSysInfo(registry, files, launch, messages);
    check(messages.shown.empty(), "no message with the first place set");
    checkStartedDirectly(msinfo + "\\first.exe");

    // The second place, with a trailing backslash.
    RegDeleteValueA(first, kMsinfoValue);
    setValue(second, kToolsLocationValue, REG_SZ, msinfo + "\\\0"s);
    StartSysInfo(registry, files, launch, messages);
    check(messages.shown.empty(), "no message with the second place set");
    checkStartedDirectly(msinfo + "\\\\MSINFO32.EXE");

    // A folder without the tool.
    setValue(second, kToolsLocationValue, REG_SZ, work + "\0"s);
    StartSysInfo(registry, files, launch, messages);
    check(messages.shown == std::vector<std::string>{kSysInfoUnavailable},
          "the message for a folder without the tool");

    RegDeleteValueA(second, kToolsLocationValue);
    RegCloseKey(first);
    RegCloseKey(second);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::printf("usage: windows_backend_test MARKER_PROGRAM WORK_FOLDER\n");
        return 2;
    }
    registryValues();
    fileTest(argv[2]);
    launcher(argv[1], argv[2]);
    startSysInfo(argv[1], argv[2]);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
