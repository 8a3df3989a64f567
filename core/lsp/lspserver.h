// quiventa-check's language server: the Language Server Protocol (3.17)
// over JSON-RPC, for editors that check XBM files as they are typed.
//
// The server takes one message body at a time (MessageReader cuts them
// from the stream) and sends its own through `send`, unframed. It keeps
// the open documents, checks each after its changes on a worker thread
// (CheckWorker) and publishes one diagnostic a finding; code actions make
// the findings' edits, a hover over an entry tells how it is read. No
// input ends it: faults get the protocol's error responses.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quiventa::lsp {

class Server {
public:
    // Called with each message body to send, from the thread that called
    // receive() or from the worker's; never from two at once.
    using Send = std::function<void(const std::string &body)>;

    struct Options {
        // How long a change that follows another waits for more.
        std::chrono::milliseconds debounce{50};
        // Whether documents are checked (the fuzz target leaves them).
        bool check = true;
        // Told of each check as it starts, with the document's version
        // (for the tests).
        std::function<void(std::int64_t version)> checkStarted;
    };

    explicit Server(Send send);
    Server(Send send, Options options);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // One message body as it came.
    void receive(std::string_view body);
    // A fault of the stream's framing, in words (see MessageReader).
    void framingFault(std::string_view why);

    // Whether "exit" came, and the process's status then: 0 after a
    // "shutdown", 1 otherwise.
    bool exited() const;
    int exitStatus() const;
    // Whether "shutdown" came (the status when the input simply ends).
    bool shutDown() const;

    // How many checks were stopped for newer changes (for the tests).
    std::uint64_t checksStopped() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quiventa::lsp
