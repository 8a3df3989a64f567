// The language server's protocol in-process: the bad-input table, the
// position encodings, incremental changes, the debounced checks, the code
// actions and the hover.
#include "core/lsp/lspserver.h"

#include "core/check/checkreport.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace quiventa::lsp {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

const std::string kUri = "file:///tmp/t.xbm";

// A client in the same process: what the server sent, waited for with a
// timeout.
class Client {
public:
    explicit Client(Server::Options options = {})
        : server_([this](const std::string &body) { got(body); }, std::move(options)) {}

    Server &server() { return server_; }
    void send(const Json &message) { server_.receive(message.dump()); }
    void request(int id, const std::string &method, Json params) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    }
    void notify(const std::string &method, Json params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    void initialize(Json encodings = nullptr) {
        Json capabilities = Json::object();
        if (!encodings.is_null())
            capabilities["general"]["positionEncodings"] = encodings;
        request(0, "initialize", {{"capabilities", capabilities}});
        encoding_ = response(0)["result"]["capabilities"]["positionEncoding"];
        notify("initialized", Json::object());
    }
    const std::string &encoding() const { return encoding_; }
    void open(const std::string &text, int version = 1) {
        notify("textDocument/didOpen",
               {{"textDocument",
                 {{"uri", kUri}, {"languageId", "c"}, {"version", version}, {"text", text}}}});
    }
    void change(int version, Json changes) {
        notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                          {"contentChanges", std::move(changes)}});
    }

    // The first message after those already taken that `match` accepts.
    template <typename Match> Json waitFor(Match &&match, std::chrono::seconds timeout = 60s) {
        std::unique_lock lock(mutex_);
        Json found;
        const bool ok = arrived_.wait_for(lock, timeout, [&] {
            for (const Json &m : messages_)
                if (match(m)) {
                    found = m;
                    return true;
                }
            return false;
        });
        EXPECT_TRUE(ok) << "no such message within " << timeout.count() << " s";
        return found;
    }
    Json response(int id) {
        return waitFor([&](const Json &m) { return m.contains("id") && m["id"] == id; });
    }
    Json diagnostics(int version) {
        return waitFor([&](const Json &m) {
            return m.value("method", "") == "textDocument/publishDiagnostics" &&
                   m["params"]["version"] == version;
        })["params"]["diagnostics"];
    }
    std::vector<Json> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    void got(const std::string &body) {
        std::lock_guard lock(mutex_);
        messages_.push_back(Json::parse(body)); // every message is JSON
        EXPECT_EQ(messages_.back()["jsonrpc"], "2.0");
        arrived_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Json> messages_;
    std::string encoding_;
    Server server_;
};

Json pos(int line, int character) { return {{"line", line}, {"character", character}}; }
Json range(int l0, int c0, int l1, int c1) {
    return {{"start", pos(l0, c0)}, {"end", pos(l1, c1)}};
}

// The check's own report of the same bytes, as quiventa-check makes it.
CheckReport reportOf(const std::string &bytes) {
    return checkXbmText("t", textAsPasted(bytes), readStandardXbm(bytes), WorkProgress::none(),
                        bytes);
}

const std::string kCapitalX = "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
                              " 0x00, 0X01};\n";

// ------------------------------------------------------------ bad input

struct BadInput {
    const char *name;
    std::string body; // sent as it is
    bool initialized;
    int code; // the error response's, 0 for no response at all
};

const BadInput kBadInputs[] = {
    {"invalid JSON", "{\"jsonrpc\":", true, -32700},
    {"not an object", "[1,2]", true, -32600},
    {"no method", R"({"jsonrpc":"2.0","id":7})", true, -32600},
    {"method not a string", R"({"jsonrpc":"2.0","id":7,"method":5})", true, -32600},
    {"id an object", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})", true, -32600},
    {"unknown method", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/rename"})", true, -32601},
    {"before initialize", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover"})", false,
     -32002},
    {"initialize twice", R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{}})", true,
     -32600},
    {"hover, document never opened",
     R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":)"
     R"({"uri":"file:///never"},"position":{"line":0,"character":0}}})",
     true, -32803},
    {"code action without a range",
     R"({"jsonrpc":"2.0","id":7,"method":"textDocument/codeAction","params":{"textDocument":)"
     R"({"uri":"file:///never"}}})",
     true, -32803},
    {"hover with a string line",
     R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":)"
     R"({"uri":"file:///tmp/t.xbm"},"position":{"line":"0","character":0}}})",
     true, -32602},
    {"params not an object", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":3})",
     true, -32602},
    {"a response of the client's", R"({"jsonrpc":"2.0","id":7,"result":null})", true, 0},
    {"unknown notification", R"({"jsonrpc":"2.0","method":"$/setTrace","params":{}})", true, 0},
};

TEST(LspServer, BadInputGetsErrorResponsesAndTheServerGoesOn) {
    for (const BadInput &c : kBadInputs) {
        Client client;
        if (c.initialized) {
            client.initialize();
            client.open(kCapitalX);
        }
        client.server().receive(c.body);
        client.request(99, "shutdown", nullptr);
        const Json shutdown = client.response(99);
        std::vector<Json> errors;
        for (const Json &m : client.messages())
            if (m.contains("error") && m["id"] != 99)
                errors.push_back(m);
        if (c.code == 0) {
            EXPECT_TRUE(errors.empty()) << c.name;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0]["error"]["code"], c.code) << c.name;
            EXPECT_TRUE(errors[0]["error"]["message"].is_string()) << c.name;
            // The request's id where it could be read, null otherwise.
            const bool idRead = c.code != -32700 && std::string(c.name) != "not an object" &&
                                std::string(c.name) != "id an object";
            EXPECT_EQ(errors[0]["id"], idRead ? Json(7) : Json(nullptr)) << c.name;
        }
        // The server still answers: shutdown before initialize is refused
        // too, as the protocol says.
        if (c.initialized)
            EXPECT_TRUE(shutdown.contains("result")) << c.name;
        else
            EXPECT_EQ(shutdown["error"]["code"], -32002) << c.name;
    }
}

TEST(LspServer, FaultsOfNotificationsAreLoggedAndFramingFaultsAnswered) {
    Client client;
    client.initialize();
    client.change(2, Json::array()); // never opened
    EXPECT_EQ(client.waitFor([](const Json &m) {
        return m.value("method", "") == "window/logMessage";
    })["params"]["type"],
              1);
    client.server().framingFault("a header without Content-Length");
    const Json fault = client.waitFor([](const Json &m) { return m.contains("error"); });
    EXPECT_EQ(fault["error"]["code"], -32700);
    EXPECT_TRUE(fault["id"].is_null());
}

TEST(LspServer, ShutdownAndExitAsTheProtocolSays) {
    {
        Client client;
        client.initialize();
        client.request(1, "shutdown", nullptr);
        EXPECT_TRUE(client.response(1)["result"].is_null());
        client.request(2, "textDocument/hover", Json::object());
        EXPECT_EQ(client.response(2)["error"]["code"], -32600); // after shutdown
        EXPECT_FALSE(client.server().exited());
        client.notify("exit", nullptr);
        EXPECT_TRUE(client.server().exited());
        EXPECT_EQ(client.server().exitStatus(), 0);
    }
    {
        Client client;
        client.initialize();
        client.notify("exit", nullptr);
        EXPECT_TRUE(client.server().exited());
        EXPECT_EQ(client.server().exitStatus(), 1); // without shutdown
    }
}

// ------------------------------------------------------------ encodings

TEST(LspServer, NegotiatesTheEncodingAndCountsColumnsInIt) {
    struct Case {
        Json offered;
        std::string chosen;
    };
    // Two euro signs (three bytes, one UTF-16 unit each) and an emoji (four
    // bytes, two units) in a comment before the finding on its line.
    const std::string text = "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
                             " 0x00, /* \xe2\x82\xac\xe2\x82\xac\xf0\x9f\x98\x80 */ 0X01};\n";
    const CheckReport report = reportOf(text);
    const auto finding =
        std::find_if(report.findings.begin(), report.findings.end(),
                     [](const Finding &f) { return f.kind == Finding::Kind::CapitalXPrefix; });
    ASSERT_NE(finding, report.findings.end());
    const int byteColumn = finding->column - 1;
    for (const Case &c : {Case{nullptr, "utf-16"}, Case{{"utf-16"}, "utf-16"},
                          Case{{"utf-32", "utf-8"}, "utf-8"}, Case{{"utf-32"}, "utf-16"}}) {
        Client client;
        client.initialize(c.offered);
        EXPECT_EQ(client.encoding(), c.chosen) << c.offered;
        client.open(text);
        const Json diagnostics = client.diagnostics(1);
        const auto d = std::find_if(diagnostics.begin(), diagnostics.end(),
                                    [](const Json &x) { return x["code"] == "capital-x-prefix"; });
        ASSERT_NE(d, diagnostics.end());
        EXPECT_EQ((*d)["range"]["start"]["line"], finding->line - 1);
        // The six bytes of the euro signs are two units, the emoji's four
        // are two.
        EXPECT_EQ((*d)["range"]["start"]["character"],
                  c.chosen == "utf-8" ? byteColumn : byteColumn - 4 - 2);
        EXPECT_EQ((*d)["severity"], finding->warning ? 2 : 3);
        EXPECT_EQ((*d)["source"], "quiventa-check");
        EXPECT_EQ((*d)["message"], finding->message);
    }
}

// ------------------------------------------------------ changes and checks

// The entry that a hover at a place shows, between its backquotes.
std::string entryAt(Client &client, int id, int line, int character) {
    client.request(id, "textDocument/hover",
                   {{"textDocument", {{"uri", kUri}}}, {"position", pos(line, character)}});
    const Json r = client.response(id)["result"];
    if (r.is_null())
        return "";
    const std::string value = r["contents"]["value"];
    const std::size_t from = value.find('`') + 1;
    return value.substr(from, value.find('`', from) - from);
}

TEST(LspServer, IncrementalChangesInBothEncodings) {
    for (const char *encoding : {"utf-8", "utf-16"}) {
        Client client;
        client.initialize(encoding == std::string("utf-8") ? Json{"utf-8"} : Json());
        // An emoji before the entries: two UTF-16 units, four bytes.
        client.open("#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
                    "\xf0\x9f\x98\x80 0x00, 0x01};\n");
        client.diagnostics(1);
        const int after = encoding == std::string("utf-8") ? 4 : 2;
        // Two changes in one notification, the second on the first's text:
        // 0x00 becomes 0X7, then a new line ahead of line 4 (CR LF).
        client.change(2,
                      Json::array({{{"range", range(3, after + 1, 3, after + 5)}, {"text", "0X7"}},
                                   {{"range", range(3, 0, 3, 0)}, {"text", "\r\n"}}}));
        client.diagnostics(2);
        EXPECT_EQ(entryAt(client, 1, 4, after + 2), "\xf0\x9f\x98\x80 0X7") << encoding;
        EXPECT_EQ(entryAt(client, 2, 4, after + 6), "0x01") << encoding;
        // A range past the line's end means its end; a whole text replaces.
        client.change(3, Json::array({{{"range", range(4, 99, 5, 0)}, {"text", ",0x44"}}}));
        client.diagnostics(3);
        EXPECT_EQ(entryAt(client, 3, 4, after + 15), "0x44") << encoding;
        client.change(4, Json::array({{{"text", kCapitalX}}}));
        client.diagnostics(4);
        EXPECT_EQ(entryAt(client, 4, 3, 7), "0X01") << encoding;
    }
}

TEST(LspServer, ABurstOfChangesIsCheckedOnceItEnds) {
    Server::Options options;
    options.debounce = 300ms;
    Client client(options);
    client.initialize();
    client.open(kCapitalX);
    client.diagnostics(1);
    const int last = 30;
    for (int v = 2; v <= last; ++v)
        client.change(v, Json::array({{{"range", range(3, 1, 3, 1)}, {"text", " "}}}));
    client.diagnostics(last);
    // The newest won: at most the burst's first change (checked at once,
    // as a change on its own is) besides the last, and nothing after it.
    std::vector<int> published;
    for (const Json &m : client.messages())
        if (m.value("method", "") == "textDocument/publishDiagnostics")
            published.push_back(m["params"]["version"]);
    EXPECT_LE(published.size(), 3u);
    EXPECT_EQ(published.back(), last);
    EXPECT_TRUE(std::is_sorted(published.begin(), published.end()));
}

TEST(LspServer, ACheckInProgressIsDroppedForANewerChange) {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::int64_t> started;
    Server::Options options;
    options.checkStarted = [&](std::int64_t version) {
        std::lock_guard lock(mutex);
        started.push_back(version);
        cv.notify_all();
    };
    Client client(options);
    client.initialize();
    // About 8 MB: its check takes far longer than a change to arrive.
    std::string text = "#define t_width 4096\n#define t_height 1024\nstatic char t_bits[] = {\n";
    for (int i = 0; i < 512 * 1024; ++i)
        text += " 0x5a, 0x0f, 0X01, 0xff,\n" + std::string(i % 3 == 0 ? 1 : 0, ' ');
    text += "};\n";
    client.open(text);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, 60s, [&] { return !started.empty(); }));
    }
    client.change(2, Json::array({{{"text", kCapitalX}}}));
    const Json diagnostics = client.diagnostics(2);
    EXPECT_FALSE(diagnostics.empty());
    EXPECT_EQ(client.server().checksStopped(), 1u);
    for (const Json &m : client.messages()) {
        if (m.value("method", "") == "textDocument/publishDiagnostics") {
            EXPECT_EQ(m["params"]["version"], 2);
        }
    }
}

TEST(LspServer, AChangeDuringACheckIsTakenAndTheNextRequestAnsweredAtOnce) {
    // The first check is held at its start until the test lets it go; the
    // hold gives up after a while and says so, which fails the test: then
    // the change or the request behind it waited for the check.
    std::mutex mutex;
    std::condition_variable cv;
    bool holding = false, released = false, gaveUp = false;
    Server::Options options;
    options.checkStarted = [&](std::int64_t version) {
        if (version != 1)
            return;
        std::unique_lock lock(mutex);
        holding = true;
        cv.notify_all();
        gaveUp = !cv.wait_for(lock, 30s, [&] { return released; });
    };
    Client client(options);
    client.initialize();
    // An emoji ahead of the entries: the change's UTF-16 columns are not
    // its bytes.
    client.open("#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
                "\xf0\x9f\x98\x80 0x00, 0x01};\n");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, 60s, [&] { return holding; }));
    }
    client.change(2, Json::array({{{"range", range(3, 3, 3, 7)}, {"text", "0X1F"}}}));
    // Answered while the check of version 1 is held; version 2 is not
    // checked yet, so nothing is offered for it.
    client.request(7, "textDocument/codeAction",
                   {{"textDocument", {{"uri", kUri}}}, {"range", range(3, 3, 3, 7)}});
    EXPECT_EQ(client.response(7)["result"], Json::array());
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(gaveUp) << "the request waited for the check";
        released = true;
    }
    cv.notify_all();
    // The held check was stopped for the change; the newest text is
    // checked and answered from.
    client.diagnostics(2);
    EXPECT_EQ(client.server().checksStopped(), 1u);
    EXPECT_EQ(entryAt(client, 8, 3, 4), "\xf0\x9f\x98\x80 0X1F");
    for (const Json &m : client.messages())
        if (m.value("method", "") == "textDocument/publishDiagnostics") {
            EXPECT_EQ(m["params"]["version"], 2);
        }
}

// ----------------------------------------------------------- code actions

TEST(LspServer, CodeActionsMakeTheReportsEdits) {
    Client client;
    client.initialize();
    // Two findings with edits on two lines: the capital X and the
    // hot-spot lines before the data.
    const std::string text = "#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n"
                             "#define t_y_hot 1\nstatic char t_bits[] = {\n 0x00, 0X01};\n";
    const CheckReport report = reportOf(text);
    client.open(text);
    const Json diagnostics = client.diagnostics(1);
    ASSERT_EQ(diagnostics.size(), report.findings.size());

    // All of the document: a quick fix for each finding with an edit, none
    // preferred, and the fix-all with every edit.
    client.request(1, "textDocument/codeAction",
                   {{"textDocument", {{"uri", kUri}}},
                    {"range", range(0, 0, 9, 0)},
                    {"context", {{"diagnostics", diagnostics}}}});
    const Json all = client.response(1)["result"];
    std::size_t withEdits = 0, edits = 0;
    for (const Finding &f : report.findings) {
        withEdits += f.edits.empty() ? 0 : 1;
        edits += f.edits.size();
    }
    ASSERT_EQ(all.size(), withEdits + 1);
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        EXPECT_EQ(all[i]["kind"], "quickfix");
        EXPECT_FALSE(all[i].contains("isPreferred"));
    }
    const Json fixAll = all.back();
    EXPECT_EQ(fixAll["kind"], "source.fixAll.quiventa");
    EXPECT_EQ(fixAll["edit"]["changes"][kUri].size(), edits);

    // At the capital X alone: its quick fix, preferred; only the fix-all
    // when asked for source actions only.
    client.request(2, "textDocument/codeAction",
                   {{"textDocument", {{"uri", kUri}}},
                    {"range", range(5, 8, 5, 8)},
                    {"context", {{"diagnostics", Json::array()}, {"only", {"quickfix"}}}}});
    const Json one = client.response(2)["result"];
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["isPreferred"], true);
    EXPECT_EQ(one[0]["diagnostics"][0]["code"], "capital-x-prefix");
    EXPECT_EQ(one[0]["edit"]["changes"][kUri][0]["newText"], "0x01");
    client.request(3, "textDocument/codeAction",
                   {{"textDocument", {{"uri", kUri}}},
                    {"range", range(5, 8, 5, 8)},
                    {"context", {{"diagnostics", Json::array()}, {"only", {"source"}}}}});
    const Json source = client.response(3)["result"];
    ASSERT_EQ(source.size(), 1u);
    EXPECT_EQ(source[0]["kind"], "source.fixAll.quiventa");
}

TEST(LspServer, HoverTellsBothReadingsAndThePixels) {
    Client client;
    client.initialize();
    client.open("#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
                " 0x00, 0X1F};\n");
    client.diagnostics(1);
    client.request(1, "textDocument/hover",
                   {{"textDocument", {{"uri", kUri}}}, {"position", pos(3, 8)}});
    const Json hover = client.response(1)["result"];
    const std::string text = hover["contents"]["value"];
    // The rules read "0X1F" by its first and last characters, "0" and "F":
    // byte 1 of the picture, pixels 0 to 7 of row 1 (width 8), the last
    // digit's bits first. The standard reader reads 0x1F, the leftmost
    // pixel in the lowest bit.
    EXPECT_NE(text.find("`0X1F`"), std::string::npos) << text;
    EXPECT_NE(text.find("digits `0F`, byte 1 of the picture; it paints pixels (0..7, 1) as "
                        "\u25A0\u25A0\u25A0\u25A0\u25A1\u25A1\u25A1\u25A1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("reads `0X1F` as 0x1f, byte 1: pixels (0..7, 1) "
                        "\u25A0\u25A0\u25A0\u25A0\u25A0\u25A1\u25A1\u25A1"),
              std::string::npos)
        << text;
    EXPECT_EQ(hover["range"], range(3, 7, 3, 11));
    // Outside the data: nothing.
    client.request(2, "textDocument/hover",
                   {{"textDocument", {{"uri", kUri}}}, {"position", pos(0, 3)}});
    EXPECT_TRUE(client.response(2)["result"].is_null());
}

} // namespace
} // namespace quiventa::lsp
