// A stand-in for a started tool: tells how it was started and ends. It
// writes "<its own path>.ran" beside itself (so "tool" and "tool.exe" leave
// different marks) holding, one a line in UTF-8:
//   its command line as Windows gave it (GetCommandLineW),
//   its own program file (GetModuleFileNameW),
//   the process id of its parent,
//   the program file name of its parent ("cmd.exe" if a shell started it).
#include <windows.h>

#include <tlhelp32.h>

#include <string>

namespace {

std::string utf8(const std::wstring &text) {
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                        nullptr, nullptr);
    return out;
}

// The parent's process id and program file name, from a snapshot of the
// running processes; 0 and "" when it is not found.
void findParent(DWORD &parentId, std::wstring &parentName) {
    parentId = 0;
    parentName.clear();
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self)
            parentId = entry.th32ParentProcessID;
    }
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parentId != 0;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == parentId)
            parentName = entry.szExeFile;
    }
    CloseHandle(snapshot);
}

} // namespace

int main() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    const std::wstring program(self, length);
    DWORD parentId = 0;
    std::wstring parentName;
    findParent(parentId, parentName);
    const std::string report = utf8(GetCommandLineW()) + "\n" + utf8(program) + "\n" +
                               std::to_string(parentId) + "\n" + utf8(parentName) + "\n";

    // Written under another name and then renamed, so that whoever waits
    // for the mark never reads half of it.
    const std::wstring mark = program + L".ran";
    const std::wstring part = mark + L".part";
    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || written != report.size())
        return 1;
    return MoveFileExW(part.c_str(), mark.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
