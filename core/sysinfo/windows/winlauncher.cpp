#include "winlauncher.h"

#include <windows.h>

#include <vector>

namespace quiventa {

bool WinLauncher::start(const std::string &path) {
    // A quote cannot be part of a Windows file name, and a NUL would cut the
    // path short; neither can name the program to start.
    if (path.empty() || path.find_first_of(std::string("\"\0", 2)) != std::string::npos)
        return false;
    // The command line only tells the program its own name; the program
    // started is lpApplicationName.
    const std::string commandText = '"' + path + '"';
    std::vector<char> commandLine(commandText.begin(), commandText.end());
    commandLine.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace quiventa
