#include "lspcommand.h"

#include "core/files/descriptorio.h"
#include "core/lsp/lspserver.h"
#include "core/lsp/messagereader.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <unistd.h>

namespace quiventa {

int runLanguageServer() {
    // A client that goes away makes writes fail (EPIPE) rather than end
    // the process before it has seen the end of its input.
#if defined(SIGPIPE)
    std::signal(SIGPIPE, SIG_IGN);
#endif
    lsp::Server server([](const std::string &body) {
        const std::string message =
            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        writeAll(STDOUT_FILENO, message.data(), message.size());
    });
    lsp::MessageReader reader;
    std::string chunk(std::size_t{1} << 20, '\0');
    while (!server.exited()) {
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        while (const auto message = reader.next()) {
            if (message->body)
                server.receive(*message->body);
            else
                server.framingFault(message->fault);
            if (server.exited())
                break;
        }
    }
    return server.exitStatus();
}

} // namespace quiventa
