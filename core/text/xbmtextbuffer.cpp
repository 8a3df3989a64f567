#include "xbmtextbuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Input converted between checks for room, and the most bytes that many
// code units (and one more that completes a pair or a CR LF) can become.
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kRoom = 3 * kBlock + 8;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters that the box shows as a line break.
bool isLineBreak(char32_t c) { return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1; }

char *putCrLf(char *out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

char *putUtf8(char *out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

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

XbmTextBuffer::XbmTextBuffer() : text_(std::make_shared<std::string>()) {}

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
            } else if (c == '\n' || isLineBreak(c)) {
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

std::string XbmTextBuffer::fromUtf8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();
    return convert(text.size(), [&](char *&o) {
        const unsigned char *const blockEnd = p + std::min<std::size_t>(end - p, kBlock);
        while (p < blockEnd) {
            // Eight printable ASCII bytes at a time (the same masks as above).
            while (blockEnd - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if ((word | (word - 0x2020202020202020u)) & 0x8080808080808080u)
                    break;
                std::memcpy(o, p, 8);
                o += 8;
                p += 8;
            }
            if (p == blockEnd)
                break;
            const unsigned char b = *p;
            if (b < 0x80) {
                ++p;
                if (b == '\r') {
                    if (p < end && *p == '\n')
                        ++p;
                    o = putCrLf(o);
                } else if (b == '\n') {
                    o = putCrLf(o);
                } else {
                    *o++ = static_cast<char>(b);
                }
                continue;
            }
            // A multi-byte sequence: its length and the range its second byte
            // must fall in (which excludes overlong forms, surrogates and
            // values above U+10FFFF).
            int length = 0;
            unsigned char low = 0x80, high = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                length = 2;
            } else if (b >= 0xE0 && b <= 0xEF) {
                length = 3;
                low = b == 0xE0 ? 0xA0 : 0x80;
                high = b == 0xED ? 0x9F : 0xBF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                length = 4;
                low = b == 0xF0 ? 0x90 : 0x80;
                high = b == 0xF4 ? 0x8F : 0xBF;
            }
            int valid = length > 0 ? 1 : 0;
            while (valid > 0 && valid < length && p + valid < end) {
                const unsigned char next = p[valid];
                if (next < (valid == 1 ? low : 0x80) || next > (valid == 1 ? high : 0xBF))
                    break;
                ++valid;
            }
            if (length == 0 || valid < length) {
                // Each byte of an ill-formed sequence is one replacement
                // character, as Qt reads UTF-8.
                o = putUtf8(o, 0xFFFD);
                ++p;
                continue;
            }
            char32_t c = b & (0xFF >> (length + 1));
            for (int i = 1; i < length; ++i)
                c = (c << 6) | (p[i] & 0x3F);
            if (isLineBreak(c)) {
                o = putCrLf(o);
            } else {
                std::memcpy(o, p, static_cast<std::size_t>(length));
                o += length;
            }
            p += length;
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
    steps_.resize(done_); // what could be redone is gone
    const bool lineBreak = stored == "\r\n" || (stored.empty() && text().compare(from, to - from, "\r\n") == 0);
    const bool deleting = (merge == Merge::DeleteBack || merge == Merge::DeleteForward) &&
                          stored.empty() && !lineBreak;
    if (done_ > 0 && !lineBreak) {
        Step &last = steps_.back();
        if (open_ == Open::Typing && merge == Merge::Typing && from == to &&
            from == last.at + last.inside) {
            writable().insert(from, stored);
            last.inside += stored.size();
            last.insertion = ++inserted_;
            return;
        }
        if (open_ == Open::Deleting && deleting && to == last.at) {
            last.outside.insert(0, text().substr(from, to - from));
            writable().erase(from, to - from);
            last.at = from;
            return;
        }
        if (open_ == Open::Deleting && deleting && from == last.at) {
            last.outside += text().substr(from, to - from);
            writable().erase(from, to - from);
            return;
        }
    }
    // Typing may go on at the end of what this step puts in, unless that
    // ends with a line break.
    const bool endsWithBreak = stored.size() >= 2 && stored.compare(stored.size() - 2, 2, "\r\n") == 0;
    open_ = deleting                             ? Open::Deleting
            : !stored.empty() && !endsWithBreak &&
                    (merge == Merge::None || merge == Merge::Typing || merge == Merge::Paste)
                ? Open::Typing
                : Open::No;
    if (!stored.empty())
        ++inserted_;
    Step step{from, stored.size(), text().substr(from, to - from), static_cast<int>(open_),
              inserted_, merge == Merge::Paste && from == 0 && to == 0};
    if (from == 0 && to == size()) {
        // The whole text: the converted paste becomes the buffer, uncopied.
        if (text_.use_count() > 1)
            text_ = std::make_shared<std::string>(std::move(stored));
        else
            *text_ = std::move(stored);
    } else {
        writable().replace(from, to - from, stored);
    }
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

void XbmTextBuffer::reset(std::string stored) {
    steps_.clear();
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
