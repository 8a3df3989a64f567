/*
 * Answers an editor over JSON-RPC: receive() parses a message, State::handle() checks its envelope
 * and passes it on to request() or notification(), which hold `mutex` while a handler runs.
 * Opening or changing a document stores a new text and schedules a check; the worker's thread
 * brings the result to checked(), which keeps and publishes it only if the document is still at
 * that version. Code actions and hovers are answered from the kept report, and only while its
 * version is the document's. sendMutex may be taken while `mutex` is held, so it must not be done
 * the other way round.
 */
#include "lspserver.h"

#include "core/check/checkreport.h"
#include "core/lsp/checkworker.h"
#include "core/lsp/documentcheck.h"
#include "core/lsp/documenttext.h"
#include "core/lsp/entryhover.h"
#include "core/lsp/lspposition.h"
#include "core/programidentity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quiventa::lsp {
namespace {

using Json = nlohmann::json;

// JSON-RPC's and the protocol's error codes.
enum ErrorCode {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    kServerNotInitialized = -32002,
    kRequestFailed = -32803,
};

constexpr const char *kSource = "quiventa-check";
constexpr const char *kFixAllKind = "source.fixAll.quiventa";

// A request's fault, answered as an error response.
struct RequestError {
    // handle() puts this in the error response; for a notification, which has no response, only
    // the message is logged.
    int code;
    std::string message;
};

// Bytes that aren't UTF-8 are replaced in the output: with the library's default handler, one such
// byte in a string would throw here instead of giving a message.
std::string dump(const Json &j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json position(const Position &p) { return {{"line", p.line}, {"character", p.character}}; }

struct Range {
    Position start, end;
};
Json range(const Range &r) { return {{"start", position(r.start)}, {"end", position(r.end)}}; }

bool before(const Position &a, const Position &b) {
    return a.line < b.line || (a.line == b.line && a.character < b.character);
}
bool overlaps(const Range &a, const Range &b) {
    // Touching counts: a cursor at a finding's end asks for its actions.
    return !before(a.end, b.start) && !before(b.end, a.start);
}

// A member of a JSON object of the type asked for, or a fault.
const Json &member(const Json &object, const char *name, Json::value_t type) {
    static const Json kNone;
    if (!object.is_object())
        throw RequestError{kInvalidParams, "the parameters are not an object"};
    const auto found = object.find(name);
    // The parser stores whole numbers from 0 up as unsigned, so comparing the exact type would
    // refuse a plain 3; is_number_integer() takes both kinds.
    const bool numberWanted = type == Json::value_t::number_integer;
    if (found == object.end() ||
        (numberWanted ? !found->is_number_integer() : found->type() != type))
        throw RequestError{kInvalidParams, std::string("\"") + name + "\" is missing or wrong"};
    // The reference points into `object`, which must outlive it.
    return found != object.end() ? *found : kNone;
}
std::string stringMember(const Json &object, const char *name) {
    return member(object, name, Json::value_t::string).get<std::string>();
}
std::int64_t integerMember(const Json &object, const char *name) {
    return member(object, name, Json::value_t::number_integer).get<std::int64_t>();
}
Position positionMember(const Json &object, const char *name) {
    const Json &p = member(object, name, Json::value_t::object);
    return {integerMember(p, "line"), integerMember(p, "character")};
}
Range rangeMember(const Json &object, const char *name) {
    const Json &r = member(object, name, Json::value_t::object);
    return {positionMember(r, "start"), positionMember(r, "end")};
}

// A check's report with what its diagnostics stand on.
struct Checked {
    // The document version that was checked; equality with Document::version is what makes the
    // report usable.
    std::int64_t version = 0;
    std::shared_ptr<const DocumentCheck> check;
    // The checked bytes (check->bytes) with their line table.
    std::shared_ptr<const FlatText> flat;
    // For each finding, its diagnostic's range.
    std::vector<Range> ranges;
};

struct Document {
    std::int64_t version = 0;
    // Each change edits it in place of copying it: the version handed to
    // the check stays as it was.
    DocumentText text;
    // Null until the first check is in, then kept through later changes, so it may be of an older
    // version than the text.
    std::shared_ptr<const Checked> checked;
};

} // namespace

struct Server::State {
    State(Send s, Options o) : sendBody(std::move(s)), options(std::move(o)) {}

    Send sendBody;
    Options options;
    // Keeps the messages of the worker's thread and of the caller's from mixing in sendBody.
    std::mutex sendMutex;

    // Guards the flags, the encoding and the documents below. It isn't recursive, so the handlers
    // that request() and notification() call must not lock it again.
    mutable std::mutex mutex;
    bool initialized = false;
    bool shutdown = false;
    bool exited = false;
    PositionEncoding encoding = PositionEncoding::Utf16;
    std::map<std::string, Document> documents;

    // Last: its thread calls back into the members above until it is gone.
    std::unique_ptr<CheckWorker> worker;

    void send(const Json &message) {
        // Made before the lock is taken, so that a large message doesn't hold up another thread's.
        const std::string body = dump(message);
        std::lock_guard lock(sendMutex);
        sendBody(body);
    }
    void respond(const Json &id, Json result) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    }
    void fail(const Json &id, int code, const std::string &message) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }
    void notify(const char *method, Json params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    void logError(const std::string &message) {
        notify("window/logMessage", {{"type", 1}, {"message", message}});
    }

    void handle(const Json &message);
    Json request(const std::string &method, const Json &params);
    void notification(const std::string &method, const Json &params);

    Json initialize(const Json &params);
    void didOpen(const Json &params);
    void didChange(const Json &params);
    void didClose(const Json &params);
    Json codeAction(const Json &params);
    Json hover(const Json &params);

    // The reference holds until the document is erased, so it must not be used once `mutex` is
    // released.
    Document &document(const Json &params);
    void checked(const std::string &uri, std::int64_t version,
                 std::shared_ptr<const DocumentCheck> check, std::shared_ptr<const FlatText> flat);
    Json diagnostics(const Checked &checked, const std::string &uri) const;
    Json textEdits(const Checked &checked, const Finding &finding) const;
};

Server::Server(Send send) : Server(std::move(send), Options()) {}

Server::Server(Send send, Options options)
    : state_(std::make_unique<State>(std::move(send), options)) {
    // The texts are still kept when checking is off, but no report comes, so code actions are
    // empty and hovers null.
    if (state_->options.check)
        state_->worker = std::make_unique<CheckWorker>(
            [state = state_.get()](const std::string &uri, std::int64_t version,
                                   std::shared_ptr<const DocumentCheck> check,
                                   std::shared_ptr<const FlatText> flat) {
                state->checked(uri, version, std::move(check), std::move(flat));
            },
            options.debounce, options.checkStarted);
}

// The worker's callback holds a bare State pointer, so the worker must be gone before any member
// of the state is.
Server::~Server() { state_->worker.reset(); }

bool Server::exited() const {
    std::lock_guard lock(state_->mutex);
    return state_->exited;
}

bool Server::shutDown() const {
    std::lock_guard lock(state_->mutex);
    return state_->shutdown;
}

// The protocol asks for 0 only when a shutdown request came before the exit.
int Server::exitStatus() const { return shutDown() ? 0 : 1; }

std::uint64_t Server::checksStopped() const {
    return state_->worker ? state_->worker->stopped() : 0;
}

void Server::framingFault(std::string_view why) {
    state_->fail(nullptr, kParseError, "unreadable message header: " + std::string(why));
}

void Server::receive(std::string_view body) {
    Json message;
    try {
        message = Json::parse(body);
    } catch (const Json::exception &e) {
        state_->fail(nullptr, kParseError, std::string("invalid JSON: ") + e.what());
        return;
    }
    state_->handle(message);
}

void Server::State::handle(const Json &message) {
    if (!message.is_object()) {
        fail(nullptr, kInvalidRequest, "a message must be a JSON object");
        return;
    }
    const auto idField = message.find("id");
    const bool hasId = idField != message.end();
    // A missing id marks a notification; an id that is present but null still gets an answer.
    Json id = hasId ? *idField : Json();
    if (hasId && !id.is_string() && !id.is_number_integer() && !id.is_null()) {
        fail(nullptr, kInvalidRequest, "a request's id must be a number or a string");
        return;
    }
    const auto methodField = message.find("method");
    if (methodField == message.end()) {
        // A response to a request of ours: the server sends none, so it is
        // passed over; anything else is no message at all.
        if (!hasId || (!message.contains("result") && !message.contains("error")))
            fail(hasId ? id : Json(), kInvalidRequest, "a message without a method");
        return;
    }
    if (!methodField->is_string()) {
        if (hasId)
            fail(id, kInvalidRequest, "the method is not a string");
        else
            logError("a notification whose method is not a string");
        return;
    }
    const std::string method = *methodField;
    const auto paramsField = message.find("params");
    // Missing parameters become an empty object, so that a handler names the member it lacks.
    const Json params = paramsField != message.end() ? *paramsField : Json::object();
    if (!hasId) {
        // Nothing may answer a notification, not even with an error, so its faults go to the log.
        try {
            notification(method, params);
        } catch (const RequestError &e) {
            logError(method + ": " + e.message);
        } catch (const Json::exception &e) {
            logError(method + ": " + e.what());
        }
        return;
    }
    // The order of the handlers matters: Json::exception is a std::exception and must be caught
    // before it to be answered as a parameter fault. The response is sent after request() has
    // released `mutex`.
    try {
        Json result = request(method, params);
        respond(id, std::move(result));
    } catch (const RequestError &e) {
        fail(id, e.code, e.message);
    } catch (const Json::exception &e) {
        fail(id, kInvalidParams, e.what());
    } catch (const std::exception &e) {
        fail(id, kInternalError, e.what());
    }
}

Json Server::State::request(const std::string &method, const Json &params) {
    // Held over the whole handler, so the worker can't change a document in the middle of an
    // answer.
    std::unique_lock lock(mutex);
    // The tests go by the life of the server: a second initialize is refused even after shutdown,
    // and any other method needs initialize first and no shutdown yet.
    if (method == "initialize") {
        if (initialized)
            throw RequestError{kInvalidRequest, "initialize came twice"};
        return initialize(params);
    }
    if (!initialized)
        throw RequestError{kServerNotInitialized, "initialize must come first"};
    if (shutdown)
        throw RequestError{kInvalidRequest, "the server is shut down"};
    if (method == "shutdown") {
        shutdown = true;
        return nullptr;
    }
    if (method == "textDocument/codeAction")
        return codeAction(params);
    if (method == "textDocument/hover")
        return hover(params);
    throw RequestError{kMethodNotFound, "no method " + method};
}

void Server::State::notification(const std::string &method, const Json &params) {
    std::unique_lock lock(mutex);
    // Taken in any state, even before initialize; it only sets the flag that exited() gives.
    if (method == "exit") {
        exited = true;
        return;
    }
    // Before initialize, and after shutdown, notifications are dropped.
    if (!initialized || shutdown)
        return;
    if (method == "textDocument/didOpen")
        didOpen(params);
    else if (method == "textDocument/didChange")
        didChange(params);
    else if (method == "textDocument/didClose")
        didClose(params);
    // Others ("initialized", "$/cancelRequest", saves, settings) need
    // nothing: requests are answered in turn, and changes tell the text.
}

Json Server::State::initialize(const Json &params) {
    // UTF-16 is the protocol's default. UTF-8 is taken wherever it stands in the client's list,
    // not only when it comes first.
    encoding = PositionEncoding::Utf16;
    if (params.is_object()) {
        const Json offered =
            params.value("/capabilities/general/positionEncodings"_json_pointer, Json::array());
        if (offered.is_array())
            for (const Json &e : offered)
                if (e == "utf-8")
                    encoding = PositionEncoding::Utf8;
    }
    initialized = true;
    const std::string version = std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    // Change mode 2 asks for edits by range rather than whole texts.
    return {{"capabilities",
             {{"positionEncoding", encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix", kFixAllKind}}}},
              {"hoverProvider", true}}},
            {"serverInfo", {{"name", kSource}, {"version", version}}}};
}

namespace {
std::string documentUri(const Json &params) {
    return stringMember(member(params, "textDocument", Json::value_t::object), "uri");
}
} // namespace

Document &Server::State::document(const Json &params) {
    const std::string uri = documentUri(params);
    const auto found = documents.find(uri);
    if (found == documents.end())
        throw RequestError{kRequestFailed, "no open document " + uri};
    return found->second;
}

void Server::State::didOpen(const Json &params) {
    const Json &item = member(params, "textDocument", Json::value_t::object);
    const std::string uri = stringMember(item, "uri");
    // All read before the document is kept: a fault keeps nothing.
    Document opened;
    opened.version = integerMember(item, "version");
    opened.text = DocumentText(stringMember(item, "text"));
    // Opening a URI again replaces the entry and its old report along with the text.
    Document &d = documents[uri] = std::move(opened);
    if (worker)
        worker->schedule(uri, d.version, d.text);
}

void Server::State::didChange(const Json &params) {
    Document &d = document(params);
    const std::string uri = documentUri(params);
    const Json &changes = member(params, "contentChanges", Json::value_t::array);
    const std::int64_t version = integerMember(params.at("textDocument"), "version");
    // All changes are read before the document takes them: a fault leaves
    // it as it was. Each edit costs its own length and the log of the
    // text's; the check's copy of the text is made on its own thread.
    DocumentText text = d.text;
    // The protocol places each change in the text left by the ones before it, so the offsets come
    // from `text`, not from d.text. Inserting ab into xy at character 0 and then deleting
    // characters 2 to 3 takes out the x.
    for (const Json &change : changes) {
        std::string replacement = stringMember(change, "text");
        if (!change.contains("range")) {
            text = DocumentText(std::move(replacement));
            continue;
        }
        const Range r = rangeMember(change, "range");
        std::size_t begin = text.offsetOf(r.start, encoding);
        std::size_t end = text.offsetOf(r.end, encoding);
        // replace() takes its ends in order; a range given backwards means the same bytes.
        if (end < begin)
            std::swap(begin, end);
        text.replace(begin, end, replacement);
    }
    // From here until the new check is in, the kept report's version differs, and code actions and
    // hovers give nothing.
    d.version = version;
    d.text = std::move(text);
    if (worker)
        worker->schedule(uri, d.version, d.text);
}

void Server::State::didClose(const Json &params) {
    document(params);
    const std::string uri = documentUri(params);
    // With the entry gone, a result that still arrives finds no document and checked() drops it.
    documents.erase(uri);
    if (worker)
        worker->forget(uri);
    // An editor keeps what was published until it is replaced.
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
}

void Server::State::checked(const std::string &uri, std::int64_t version,
                            std::shared_ptr<const DocumentCheck> check,
                            std::shared_ptr<const FlatText> flat) {
    // The ranges are worked out without `mutex`, so a long report doesn't hold up the handlers; it
    // is taken only to copy the encoding and again at the end to store and publish.
    auto result = std::make_shared<Checked>();
    result->version = version;
    result->flat = std::move(flat);
    // The references to the lines and bytes stay good through the moves, since the result keeps
    // both objects.
    const LineStarts &lines = result->flat->lines;
    const std::string_view bytes = *check->bytes;
    PositionEncoding enc;
    {
        std::lock_guard lock(mutex);
        enc = encoding;
    }
    for (const Finding &f : check->report.findings) {
        // From the finding's place (its edit's start for a finding about
        // the whole text) to its edit's end, or else its last line's end.
        Range r;
        // Lines count from 1; 0 marks a finding about the whole text. With no edit either, the
        // range stays empty at the start.
        if (f.line > 0)
            r.start = positionOfLineColumn(bytes, lines, f.line, f.column, enc);
        else if (!f.edits.empty())
            r.start = positionOfOffset(bytes, lines, f.edits.front().begin, enc);
        if (!f.edits.empty()) {
            r.end = positionOfOffset(bytes, lines, f.edits.front().end, enc);
        } else if (f.line > 0) {
            const auto line = static_cast<std::size_t>(std::max(f.endLine, f.line) - 1);
            // A line past the table leaves the end at 0:0, which the next test moves up to the
            // start.
            if (line < lines.lines())
                r.end = positionOfOffset(bytes, lines, lines.end(bytes, line), enc);
        }
        if (before(r.end, r.start))
            r.end = r.start;
        // One range for each finding, in the same order: diagnostics() and codeAction() look them
        // up by the finding's index.
        result->ranges.push_back(r);
    }
    result->check = std::move(check);

    // The document, still at this version, is the checked run from now on:
    // one piece, and the blocks of its edits let go of (here, outside the
    // lock).
    DocumentText replaced;
    std::lock_guard lock(mutex);
    const auto found = documents.find(uri);
    if (found == documents.end() || found->second.version != version)
        return; // closed, or changed again: a newer check follows
    // The bytes are the same, so places and the version still hold; only the tree behind them is
    // exchanged.
    replaced = std::exchange(found->second.text, DocumentText(result->flat));
    found->second.checked = result;
    // Published under `mutex`, as didClose() does, so a late list can't follow the empty one that
    // a close sends.
    notify("textDocument/publishDiagnostics", diagnostics(*result, uri));
}

// The caller holds `mutex`, since the encoding is read here.
Json Server::State::diagnostics(const Checked &c, const std::string &uri) const {
    Json list = Json::array();
    const auto &findings = c.check->report.findings;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding &f = findings[i];
        // Severity 2 is a warning and 3 is information.
        Json d = {{"range", range(c.ranges[i])},
                  {"severity", f.warning ? 2 : 3},
                  {"code", findingKindName(f.kind)},
                  {"source", kSource},
                  {"message", f.message},
                  {"data", {{"finding", i}, {"version", c.version}}}};
        // The further places that the finding's edit changes.
        if (f.edits.size() > 1) {
            Json related = Json::array();
            // The first edit is left out, as its end already shapes the finding's own range.
            for (std::size_t k = 1; k < f.edits.size(); ++k) {
                const std::string_view bytes = *c.check->bytes;
                const Range r{positionOfOffset(bytes, c.flat->lines, f.edits[k].begin, encoding),
                              positionOfOffset(bytes, c.flat->lines, f.edits[k].end, encoding)};
                related.push_back({{"location", {{"uri", uri}, {"range", range(r)}}},
                                   {"message", "the same edit changes this too"}});
            }
            d["relatedInformation"] = std::move(related);
        }
        list.push_back(std::move(d));
    }
    return {{"uri", uri}, {"version", c.version}, {"diagnostics", std::move(list)}};
}

Json Server::State::textEdits(const Checked &c, const Finding &f) const {
    // Each edit's place is in the checked bytes and not shifted by the edits before it, as the
    // protocol applies a list of edits to one unchanged text.
    Json edits = Json::array();
    const std::string_view bytes = *c.check->bytes;
    for (const Edit &e : f.edits)
        edits.push_back(
            {{"range", range({positionOfOffset(bytes, c.flat->lines, e.begin, encoding),
                              positionOfOffset(bytes, c.flat->lines, e.end, encoding)})},
             {"newText", e.text}});
    return edits;
}

Json Server::State::codeAction(const Json &params) {
    Document &d = document(params);
    const std::string uri = documentUri(params);
    const Range asked = rangeMember(params, "range");
    // An empty or missing list means no limit; entries that aren't strings are passed over.
    std::vector<std::string> only;
    const auto context = params.find("context");
    if (context != params.end() && context->is_object() && context->contains("only") &&
        context->at("only").is_array())
        for (const Json &k : context->at("only"))
            if (k.is_string())
                only.push_back(k);
    const auto wanted = [&](std::string_view kind) {
        if (only.empty())
            return true;
        // A kind asked for covers those below it, cut at a dot: source.fixAll matches
        // source.fixAll.quiventa, while source.fix does not.
        return std::any_of(only.begin(), only.end(), [&](const std::string &k) {
            return kind == k || (kind.size() > k.size() && kind.substr(0, k.size()) == k &&
                                 kind[k.size()] == '.');
        });
    };
    Json actions = Json::array();
    // A report of an older text has edits for that text: none are offered
    // until the newest is checked.
    if (!d.checked || d.checked->version != d.version)
        return actions;
    const Checked &c = *d.checked;
    const auto &findings = c.check->report.findings;
    // Built again so that each action carries the diagnostic just as it was published; the list
    // keeps the findings' order, so index i fits both.
    const Json published = diagnostics(c, uri)["diagnostics"];
    if (wanted("quickfix")) {
        for (std::size_t i = 0; i < findings.size(); ++i) {
            if (findings[i].edits.empty() || !overlaps(c.ranges[i], asked))
                continue;
            actions.push_back({{"title", "Quiventa: " + findings[i].edit},
                               {"kind", "quickfix"},
                               {"diagnostics", Json::array({published[i]})},
                               {"edit", {{"changes", {{uri, textEdits(c, findings[i])}}}}}});
        }
        // Counted before the action for the whole report is added, so it means a single quick fix
        // in the range.
        if (actions.size() == 1)
            actions[0]["isPreferred"] = true;
    }
    if (wanted(kFixAllKind)) {
        Json all = Json::array();
        // Every finding is taken, whatever range was asked about.
        for (const Finding &f : findings)
            for (Json &e : textEdits(c, f))
                all.push_back(std::move(e));
        if (!all.empty())
            actions.push_back({{"title", "Quiventa: make every edit of the report"},
                               {"kind", kFixAllKind},
                               {"edit", {{"changes", {{uri, std::move(all)}}}}}});
    }
    return actions;
}

Json Server::State::hover(const Json &params) {
    Document &d = document(params);
    const Position at = positionMember(params, "position");
    // The offset is only good for the bytes that were checked, so no hover is given while a newer
    // text waits.
    if (!d.checked || d.checked->version != d.version)
        return nullptr;
    const Checked &c = *d.checked;
    const std::string_view bytes = *c.check->bytes;
    const std::size_t offset = offsetOfPosition(bytes, c.flat->lines, at, encoding);
    const auto found = entryHover(*c.check, offset);
    if (!found)
        return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", found->text}}},
            {"range", range({positionOfOffset(bytes, c.flat->lines, found->begin, encoding),
                             positionOfOffset(bytes, c.flat->lines, found->end, encoding)})}};
}

} // namespace quiventa::lsp
