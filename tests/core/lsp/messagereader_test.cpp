// The framing of the base protocol: messages cut from a stream whatever
// its pieces, and faults that never end the reading.
#include "core/lsp/messagereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quiventa::lsp {
namespace {

// Each stream is fed to a reader in pieces of several sizes, and what comes out is flattened to
// strings, so that one list of expected results serves every way of cutting it. The table supplies
// the streams, and a separate test holds back the end of a message. The length counts bytes of the
// body alone: "ok" becomes "Content-Length: 2", a blank line and "ok".
std::string framed(const std::string &body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// "B:" and the body for a message, "F" for a fault.
std::vector<std::string> readAll(MessageReader &reader, const std::string &stream,
                                 std::size_t piece) {
    std::vector<std::string> out;
    // The piece must not be 0, or the loop would never advance; substr shortens the last one.
    for (std::size_t i = 0; i < stream.size(); i += piece) {
        reader.feed(std::string_view(stream).substr(i, piece));
        // Drained after each feed, since one piece can complete several messages.
        while (auto m = reader.next())
            out.push_back(m->body ? "B:" + *m->body : "F");
    }
    return out;
}

struct StreamCase {
    const char *name;
    std::string stream;
    std::vector<std::string> read;
};

// Faulty streams end in a good message to show that reading resumes. In two of them stray bytes
// run into the next header, as in "abcContent-Length: 2", and still only one fault is expected.
const StreamCase kStreams[] = {
    {"two messages", framed("{\"a\":1}") + framed("[]"), {"B:{\"a\":1}", "B:[]"}},
    {"empty body", framed(""), {"B:"}},
    {"other fields, any case",
     "content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  3 \r\n\r\n"
     "abc",
     {"B:abc"}},
    {"no length, then a message", "Content-Type: x\r\n\r\n" + framed("ok"), {"F", "B:ok"}},
    {"length not a number", "Content-Length: 1e3\r\n\r\n" + framed("ok"), {"F", "B:ok"}},
    {"negative length", "Content-Length: -4\r\n\r\n" + framed("ok"), {"F", "B:ok"}},
    {"line without a colon", "Content-Length 3\r\n\r\nabc" + framed("ok"), {"F", "B:ok"}},
    {"two lengths",
     "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd" + framed("ok"),
     {"F", "B:ok"}},
    {"garbage before", "hello\r\n\r\n" + framed("ok"), {"F", "B:ok"}},
    {"a body holding a header", framed(framed("x")), {"B:" + framed("x")}},
    {"too large, skipped unkept",
     "Content-Length: 100\r\n\r\n" + std::string(100, 'z') + framed("ok"),
     {"F", "B:ok"}},
    {"an endless header", std::string(70000, 'h') + "\r\n" + framed("ok"), {"F", "B:ok"}},
};

TEST(MessageReader, CutsMessagesAndFaultsFromStreamsInAnyPieces) {
    for (const StreamCase &c : kStreams)
        for (std::size_t piece :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, c.stream.size()}) {
            // With 64 the body of 100 bytes is refused, while the nested header of 22 fits.
            MessageReader reader(64);
            EXPECT_EQ(readAll(reader, c.stream, piece), c.read)
                << c.name << ", pieces of " << piece;
            EXPECT_EQ(reader.pending(), 0u) << c.name;
        }
}

TEST(MessageReader, WaitsForTheRestOfAMessage) {
    MessageReader reader;
    const std::string whole = framed("{\"id\":1}");
    // The header and 7 of the 8 body bytes; only the closing brace is held back.
    reader.feed(whole.substr(0, whole.size() - 1));
    EXPECT_FALSE(reader.next());
    reader.feed(whole.substr(whole.size() - 1));
    const auto m = reader.next();
    ASSERT_TRUE(m && m->body);
    EXPECT_EQ(*m->body, "{\"id\":1}");
}

} // namespace
} // namespace quiventa::lsp
