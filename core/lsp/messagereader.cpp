/*
 * Cuts a byte stream into message bodies. Fed bytes collect in one buffer, and an offset marks the
 * first byte not yet handed out; each call of next() tries to read a header and its body from
 * there. It returns a body, a fault, or nothing when more bytes are needed, so a caller repeats it
 * after each feed until nothing comes. Faults move the offset to a likely next header, and a
 * refused body is dropped as it arrives.
 */
#include "messagereader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace quiventa::lsp {
namespace {

constexpr std::string_view kLengthField = "content-length";
constexpr std::string_view kLengthLine = "Content-Length:";
// A header is a few short fields; one longer than this is not a header.
constexpr std::size_t kMaxHeader = 64 * 1024;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 can have,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The header's Content-Length, or a fault.
std::optional<std::size_t> contentLength(std::string_view header, std::string &fault) {
    std::optional<std::size_t> length;
    while (!header.empty()) {
        const std::size_t end = header.find("\r\n");
        const std::string_view field = header.substr(0, end);
        // The last field has no CR LF of its own, because the caller cuts the header before the
        // empty line.
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 2);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) {
            fault = "a header line without a colon";
            return std::nullopt;
        }
        if (!equalsIgnoringCase(trimmed(field.substr(0, colon)), kLengthField))
            continue; // Content-Type and any other field are not needed
        const std::string_view value = trimmed(field.substr(colon + 1));
        // At most 18 digits keep n below 10^18, so the sum below cannot wrap a 64-bit size_t.
        // Signs and inner spaces are refused too.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            fault = "a Content-Length that is not a number";
            return std::nullopt;
        }
        std::size_t n = 0;
        for (char c : value)
            n = n * 10 + static_cast<std::size_t>(c - '0');
        // A repeated field with the same value passes.
        if (length && *length != n) {
            fault = "two different Content-Length fields";
            return std::nullopt;
        }
        length = n;
    }
    if (!length)
        fault = "a header without Content-Length";
    return length;
}

} // namespace

void MessageReader::feed(std::string_view bytes) {
    // With 70 bytes to skip, a feed of 50 is dropped whole and leaves 20; a following feed of 25
    // loses 20 and appends 5.
    if (skipping_ > 0) {
        const std::size_t skipped = std::min(skipping_, bytes.size());
        skipping_ -= skipped;
        bytes.remove_prefix(skipped);
    }
    buffer_.append(bytes);
}

// Moves the unread bytes to the front once more than half the buffer, or more than 1 MiB, is
// consumed, rather than after each small message. Offsets taken before the call are stale
// afterwards, since at_ may become 0.
void MessageReader::compact() {
    if (at_ == 0)
        return;
    if (at_ >= buffer_.size()) {
        buffer_.clear();
    } else if (at_ > buffer_.size() / 2 || at_ > (std::size_t{1} << 20)) {
        buffer_.erase(0, at_);
    } else {
        return;
    }
    at_ = 0;
}

// `from` must not exceed the buffer's size, or the subtraction below wraps.
void MessageReader::resynchronise(std::size_t from) {
    const std::size_t found = buffer_.find(kLengthLine, from);
    if (found != std::string::npos) {
        at_ = found;
        return;
    }
    // Keep what could be the start of a line that becomes one, and look
    // for it as more comes.
    const std::size_t keep = std::min(buffer_.size() - from, kLengthLine.size() - 1);
    at_ = std::max(at_, buffer_.size() - keep);
    lost_ = true;
}

std::optional<ReadMessage> MessageReader::next() {
    while (skipping_ == 0) {
        if (lost_) {
            const std::size_t from = at_;
            // Cleared first, because resynchronise() only ever sets it.
            lost_ = false;
            resynchronise(from);
            compact();
            if (lost_)
                return std::nullopt;
        }
        const std::size_t headerEnd = buffer_.find("\r\n\r\n", at_);
        if (headerEnd == std::string::npos) {
            if (buffer_.size() - at_ <= kMaxHeader) {
                compact();
                return std::nullopt;
            }
            const std::size_t from = at_;
            // One byte further on, as a search from the same place could find this very header and
            // report it again.
            resynchronise(from + 1);
            compact();
            return ReadMessage{std::nullopt, "a header longer than 64 KiB"};
        }
        if (headerEnd - at_ > kMaxHeader) {
            resynchronise(at_ + 1);
            compact();
            return ReadMessage{std::nullopt, "a header longer than 64 KiB"};
        }
        std::string fault;
        const auto length =
            contentLength(std::string_view(buffer_).substr(at_, headerEnd - at_), fault);
        if (!length) {
            // The next header after this one.
            resynchronise(headerEnd + 4);
            compact();
            return ReadMessage{std::nullopt, fault};
        }
        const std::size_t bodyStart = headerEnd + 4;
        if (*length > maxBody_) {
            // Skipped without being kept.
            const std::size_t held = buffer_.size() - bodyStart;
            if (held >= *length) {
                at_ = bodyStart + *length;
            } else {
                // If 30 bytes of a 100-byte body are held, feed() has 70 left to drop.
                skipping_ = *length - held;
                at_ = buffer_.size();
            }
            compact();
            return ReadMessage{std::nullopt, "a message larger than the server takes"};
        }
        // at_ still points at the header here, so the next call parses it again. Comparing the
        // difference avoids a sum that could overflow.
        if (buffer_.size() - bodyStart < *length) {
            compact();
            return std::nullopt;
        }
        ReadMessage message{buffer_.substr(bodyStart, *length), {}};
        at_ = bodyStart + *length;
        compact();
        return message;
    }
    return std::nullopt;
}

} // namespace quiventa::lsp
