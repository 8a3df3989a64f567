// The framing of the Language Server Protocol's base protocol: each
// message is a header of "Name: value" fields, each ended by CR LF, an
// empty line, and a body of exactly Content-Length bytes.
//
// The reader takes the bytes of a stream in pieces of any size and hands
// out each message's body, or a fault where a header cannot be read. It
// never gives up on a stream: after a fault it looks for the next header
// (the next "Content-Length:" after the faulty header) and goes on there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quiventa::lsp {

struct ReadMessage {
    // The body, when the header was sound.
    std::optional<std::string> body;
    // Why the header was refused, otherwise.
    std::string fault;
};

class MessageReader {
public:
    // Bodies larger than this are refused (and skipped) without being kept.
    static constexpr std::size_t kDefaultMaxBody = std::size_t{1} << 30;
    explicit MessageReader(std::size_t maxBody = kDefaultMaxBody) : maxBody_(maxBody) {}

    // Adds bytes read from the stream.
    void feed(std::string_view bytes);
    // The next message or fault that the bytes fed so far hold completely.
    std::optional<ReadMessage> next();
    // Bytes fed and not yet handed out (a message not yet complete).
    std::size_t pending() const { return buffer_.size() - at_; }

private:
    // Drops the bytes up to the next "Content-Length:" at or after `from`
    // (all but a possible start of one when none).
    void resynchronise(std::size_t from);
    void compact();

    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t maxBody_;
    // A body too large to keep: how many of its bytes are still to skip.
    std::size_t skipping_ = 0;
    // Within bytes that are no message: the next header starts at the
    // next "Content-Length:".
    bool lost_ = false;
};

} // namespace quiventa::lsp
