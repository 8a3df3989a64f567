#include "sysinfo.h"

#include <array>

namespace quiventa {
namespace {

// Closes an opened key on every way out of GetKeyValue, the exception for
// empty data included.
class OpenKey {
public:
    OpenKey(SysInfoRegistry &registry, SysInfoRegistry::Key key) : registry_(registry), key_(key) {}
    ~OpenKey() { registry_.closeKey(key_); }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

private:
    SysInfoRegistry &registry_;
    SysInfoRegistry::Key key_;
};

// One byte in upper-case hexadecimal without a leading zero: 0x05 is "5".
std::string hexByte(unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (byte >= 0x10)
        text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
    return text;
}

} // namespace

bool GetKeyValue(SysInfoRegistry &registry, std::int32_t KeyRoot, const std::string &KeyName,
                 const std::string &SubKeyRef, std::string &KeyVal) {
    SysInfoRegistry::Key key = 0;
    if (registry.openKey(KeyRoot, KeyName, kKeyRead, key) != 0) {
        KeyVal.clear();
        return false;
    }
    OpenKey opened(registry, key);

    std::array<unsigned char, kValueBufferSize> buffer{};
    std::uint32_t size = kValueBufferSize;
    std::uint32_t type = 0;
    // A size beyond the buffer cannot have been read into it, whatever the
    // status says: it counts as not read, like any longer value.
    if (registry.queryValue(key, SubKeyRef, type, buffer.data(), size) != 0 ||
        size > kValueBufferSize) {
        KeyVal.clear();
        return false;
    }

    if (size == 0)
        throw EmptyRegistryValue();
    // A stored terminating NUL is not part of the text; nothing past `size`
    // is looked at, so data without a terminator is taken whole.
    const std::uint32_t length = buffer[size - 1] == 0 ? size - 1 : size;
    const std::string data(reinterpret_cast<const char *>(buffer.data()), length);

    if (type == kRegSz) {
        KeyVal = data;
    } else if (type == kRegDword) {
        // The bytes are stored least significant first; written from the
        // last one, the text reads as the number in hexadecimal.
        std::string digits = KeyVal;
        for (auto byte = data.rbegin(); byte != data.rend(); ++byte)
            digits += hexByte(static_cast<unsigned char>(*byte));
        KeyVal = "&h" + digits;
    }
    return true;
}

void StartSysInfo(SysInfoRegistry &registry, SysInfoFileTest &files, SysInfoLauncher &launcher,
                  SysInfoMessageBox &messages) {
    try {
        std::string path;
        if (GetKeyValue(registry, kHkeyLocalMachine, kMsinfoKey, kMsinfoValue, path)) {
            // Started without a file test: if nothing starts, the second
            // place is not tried.
            if (launcher.start(path))
                return;
        } else if (GetKeyValue(registry, kHkeyLocalMachine, kToolsLocationKey, kToolsLocationValue,
                               path) &&
                   files.isPlainFile(path + kMsinfoProgram)) {
            if (launcher.start(path + kMsinfoProgram))
                return;
        }
    } catch (const std::exception &) {
        // Every failure on the way ends in the one message below.
    }
    messages.show(kSysInfoUnavailable);
}

} // namespace quiventa
