// The language server's message reader and its protocol on any stream:
// the first byte sets the size of the pieces the stream comes in, the
// rest is the stream. Every message body goes to a server (whose checks
// are left out: they have fuzz targets of their own), every framing fault
// too. Rules: nothing throws or crashes; whatever the server sends is
// JSON; the bodies, framed again and read in one piece, come out the same.
#include "fuzzcheck.h"

#include "core/lsp/lspserver.h"
#include "core/lsp/messagereader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using quiventa::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view stream(reinterpret_cast<const char *>(data) + 1, size - 1);

    quiventa::lsp::Server::Options options;
    options.check = false;
    quiventa::lsp::Server server(
        [](const std::string &body) {
            require(nlohmann::json::accept(body), "the server sends JSON");
        },
        options);
    quiventa::lsp::MessageReader reader(512);
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < stream.size() && !server.exited(); i += piece) {
        reader.feed(stream.substr(i, piece));
        while (const auto message = reader.next()) {
            if (message->body) {
                bodies.push_back(*message->body);
                server.receive(*message->body);
            } else {
                require(!message->fault.empty(), "a fault is named");
                server.framingFault(message->fault);
            }
        }
    }

    std::string again;
    for (const std::string &body : bodies)
        again += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    quiventa::lsp::MessageReader second(512);
    second.feed(again);
    for (const std::string &body : bodies) {
        const auto message = second.next();
        require(message && message->body && *message->body == body,
                "framed bodies read back the same");
    }
    require(!second.next() && second.pending() == 0, "nothing left over");
    return 0;
}
