#include "xbmtextbuffer.h"

#include "core/text/utf8rules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Input converted between checks for room, and the most bytes that many
// code units (and one more that completes a pair or a CR LF) can become.
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kRoom = 3 * kBlock + 8;

using quiventa::utf8::isBoxLineBreak;
using quiventa::utf8::isContinuation;

char *putCrLf(char *out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

char *putUtf8(char *out, char32_t c) { return quiventa::utf8::encode(c, out); }

// Grows `out` in blocks while `convertBlock` writes into it; most pastes are
// ASCII with CR LF or LF, which the first allocation already holds.
template <typename ConvertBlock>
std::string convert(std::size_t inputSize, ConvertBlock convertBlock) {
    std::string out;
    out.resize(inputSize + inputSize / 8 + kRoom);
    std::size_t used = 0;
    bool more = inputSize > 0;
    while (more) {
        if (out.size() - used < kRoom)
            out.resize(used + kRoom + out.size() / 2);
        char *const start = out.data() + used;
        char *end = start;
        more = convertBlock(end);
        used += static_cast<std::size_t>(end - start);
    }
    out.resize(used);
    if (out.capacity() > used + used / 4 + (1 << 16))
        out.shrink_to_fit();
    return out;
}

} // namespace

XbmTextBuffer::XbmTextBuffer(std::size_t undoBudget)
    : text_(std::make_shared<std::string>()), undoBudget_(undoBudget) {}

std::string XbmTextBuffer::fromUtf16(const char16_t *p, std::size_t units) {
    const char16_t *const end = p + units;
    return convert(units, [&](char *&o) {
        const char16_t *const blockEnd = p + std::min<std::size_t>(end - p, kBlock);
        while (p < blockEnd) {
            // Four printable ASCII units at a time, the usual paste. A unit
            // at or above 0x80 sets a bit of the first mask, one below 0x20
            // borrows into the second (a borrow only follows a true hit).
            while (blockEnd - p >= 4) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if ((word & 0xFF80FF80FF80FF80u) |
                    ((word - 0x0020002000200020u) & 0x8000800080008000u))
                    break;
                for (int i = 0; i < 4; ++i)
                    o[i] = static_cast<char>(p[i]);
                o += 4;
                p += 4;
            }
            if (p == blockEnd)
                break;
            const char32_t c = *p++;
            if (c == '\r') {
                if (p < end && *p == '\n')
                    ++p;
                o = putCrLf(o);
            } else if (c == '\n' || isBoxLineBreak(c)) {
                o = putCrLf(o);
            } else if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
                o = putUtf8(o, 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00));
            } else if (c >= 0xD800 && c < 0xE000) {
                o = putUtf8(o, 0xFFFD); // an unpaired surrogate
            } else {
                o = putUtf8(o, c);
            }
        }
        return p < end;
    });
}

std::string &XbmTextBuffer::writable() {
    // A reader still holds this text: it keeps it, the buffer edits a copy.
    if (text_.use_count() > 1)
        text_ = std::make_shared<std::string>(*text_);
    return *text_;
}

void XbmTextBuffer::replace(std::size_t from, std::size_t to, std::string stored, Merge merge) {
    to = std::min(to, size());
    from = std::min(from, to);
    dropRedoSteps(); // what could be redone is gone
    const bool lineBreak =
        stored == "\r\n" || (stored.empty() && text().compare(from, to - from, "\r\n") == 0);
    const bool deleting = (merge == Merge::DeleteBack || merge == Merge::DeleteForward) &&
                          stored.empty() && !lineBreak;
    if (done_ > 0 && !lineBreak) {
        Step &last = steps_.back();
        if (open_ == Open::Typing && merge == Merge::Typing && from == to &&
            from == last.at + last.inside) {
            writable().insert(from, stored);
            last.inside += stored.size();
            last.insertion = ++inserted_;
            keepWithinBudget();
            return;
        }
        if (open_ == Open::Deleting && deleting && to == last.at) {
            last.outside.insert(0, text().substr(from, to - from));
            historyBytes_ += to - from;
            writable().erase(from, to - from);
            last.at = from;
            keepWithinBudget();
            return;
        }
        if (open_ == Open::Deleting && deleting && from == last.at) {
            last.outside += text().substr(from, to - from);
            historyBytes_ += to - from;
            writable().erase(from, to - from);
            keepWithinBudget();
            return;
        }
    }
    // Typing may go on at the end of what this step puts in, unless that
    // ends with a line break.
    const bool endsWithBreak =
        stored.size() >= 2 && stored.compare(stored.size() - 2, 2, "\r\n") == 0;
    open_ = deleting ? Open::Deleting
            : !stored.empty() && !endsWithBreak &&
                    (merge == Merge::None || merge == Merge::Typing || merge == Merge::Paste)
                ? Open::Typing
                : Open::No;
    if (!stored.empty())
        ++inserted_;
    Step step{from,
              stored.size(),
              text().substr(from, to - from),
              static_cast<int>(open_),
              inserted_,
              merge == Merge::Paste && from == 0 && to == 0};
    if (from == 0 && to == size()) {
        // The whole text: the converted paste becomes the buffer, uncopied.
        if (text_.use_count() > 1)
            text_ = std::make_shared<std::string>(std::move(stored));
        else
            *text_ = std::move(stored);
    } else {
        writable().replace(from, to - from, stored);
    }
    historyBytes_ += cost(step);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    keepWithinBudget();
}

void XbmTextBuffer::dropRedoSteps() {
    while (steps_.size() > done_) {
        historyBytes_ -= cost(steps_.back());
        steps_.pop_back();
    }
}

// Only a new edit grows the history: undo and redo exchange a step's text
// with the buffer's, so they move bytes between the two without adding any.
void XbmTextBuffer::keepWithinBudget() {
    const std::size_t budget = std::max(undoBudget_, size());
    while (done_ > 0 && (historyBytes_ > budget || done_ > kMostSteps)) {
        historyBytes_ -= cost(steps_.front());
        steps_.pop_front();
        --done_;
    }
    if (done_ == 0)
        open_ = Open::No; // the step that an edit would join is gone
}

void XbmTextBuffer::reset(std::string stored) {
    steps_.clear();
    historyBytes_ = 0;
    done_ = 0;
    open_ = Open::No;
    inserted_ = 0;
    if (text_.use_count() > 1)
        text_ = std::make_shared<std::string>(std::move(stored));
    else
        *text_ = std::move(stored);
}

// Undoing and redoing are the same exchange of the step's two texts.
std::size_t XbmTextBuffer::swap(Step &step) {
    std::string &text = writable();
    std::string inside = text.substr(step.at, step.inside);
    text.replace(step.at, step.inside, step.outside);
    historyBytes_ += inside.size();
    historyBytes_ -= step.outside.size();
    step.inside = step.outside.size();
    step.outside = std::move(inside);
    return step.at + step.inside;
}

// After an undo or a redo the step now last done takes in typing or
// deletions as when it was made, as in Qt's text boxes.
std::size_t XbmTextBuffer::undo() {
    if (!canUndo())
        return 0;
    Step &step = steps_[--done_];
    std::size_t caret = swap(step);
    if (step.toLineEnd) {
        const std::size_t lineBreak = text().find('\r', step.at);
        caret = lineBreak == std::string::npos ? size() : lineBreak + 2;
    }
    open_ = done_ > 0 ? reopened(steps_[done_ - 1]) : Open::No;
    return caret;
}

std::size_t XbmTextBuffer::redo() {
    if (!canRedo())
        return size();
    const std::size_t caret = swap(steps_[done_++]);
    open_ = reopened(steps_[done_ - 1]);
    return caret;
}

XbmTextBuffer::Open XbmTextBuffer::reopened(const Step &step) const {
    const auto open = static_cast<Open>(step.open);
    return open == Open::Typing && step.insertion != inserted_ ? Open::No : open;
}

bool XbmTextBuffer::isBoundary(std::size_t pos) const {
    const std::string &t = text();
    if (pos == 0 || pos >= t.size())
        return pos <= t.size();
    return !isContinuation(t[pos]) && !(t[pos] == '\n' && t[pos - 1] == '\r');
}

std::size_t XbmTextBuffer::nextBoundary(std::size_t pos) const {
    const std::size_t n = size();
    if (pos >= n)
        return n;
    do
        ++pos;
    while (pos < n && !isBoundary(pos));
    return pos;
}

std::size_t XbmTextBuffer::previousBoundary(std::size_t pos) const {
    if (pos == 0)
        return 0;
    pos = std::min(pos, size());
    do
        --pos;
    while (pos > 0 && !isBoundary(pos));
    return pos;
}
