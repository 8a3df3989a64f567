// The safe writer's and the file reading's Windows forms against a real
// Windows file system (Wine's), as a console program that checks itself:
// it prints each failed check, then "N passed, N failed", and exits
// non-zero on any failure. Names are given to the writer as the program
// carries them, the bytes of their UTF-16 (core/text/widename.h).
//
// Usage: safewriter_windows_test WORK_FOLDER   (a Windows path, empty)
#include "core/files/safewriter.h"
#include "core/text/textfile.h"
#include "core/text/widename.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace quiventa;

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

std::wstring wide(const std::string &bytes) {
    const std::u16string name = wideNameOfBytes(bytes);
    return std::wstring(name.begin(), name.end());
}

std::string contentOf(const std::string &path) {
    FileRead read = readFileBytes(path);
    return read.error ? "<" + read.error->reason + ">" : std::string(read.bytes.view());
}

void put(const std::string &path, const std::string &content) {
    check(!writeFileSafely(path, content), "writing " + path);
}

// The names in the folder other than "." and "..".
std::vector<std::string> namesIn(const std::string &folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(bytesOfWideName(std::u16string(name.begin(), name.end())));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::string kindName(const std::optional<WriteError> &error) {
    if (!error)
        return "written";
    switch (error->kind) {
    case WriteError::Kind::SameAsInput:
        return "same as input";
    case WriteError::Kind::NotRegular:
        return "not regular";
    case WriteError::Kind::ReadOnly:
        return "read-only";
    case WriteError::Kind::Failed:
        break;
    }
    return "failed: " + error->reason;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::printf("usage: safewriter_windows_test WORK_FOLDER\n");
        return 2;
    }
    const std::string work = argv[1];
    const std::string target = work + "\\target.xbm";

    // A new file, then one that replaces it: the content each time, its
    // hidden attribute kept by the replacement, no temporary file left.
    put(target, "first");
    check(contentOf(target) == "first", "a new file holds what was written");
    check(::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_HIDDEN), "hiding the target");
    put(target, "second, longer");
    check(contentOf(target) == "second, longer", "a replaced file holds the new content");
    check((::GetFileAttributesW(wide(target).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0,
          "the replaced file keeps its hidden attribute");
    check(::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_NORMAL), "showing the target");

    // A name that is not ASCII reaches the wide calls as its characters.
    const std::string accented = work + "\\gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac.xbm";
    put(accented, "accented");
    check(::GetFileAttributesW((wide(work) + L"\\gr\u00fc\u00dfe \u20ac.xbm").c_str()) !=
              INVALID_FILE_ATTRIBUTES,
          "a name that is not ASCII is the file of those characters");
    check(contentOf(accented) == "accented", "and reads back by its bytes");

    // What is refused, and what each refusal leaves.
    const std::string folder = work + "\\folder";
    check(::CreateDirectoryW(wide(folder).c_str(), nullptr), "making a folder");
    const std::string readOnly = work + "\\read-only.xbm";
    put(readOnly, "kept");
    check(::SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY),
          "making a file read-only");
    const std::string link = work + "\\other-name.xbm";
    check(::CreateHardLinkW(wide(link).c_str(), wide(target).c_str(), nullptr),
          "a second name of the target");
    const int open = ::_wopen(wide(target).c_str(), _O_RDONLY | _O_BINARY);
    check(open >= 0, "opening the target for reading");
    SafeWriteOptions byName;
    byName.inputs = {link};
    SafeWriteOptions byDescriptor;
    byDescriptor.openInputs = {{open, "standard input"}};
    const struct {
        const char *what;
        std::string path;
        SafeWriteOptions options;
        std::string expected;
    } refusals[] = {
        {"a folder", folder, {}, "not regular"},
        {"a name ending in a backslash", work + "\\", {}, "not regular"},
        {"a device", "NUL", {}, "not regular"},
        {"a read-only file", readOnly, {}, "read-only"},
        {"the input under another name", target, byName, "same as input"},
        {"the input by its open descriptor", target, byDescriptor, "same as input"},
        {"a file in a missing folder",
         work + "\\missing\\new.xbm",
         {},
         "failed: No such file or directory"},
    };
    for (const auto &r : refusals) {
        const std::string got = kindName(writeFileSafely(r.path, "refused", r.options));
        check(got == r.expected, std::string(r.what) + ": " + got + ", not " + r.expected);
    }
    ::_close(open);
    check(contentOf(readOnly) == "kept", "a refused read-only file keeps its content");
    check(contentOf(target) == "second, longer", "a refused input keeps its content");

    // Content that cannot be made leaves the target as it was.
    const auto error = writeFileSafely(
        target, [](WriteSink &sink) { return sink.write("half", 4) && false; }, {}, "no content");
    check(error && error->reason == "no content", "a failed production is the writer's error");
    check(contentOf(target) == "second, longer", "and leaves the target as it was");

    bool temporaryLeft = false;
    for (const std::string &name : namesIn(work))
        temporaryLeft |= name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    check(!temporaryLeft, "no temporary file is left in the folder");

    // The reading's stamp: an untouched file is unchanged; one that grows
    // meanwhile (through a handle of its own: a file open for reading
    // cannot be replaced on Windows) is changed.
    OpenedFile opened = openRegularFile(target);
    check(!opened.error, "opening the target");
    check(!changedSince(opened.descriptor, opened.stamp, target), "an untouched file is unchanged");
    const HANDLE writer =
        ::CreateFileW(wide(target).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    check(writer != INVALID_HANDLE_VALUE && ::WriteFile(writer, "more", 4, &written, nullptr),
          "appending to the target");
    ::CloseHandle(writer);
    check(changedSince(opened.descriptor, opened.stamp, target), "a file that grew is changed");

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
