// GetKeyValue against a registry that answers anything: any open and read
// status, any value type, any data and any reported size (0 and more than
// the buffer included), even a size that does not match what it wrote.
// Whatever it answers, an opened key is closed exactly once, and the
// outcome is one that the lookup's rules allow for that answer.
#include "core/sysinfo/sysinfo.h"
#include "fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using quiventa::SysInfoRegistry;
using quiventa::fuzzing::require;

namespace {

// The registry's answers, all taken from the fuzzer's input.
struct Answers {
    SysInfoRegistry::Status openStatus = 0;
    SysInfoRegistry::Key handle = 0;
    SysInfoRegistry::Status queryStatus = 0;
    std::uint32_t type = 0;
    std::string data;       // what it writes into the buffer, as far as it fits
    std::uint32_t size = 0; // the data length it reports
};

class AnsweringRegistry : public SysInfoRegistry {
public:
    AnsweringRegistry(const Answers &answers, std::int32_t root, const std::string &keyName,
                      const std::string &valueName)
        : answers_(answers), root_(root), keyName_(keyName), valueName_(valueName) {}

    int opens = 0, closes = 0, queries = 0;
    // The buffer as the lookup received it back.
    std::vector<unsigned char> written;

    Status openKey(std::int32_t root, const std::string &keyName, std::uint32_t access,
                   Key &key) override {
        ++opens;
        require(root == root_ && keyName == keyName_, "the key asked for is the one given");
        require((access & 0x1) != 0, "the key is opened to query values");
        if (answers_.openStatus == 0)
            key = answers_.handle;
        return answers_.openStatus;
    }

    Status queryValue(Key key, const std::string &valueName, std::uint32_t &type,
                      unsigned char *buffer, std::uint32_t &size) override {
        ++queries;
        require(opens == 1 && closes == 0 && answers_.openStatus == 0,
                "a value is read only from an open key");
        require(key == answers_.handle, "the value is read from the key that was opened");
        require(valueName == valueName_, "the value asked for is the one given");
        require(size == quiventa::kValueBufferSize, "the buffer holds 1024 bytes");
        for (std::uint32_t i = 0; i < size; ++i)
            require(buffer[i] == 0, "the buffer is all NUL before the read");
        const std::size_t fits = std::min<std::size_t>(answers_.data.size(), size);
        std::memcpy(buffer, answers_.data.data(), fits);
        written.assign(buffer, buffer + size);
        type = answers_.type;
        size = answers_.size;
        return answers_.queryStatus;
    }

    void closeKey(Key key) override {
        ++closes;
        require(answers_.openStatus == 0, "only an opened key is closed");
        require(key == answers_.handle, "the key closed is the one opened");
    }

private:
    const Answers &answers_;
    std::int32_t root_;
    std::string keyName_, valueName_;
};

std::string hexByte(unsigned char byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%X", byte);
    return text;
}

// What KeyVal must hold after a successful read, from the bytes that the
// registry left in the buffer and the size it reported.
std::string expectedText(const Answers &answers, const std::vector<unsigned char> &buffer,
                         const std::string &incoming) {
    std::size_t length = answers.size;
    if (buffer[length - 1] == 0)
        --length;
    const std::string data(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
    if (answers.type == quiventa::kRegSz)
        return data;
    if (answers.type == quiventa::kRegDword) {
        std::string text = "&h" + incoming;
        for (std::size_t i = data.size(); i > 0; --i)
            text += hexByte(static_cast<unsigned char>(data[i - 1]));
        return text;
    }
    return incoming;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t count) {
    FuzzedDataProvider input(bytes, count);
    Answers answers;
    // Successes are what matters most, so a status is 0 unless asked otherwise.
    answers.openStatus = input.ConsumeBool() ? input.ConsumeIntegral<std::int32_t>() : 0;
    answers.handle = input.ConsumeIntegral<SysInfoRegistry::Key>();
    answers.queryStatus = input.ConsumeBool() ? input.ConsumeIntegral<std::int32_t>() : 0;
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        answers.type = quiventa::kRegSz;
        break;
    case 1:
        answers.type = quiventa::kRegDword;
        break;
    default:
        answers.type = input.ConsumeIntegral<std::uint32_t>();
        break;
    }
    const int sizeRule = input.ConsumeIntegralInRange(0, 3);
    const std::int32_t root = input.ConsumeIntegral<std::int32_t>();
    const std::string keyName = input.ConsumeRandomLengthString(64);
    const std::string valueName = input.ConsumeRandomLengthString(16);
    const std::string incoming = input.ConsumeRandomLengthString(32);
    // The size: the data's own length, a length beside it, or any number.
    const std::uint32_t arbitrarySize = input.ConsumeIntegral<std::uint32_t>();
    answers.data = input.ConsumeRemainingBytesAsString();
    const auto length = static_cast<std::uint32_t>(answers.data.size());
    answers.size = sizeRule == 0   ? length
                   : sizeRule == 1 ? length + 1
                   : sizeRule == 2 ? (length > 0 ? length - 1 : 0)
                                   : arbitrarySize;

    AnsweringRegistry registry(answers, root, keyName, valueName);
    std::string keyVal = incoming;
    bool result = false, threw = false;
    try {
        result = quiventa::GetKeyValue(registry, root, keyName, valueName, keyVal);
    } catch (const quiventa::EmptyRegistryValue &) {
        threw = true;
    }

    require(registry.opens == 1, "the key is opened once");
    require(registry.closes == (answers.openStatus == 0 ? 1 : 0),
            "an opened key is closed exactly once, on every way out");
    const bool opened = answers.openStatus == 0;
    const bool read =
        opened && answers.queryStatus == 0 && answers.size <= quiventa::kValueBufferSize;
    require(registry.queries == (opened ? 1 : 0), "the value is read once from an opened key");
    if (!read) {
        require(!threw && !result && keyVal.empty(), "not read: false with empty text");
    } else if (answers.size == 0) {
        require(threw, "data of length 0 is an error");
    } else {
        require(!threw && result, "read: true");
        require(keyVal == expectedText(answers, registry.written, incoming),
                "read: the text that the value's type gives");
    }
    return 0;
}
