// A stand-in for a started tool: leaves "<its own path without .exe>.ran"
// beside itself and ends.
#include <windows.h>

#include <string>

int main() {
    char self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    std::string marker(self, length);
    const auto dot = marker.rfind('.');
    if (dot != std::string::npos)
        marker.erase(dot);
    marker += ".ran";
    const HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(file);
    return 0;
}
