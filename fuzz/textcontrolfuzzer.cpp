// Text1's control under random keys, typing, pastes and mouse gestures, on
// the tests' monospace layout, over a text of ASCII, line breaks of every
// kind, combining marks, emoji with ZWJ, CJK, Hebrew and Arabic. After each
// step: the caret and the anchor lie in the text on character boundaries
// (never inside a UTF-8 sequence or a CR LF), and on cluster boundaries
// after every key that moved them; the text is valid UTF-8 whose line
// breaks are all CR LF; the window heard of each edit around it. At the
// end, undoing every step gives the starting text back and redoing as many
// the last one.
//
// (An edit can leave the caret inside a cluster that forms around it, as in
// Qt's boxes: a letter typed before a combining mark at a line's start, a
// line break deleted before one. A double-click's word ends where Qt's
// does, after the last letter, separator or space even when a combining
// mark follows it. Those are not checked for clusters.)
//
// Input: a byte for the layout (columns and rows a page), a byte for the
// number of pieces in the starting text and a byte for each, then steps:
// a byte for the kind of step and the bytes it takes.
#include "core/text/pastedtext.h"
#include "core/text/textcontrol.h"
#include "core/text/utf8rules.h"
#include "core/text/xbmtextbuffer.h"
#include "fuzzcheck.h"
#include "tests/support/monospacelayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using quiventa::TextCommand;
using quiventa::fuzzing::require;
using Merge = XbmTextBuffer::Merge;

namespace {

constexpr std::string_view kPieces[] = {
    "a",
    "b",
    " ",
    "word",
    ".",
    "\t",
    "\r",
    "\n",
    "\r\n",
    "e\xCC\x81",                                    // e and a combining acute
    "\xCC\x81",                                     // the combining acute alone
    "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", // woman ZWJ laptop
    "\xE2\x80\x8D",                                 // ZWJ
    "\xE6\xBC\xA2",                                 // CJK
    "\xD7\xA9\xD7\x9C",                             // Hebrew
    "\xD8\xA8",                                     // Arabic
    "\xE2\x80\x8C",                                 // ZWNJ
    "\xE2\x80\xA8",                                 // U+2028, a line break of the box
    "\xFF",                                         // no UTF-8: U+FFFD
    "\xEF\xBF\xBD",                                 // U+FFFD itself
};
constexpr std::size_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
constexpr std::size_t kMostText = 16 * 1024;

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    bool empty() const { return size == 0; }
    std::uint8_t next() {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

// Each edit told before and after, with the same place.
struct Listener : quiventa::TextControlObserver {
    bool open = false;
    std::size_t from = 0, to = 0;
    void aboutToEdit(std::size_t f, std::size_t t) override {
        require(!open, "no edit starts inside another");
        require(f <= t, "an edit's range runs forward");
        open = true;
        from = f;
        to = t;
    }
    void edited(std::size_t f, std::size_t removed, std::size_t) override {
        require(open && f == from && removed == to - from, "an edit is told as it was announced");
        open = false;
    }
    void caretMoved(std::size_t, bool) override { require(!open, "no move inside an edit"); }
    void caretKept() override {}
    void selectionShown() override {}
};

void checkText(std::string_view t) {
    const auto *p = reinterpret_cast<const unsigned char *>(t.data());
    const auto *end = p + t.size();
    while (p < end) {
        if (*p == '\r') {
            require(end - p >= 2 && p[1] == '\n', "a CR only as the start of CR LF");
            p += 2;
            continue;
        }
        require(*p != '\n', "an LF only after a CR");
        std::uint32_t cp = 0;
        const std::size_t length = *p < 0x80 ? 1 : quiventa::utf8::decodeSequence(p, end, cp);
        require(length > 0, "the text is valid UTF-8");
        require(length == 1 || !quiventa::utf8::isBoxLineBreak(cp),
                "the box's other line breaks are stored as CR LF");
        p += length;
    }
}

std::string pieces(Input &in, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += kPieces[in.next() % kPieceCount];
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in{data, size};
    const std::uint8_t shape = in.next();
    const std::size_t columns = 1 + shape % 12;
    const int pageRows = 1 + shape / 12 % 4;
    const std::string start = quiventa::textAsPasted(pieces(in, in.next() % 24));

    XbmTextBuffer buffer;
    quiventa::testing::MonospaceLayout layout(buffer, columns, pageRows);
    Listener listener;
    quiventa::TextControl control(buffer, layout, &listener);
    buffer.reset(start);
    control.textReset();

    constexpr int kCommands = static_cast<int>(TextCommand::DeleteEndOfLine) + 1;
    const auto somewhere = [&](std::uint8_t at) { return buffer.size() * at / 255; };
    while (!in.empty()) {
        const int kind = in.next() % (kCommands + 10);
        const std::size_t caretBefore = control.caret();
        bool keyMove = false;
        if (kind < kCommands) {
            const auto command = static_cast<TextCommand>(kind);
            // (Left and Right collapse a selection to its ends, wherever
            // those are.)
            const bool collapses =
                control.hasSelection() &&
                (command == TextCommand::MoveNextChar || command == TextCommand::MovePreviousChar);
            control.execute(command);
            keyMove = command < TextCommand::Copy && !collapses;
        } else if (buffer.size() > kMostText && kind < kCommands + 2) {
            control.execute(TextCommand::SelectAll);
        } else {
            switch (kind - kCommands) {
            case 0:
                control.insertText(kPieces[in.next() % kPieceCount], Merge::Typing);
                break;
            case 1:
                control.insertText(pieces(in, 1 + in.next() % 8), Merge::Paste);
                break;
            case 2: {
                const std::size_t at = somewhere(in.next());
                control.click(layout.positionOnRow(at, in.next() % 14));
                break;
            }
            case 3:
                control.doubleClick(layout.positionOnRow(somewhere(in.next()), in.next() % 14));
                break;
            case 4:
                control.tripleClick();
                break;
            case 5: {
                const std::size_t at = somewhere(in.next());
                const double x = in.next() % 14;
                control.extendSelection(layout.positionOnRow(at, x), x);
                break;
            }
            case 6:
                control.moveSelection(layout.positionOnRow(somewhere(in.next()), in.next() % 14));
                break;
            case 7:
                control.undo();
                break;
            case 8:
                control.redo();
                break;
            default:
                control.deleteSelection();
                break;
            }
        }
        require(!listener.open, "every edit is finished");
        const std::size_t n = buffer.size();
        require(control.caret() <= n && control.anchor() <= n, "caret and anchor in the text");
        require(buffer.isBoundary(control.caret()) && buffer.isBoundary(control.anchor()),
                "caret and anchor at characters, never inside a CR LF");
        if (keyMove && control.caret() != caretBefore)
            require(layout.isClusterBoundary(control.caret()),
                    "a key moves the caret to a cluster's edge");
        checkText(control.text());
    }

    const std::string end(control.text());
    std::size_t steps = 0;
    while (buffer.canUndo()) {
        control.undo();
        ++steps;
    }
    require(control.text() == start, "undoing every step gives the starting text");
    for (std::size_t i = 0; i < steps; ++i) {
        require(buffer.canRedo(), "every step undone can be redone");
        control.redo();
    }
    require(control.text() == end, "redoing every step gives the last text");
    return 0;
}
