#include "documenttext.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quiventa::lsp {
namespace {

// Where a run of bytes ends lines, counted so that runs join: a line
// break "ends" at the offset after it. LF and a CR followed by a byte
// other than LF end at the next byte; a CR that is the run's last byte is
// left open (`endsCR`), since the run that follows decides whether it is
// half of a CR LF. At the document's end an open CR ends a line.
struct Summary {
    std::size_t bytes = 0;
    std::size_t breaks = 0; // the open CR not counted
    bool startsLF = false;
    bool endsCR = false;
};

Summary join(const Summary &a, const Summary &b) {
    if (a.bytes == 0)
        return b;
    if (b.bytes == 0)
        return a;
    return {a.bytes + b.bytes, a.breaks + b.breaks + (a.endsCR && !b.startsLF ? 1 : 0), a.startsLF,
            b.endsCR};
}

// The breaks of a run when the byte after it is (not) an LF.
std::size_t breaksBefore(const Summary &s, bool nextIsLF) {
    return s.breaks + (s.endsCR && !nextIsLF ? 1 : 0);
}

// A range [offset, offset + summary.bytes) of an unchanging block.
struct Piece {
    std::shared_ptr<const FlatText> block;
    std::size_t offset = 0;
    Summary summary;
    // The block's line starts in (offset, offset + bytes - 1]: the
    // piece's breaks but an LF that is its last byte.
    std::size_t firstInner = 0, inner = 0;

    Piece(std::shared_ptr<const FlatText> b, std::size_t from, std::size_t length)
        : block(std::move(b)), offset(from) {
        const std::string_view bytes = std::string_view(block->bytes).substr(from, length);
        // Before its last byte the piece ends lines where its block does.
        const std::size_t before = block->lines.lineOf(from);
        firstInner = before + 1;
        inner = block->lines.lineOf(from + length - 1) - before;
        summary = {length, inner + (bytes.back() == '\n' ? 1 : 0), bytes.front() == '\n',
                   bytes.back() == '\r'};
    }
    std::size_t length() const { return summary.bytes; }
    std::string_view view() const {
        return std::string_view(block->bytes).substr(offset, summary.bytes);
    }
    // The end of break `k` (< summary.breaks + 1 when it ends with an open
    // CR), from the piece's start.
    std::size_t breakEnd(std::size_t k) const {
        return k < inner ? block->lines.start(firstInner + k) - offset : length();
    }
    // How many of its breaks end at or before `at` (< length()).
    std::size_t breaksUpTo(std::size_t at) const {
        return block->lines.lineOf(offset + at) - (firstInner - 1);
    }
};

// Node priorities: a fixed sequence, so that runs are repeatable.
std::uint64_t nextPriority() {
    thread_local std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

// A treap of pieces in text order, ordered as a heap by priority; its
// nodes never change once made.
struct DocumentText::Node {
    Piece piece;
    std::shared_ptr<const Node> left, right;
    std::uint64_t priority;
    Summary summary;   // of the subtree
    std::size_t count; // pieces of the subtree

    Node(Piece p, std::shared_ptr<const Node> l, std::shared_ptr<const Node> r, std::uint64_t pr)
        : piece(std::move(p)), left(std::move(l)), right(std::move(r)), priority(pr) {
        summary = join(join(left ? left->summary : Summary{}, piece.summary),
                       right ? right->summary : Summary{});
        count = 1 + (left ? left->count : 0) + (right ? right->count : 0);
    }
};

namespace {

using Node = DocumentText::Node;
using NodePtr = std::shared_ptr<const Node>;

std::size_t bytesOf(const NodePtr &n) { return n ? n->summary.bytes : 0; }

NodePtr make(Piece piece, NodePtr left, NodePtr right, std::uint64_t priority) {
    return std::make_shared<const Node>(std::move(piece), std::move(left), std::move(right),
                                        priority);
}

// The first `at` bytes and the rest.
std::pair<NodePtr, NodePtr> split(const NodePtr &n, std::size_t at) {
    if (!n)
        return {};
    const std::size_t before = bytesOf(n->left);
    const std::size_t length = n->piece.length();
    if (at <= before) {
        auto [a, b] = split(n->left, at);
        return {std::move(a), make(n->piece, std::move(b), n->right, n->priority)};
    }
    if (at >= before + length) {
        auto [a, b] = split(n->right, at - before - length);
        return {make(n->piece, n->left, std::move(a), n->priority), std::move(b)};
    }
    // Inside the piece: its two parts keep the node's priority, above
    // everything beneath it.
    const std::size_t k = at - before;
    const Piece &p = n->piece;
    return {make(Piece(p.block, p.offset, k), n->left, nullptr, n->priority),
            make(Piece(p.block, p.offset + k, length - k), nullptr, n->right, n->priority)};
}

NodePtr merge(const NodePtr &a, const NodePtr &b) {
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->priority >= b->priority)
        return make(a->piece, a->left, merge(a->right, b), a->priority);
    return make(b->piece, merge(a, b->left), b->right, b->priority);
}

NodePtr wholeBlock(std::shared_ptr<const FlatText> block) {
    if (block->bytes.empty())
        return nullptr;
    const std::size_t size = block->bytes.size();
    return make(Piece(std::move(block), 0, size), nullptr, nullptr, nextPriority());
}

// Calls `visit` with the pieces' bytes that lie in [from, to), in order.
template <typename Visit>
void forEachPart(const Node *n, std::size_t from, std::size_t to, Visit &visit) {
    while (n && from < to) {
        const std::size_t before = bytesOf(n->left);
        if (from < before)
            forEachPart(n->left.get(), from, std::min(to, before), visit);
        const std::size_t length = n->piece.length();
        if (to > before && from < before + length) {
            const std::size_t b = std::max(from, before) - before;
            const std::size_t e = std::min(to, before + length) - before;
            visit(n->piece.view().substr(b, e - b));
        }
        if (to <= before + length)
            return;
        from = from > before + length ? from - before - length : 0;
        to -= before + length;
        n = n->right.get();
    }
}

} // namespace

DocumentText::DocumentText(std::string bytes) {
    auto flat = std::make_shared<FlatText>();
    flat->lines = LineStarts(bytes);
    flat->bytes = std::move(bytes);
    root_ = wholeBlock(std::move(flat));
}

DocumentText::DocumentText(std::shared_ptr<const FlatText> flat) : root_(wholeBlock(flat)) {}

std::size_t DocumentText::size() const { return bytesOf(root_); }

std::size_t DocumentText::pieces() const { return root_ ? root_->count : 0; }

std::size_t DocumentText::height() const {
    const auto below = [](const auto &self, const Node *n) -> std::size_t {
        return n ? 1 + std::max(self(self, n->left.get()), self(self, n->right.get())) : 0;
    };
    return below(below, root_.get());
}

std::size_t DocumentText::lines() const {
    return root_ ? 1 + breaksBefore(root_->summary, false) : 1;
}

std::size_t DocumentText::lineStart(std::size_t line) const {
    if (line == 0)
        return 0;
    std::size_t k = line - 1; // the break that ends the line before
    std::size_t base = 0;
    bool nextIsLF = false; // of the byte after the subtree
    for (const Node *n = root_.get(); n;) {
        const Piece &p = n->piece;
        const std::size_t left = n->left ? breaksBefore(n->left->summary, p.summary.startsLF) : 0;
        if (k < left) {
            nextIsLF = p.summary.startsLF;
            n = n->left.get();
            continue;
        }
        k -= left;
        base += bytesOf(n->left);
        const bool afterPiece = n->right ? n->right->summary.startsLF : nextIsLF;
        const std::size_t own = breaksBefore(p.summary, afterPiece);
        if (k < own)
            return base + p.breakEnd(k);
        k -= own;
        base += p.length();
        n = n->right.get();
    }
    return size(); // past the last line
}

std::size_t DocumentText::lineOf(std::size_t offset) const {
    std::size_t line = 0;
    bool nextIsLF = false;
    for (const Node *n = root_.get(); n;) {
        const Piece &p = n->piece;
        const std::size_t before = bytesOf(n->left);
        if (offset < before) {
            nextIsLF = p.summary.startsLF;
            n = n->left.get();
            continue;
        }
        if (n->left)
            line += breaksBefore(n->left->summary, p.summary.startsLF);
        offset -= before;
        if (offset < p.length())
            return line + p.breaksUpTo(offset);
        line += breaksBefore(p.summary, n->right ? n->right->summary.startsLF : nextIsLF);
        offset -= p.length();
        n = n->right.get();
    }
    return line;
}

std::size_t DocumentText::lineEnd(std::size_t line) const {
    if (line + 1 >= lines())
        return size();
    const std::size_t start = lineStart(line);
    std::size_t end = lineStart(line + 1);
    if (end > start && at(end - 1) == '\n')
        --end;
    if (end > start && at(end - 1) == '\r')
        --end;
    return end;
}

char DocumentText::at(std::size_t offset) const {
    for (const Node *n = root_.get(); n;) {
        const std::size_t before = bytesOf(n->left);
        if (offset < before) {
            n = n->left.get();
            continue;
        }
        offset -= before;
        if (offset < n->piece.length())
            return n->piece.view()[offset];
        offset -= n->piece.length();
        n = n->right.get();
    }
    return '\0';
}

std::string DocumentText::substr(std::size_t from, std::size_t to) const {
    to = std::min(to, size());
    std::string out;
    if (from >= to)
        return out;
    out.reserve(to - from);
    auto append = [&](std::string_view part) { out.append(part); };
    forEachPart(root_.get(), from, to, append);
    return out;
}

void DocumentText::replace(std::size_t begin, std::size_t end, std::string_view with) {
    end = std::min(end, size());
    begin = std::min(begin, end);
    auto [before, rest] = split(root_, begin);
    NodePtr after = split(rest, end - begin).second;
    NodePtr put;
    if (!with.empty())
        put = DocumentText(std::string(with)).root_;
    root_ = merge(merge(before, put), after);
}

std::shared_ptr<const FlatText> DocumentText::flattened(std::stop_token stop) const {
    if (!root_)
        return std::make_shared<const FlatText>();
    const Piece &only = root_->piece;
    if (root_->count == 1 && only.offset == 0 && only.length() == only.block->bytes.size())
        return only.block;

    // Copied a few megabytes at a time, so that a newer version stops it
    // soon.
    constexpr std::size_t kStep = std::size_t{4} << 20;
    auto flat = std::make_shared<FlatText>();
    std::string &bytes = flat->bytes;
    bytes.reserve(size());
    std::vector<std::size_t> starts;
    starts.reserve(lines());
    starts.push_back(0);
    bool openCR = false;
    std::vector<const Node *> path;
    for (const Node *n = root_.get(); n || !path.empty();) {
        if (n) {
            path.push_back(n);
            n = n->left.get();
            continue;
        }
        n = path.back();
        path.pop_back();
        const Piece &p = n->piece;
        const std::size_t base = bytes.size();
        if (openCR && !p.summary.startsLF)
            starts.push_back(base);
        for (std::size_t k = 0; k < p.summary.breaks; ++k)
            starts.push_back(base + p.breakEnd(k));
        openCR = p.summary.endsCR;
        const std::string_view view = p.view();
        for (std::size_t at = 0; at < view.size(); at += kStep) {
            if (stop.stop_requested())
                return nullptr;
            bytes.append(view.substr(at, kStep));
        }
        n = n->right.get();
    }
    if (openCR)
        starts.push_back(bytes.size());
    flat->lines = LineStarts(std::move(starts));
    return flat;
}

Position DocumentText::positionOf(std::size_t offset, PositionEncoding encoding) const {
    const std::size_t total = size();
    offset = std::min(offset, total);
    while (offset > 0 && offset < total && (static_cast<unsigned char>(at(offset)) & 0xC0) == 0x80)
        --offset;
    const std::size_t line = lineOf(offset);
    const std::size_t start = lineStart(line);
    const std::size_t to = std::min(offset, lineEnd(line));
    return {static_cast<std::int64_t>(line), codeUnits(substr(start, to), encoding)};
}

std::size_t DocumentText::offsetOf(Position position, PositionEncoding encoding) const {
    if (position.line < 0)
        return 0;
    if (static_cast<std::uint64_t>(position.line) >= lines())
        return size();
    const auto line = static_cast<std::size_t>(position.line);
    const std::size_t start = lineStart(line);
    return start + offsetOfCharacter(substr(start, lineEnd(line)), position.character, encoding);
}

} // namespace quiventa::lsp
