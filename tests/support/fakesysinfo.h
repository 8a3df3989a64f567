// Fakes of the system-information lookup's platform interfaces that record
// what they were asked.
#pragma once

#include "core/sysinfo/sysinfo.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quiventa::testing {

// The size of a value is that of `data` as given: a terminating NUL counts only if the test puts
// one there.
struct StoredValue {
    StoredValue(std::uint32_t type = kRegSz, std::string data = {},
                std::optional<std::uint32_t> reportedSize = std::nullopt)
        : type(type), data(std::move(data)), reportedSize(reportedSize) {}

    std::uint32_t type;
    std::string data;
    // When set, the size reported after the read, whatever was copied.
    std::optional<std::uint32_t> reportedSize;
};

// A registry in memory that behaves like the Windows one: data longer than
// the buffer gives ERROR_MORE_DATA, and a standard user is refused any
// access mask with write rights.
class FakeRegistry : public SysInfoRegistry {
public:
    void set(const std::string &keyName, const std::string &valueName, StoredValue value,
             std::int32_t root = kHkeyLocalMachine) {
        // Creates the key if need be and replaces an earlier value of that name.
        keys_[{root, keyName}][valueName] = std::move(value);
    }
    void addKey(const std::string &keyName, std::int32_t root = kHkeyLocalMachine) {
        // The lookup alone creates a key without values; a key that exists keeps its own.
        keys_[{root, keyName}];
    }

    Status openKey(std::int32_t root, const std::string &keyName, std::uint32_t access,
                   Key &key) override {
        // Recorded before any check, so refused and failed opens are listed as well, while `opens`
        // counts successes only.
        masks.push_back(access);
        openedKeys.push_back(keyName);
        auto found = keys_.find({root, keyName});
        // Comes before the access check: a missing key is reported as not found even when write
        // rights are asked for.
        if (found == keys_.end())
            return kErrorFileNotFound;
        if (standardUser && (access & kKeyWriteRights))
            return kErrorAccessDenied;
        // Every open gives a new handle, 0x100, then 0x101, even for the same key, so each must be
        // closed by itself.
        key = nextHandle_++;
        // The pointer stays valid while keys are added, as a std::map does not move its elements,
        // and no key is ever removed. A value set later is seen through a handle already open.
        open_[key] = &found->second;
        ++opens;
        return 0;
    }

    Status queryValue(Key key, const std::string &valueName, std::uint32_t &type,
                      unsigned char *buffer, std::uint32_t &size) override {
        queriedValues.push_back(valueName);
        auto keyFound = open_.find(key);
        if (keyFound == open_.end())
            return kErrorInvalidHandle;
        auto found = keyFound->second->find(valueName);
        if (found == keyFound->second->end())
            return kErrorFileNotFound;
        const StoredValue &value = found->second;
        const auto length = static_cast<std::uint32_t>(value.data.size());
        // With 5 bytes stored and a size of 4, the size becomes 5 and neither buffer nor type is
        // touched; a buffer of exactly 5 is enough.
        if (length > size) {
            size = length;
            return kErrorMoreData;
        }
        std::memcpy(buffer, value.data.data(), length);
        type = value.type;
        // With 3 bytes stored and a reported size of 10, the caller is told 10 though only 3 were
        // copied.
        size = value.reportedSize.value_or(length);
        return 0;
    }

    void closeKey(Key key) override {
        // A handle closed twice, or never given out, counts as a bad close.
        if (open_.erase(key) == 1)
            ++closes;
        else
            ++badCloses;
    }

    bool standardUser = true;
    int opens = 0;
    int closes = 0;
    int badCloses = 0;
    std::vector<std::uint32_t> masks;
    std::vector<std::string> openedKeys;
    std::vector<std::string> queriedValues;

private:
    std::map<std::pair<std::int32_t, std::string>, std::map<std::string, StoredValue>> keys_;
    std::map<Key, std::map<std::string, StoredValue> *> open_;
    Key nextHandle_ = 0x100;
};

class FakeFileTest : public SysInfoFileTest {
public:
    bool isPlainFile(const std::string &path) override {
        // Noted before the throw, so a test also sees the path whose check failed.
        asked.push_back(path);
        if (throws)
            throw std::runtime_error("drive not ready");
        return files.count(path) != 0;
    }

    std::set<std::string> files;
    bool throws = false;
    std::vector<std::string> asked;
};

class FakeLauncher : public SysInfoLauncher {
public:
    bool start(const std::string &path) override {
        attempts.push_back(path);
        // Starts nothing: the attempt succeeds just for paths the test has listed.
        return startable.count(path) != 0;
    }

    std::set<std::string> startable;
    std::vector<std::string> attempts;
};

class RecordingMessageBox : public SysInfoMessageBox {
public:
    void show(const std::string &text) override { shown.push_back(text); }

    std::vector<std::string> shown;
};

} // namespace quiventa::testing
