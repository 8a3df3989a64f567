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

using quiventa::TextStorage;

XbmTextBuffer::XbmTextBuffer(std::size_t undoBudget)
    : text_(std::make_shared<TextStorage>()), undoBudget_(undoBudget) {}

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

struct XbmTextSnapshot::State {
    std::size_t size = 0;
    // The number of the first edit made after it was taken.
    std::size_t edit = 0;
    // The buffer, until the text is built.
    const XbmTextBuffer *buffer = nullptr;
    bool built = false;
    // Once built: the buffer's own text, shared while it was unchanged, or
    // else a text of its own.
    std::shared_ptr<const TextStorage> shared;
    std::string own;
    std::string_view text() const { return shared ? shared->view() : std::string_view(own); }
};

namespace {

const std::shared_ptr<const TextStorage> &nothing() {
    static const auto empty = std::make_shared<const TextStorage>();
    return empty;
}

std::shared_ptr<TextStorage> roomyCopy(std::string_view text) {
    const std::size_t room = TextStorage::roomFor(text.size());
    return std::make_shared<TextStorage>(text, room, room);
}

} // namespace

XbmTextSnapshot::XbmTextSnapshot() : state_(std::make_shared<State>()) { state_->built = true; }

XbmTextSnapshot::~XbmTextSnapshot() { release(); }

XbmTextSnapshot &XbmTextSnapshot::operator=(const XbmTextSnapshot &other) {
    if (this != &other) {
        std::shared_ptr<State> kept = other.state_;
        release();
        state_ = std::move(kept);
    }
    return *this;
}

XbmTextSnapshot &XbmTextSnapshot::operator=(XbmTextSnapshot &&other) noexcept {
    if (this != &other) {
        std::shared_ptr<State> kept = std::move(other.state_);
        release();
        state_ = std::move(kept);
    }
    return *this;
}

// Drawing a new text replaces the last snapshot by a new one: without this
// the edits logged for the old one (whole texts replaced or cleared among
// them) would stay until the box's next edit. The buffer is alive while a
// state still points to it (it lets go of them all when it ends).
void XbmTextSnapshot::release() noexcept {
    if (!state_)
        return;
    const XbmTextBuffer *const buffer =
        state_.use_count() == 1 && !state_->built ? state_->buffer : nullptr;
    state_.reset();
    if (buffer)
        buffer->logging();
}

std::size_t XbmTextSnapshot::size() const { return state_->size; }

std::string_view XbmTextSnapshot::text() const {
    if (!state_->built) {
        // Built, it needs the log no more.
        const XbmTextBuffer *const buffer = state_->buffer;
        buffer->build(*state_);
        state_->buffer = nullptr;
        state_->built = true;
        buffer->logging();
    }
    return state_->text();
}

std::string XbmTextSnapshot::substr(std::size_t from, std::size_t count) const {
    const XbmTextBuffer *const buffer = state_->buffer;
    if (!state_->built && state_->edit == buffer->logStart_ + buffer->log_.size())
        return std::string(buffer->text().substr(std::min(from, state_->size), count));
    return std::string(text().substr(std::min(from, state_->size), count));
}

XbmTextBuffer::~XbmTextBuffer() { buildAll(); }

XbmTextSnapshot XbmTextBuffer::snapshot() const {
    auto state = std::make_shared<XbmTextSnapshot::State>();
    state->size = size();
    state->edit = logStart_ + log_.size();
    state->buffer = this;
    lazy_.push_back(state);
    return XbmTextSnapshot(std::move(state));
}

std::shared_ptr<const std::string> XbmTextBuffer::share() const {
    std::shared_ptr<const std::string> text = shared_.lock();
    if (!text) {
        text = std::make_shared<const std::string>(text_->view());
        shared_ = text;
    }
    return text;
}

bool XbmTextBuffer::logging() const {
    std::erase_if(lazy_, [](const std::weak_ptr<XbmTextSnapshot::State> &weak) {
        const auto state = weak.lock();
        return !state || state->built;
    });
    std::size_t oldest = logStart_ + log_.size();
    for (const auto &weak : lazy_)
        if (const auto state = weak.lock())
            oldest = std::min(oldest, state->edit);
    while (logStart_ < oldest && !log_.empty()) {
        logBytes_ -= log_.front().removed->size();
        log_.pop_front();
        ++logStart_;
    }
    return !lazy_.empty();
}

// Edits older than every snapshot alive are let go. The log holds at most
// the undo budget beyond the largest of their texts (so deleting all of a
// snapshot's text costs no copy); past that, or past kMostSteps edits, the
// snapshots are built and the log starts again.
void XbmTextBuffer::log(std::size_t at, std::size_t inserted,
                        std::shared_ptr<const TextStorage> removed) {
    logBytes_ += removed->size();
    log_.push_back({at, inserted, std::move(removed)});
    std::size_t oldest = logStart_ + log_.size();
    std::size_t largest = 0;
    for (const auto &weak : lazy_) {
        if (const auto state = weak.lock()) {
            oldest = std::min(oldest, state->edit);
            largest = std::max(largest, state->size);
        }
    }
    while (logStart_ < oldest && !log_.empty()) {
        logBytes_ -= log_.front().removed->size();
        log_.pop_front();
        ++logStart_;
    }
    if (logBytes_ > undoBudget_ + largest || log_.size() > kMostSteps)
        buildAll();
}

void XbmTextBuffer::build(XbmTextSnapshot::State &state) const {
    if (state.edit >= logStart_ + log_.size()) {
        state.shared = text_; // unchanged: shared, the next edit copies it
        return;
    }
    std::string text(text_->view());
    for (std::size_t i = logStart_ + log_.size(); i-- > state.edit;) {
        const LoggedEdit &edit = log_[i - logStart_];
        text.replace(edit.at, edit.inserted, edit.removed->view());
    }
    state.own = std::move(text);
}

void XbmTextBuffer::buildAll() {
    for (const auto &weak : lazy_) {
        if (const auto state = weak.lock(); state && !state->built) {
            build(*state);
            state->buffer = nullptr;
            state->built = true;
        }
    }
    lazy_.clear();
    logStart_ += log_.size();
    log_.clear();
    logBytes_ = 0;
}

TextStorage &XbmTextBuffer::writable() {
    shared_.reset();
    // A reader still holds this text: it keeps it, the buffer edits a copy.
    if (text_.use_count() > 1)
        text_ = roomyCopy(text_->view());
    return *text_;
}

void XbmTextBuffer::adopt(std::shared_ptr<TextStorage> text) {
    shared_.reset();
    text_ = std::move(text);
}

namespace {

// Adds to `outside` in place, unless the log of snapshots shares it.
TextStorage &own(std::shared_ptr<TextStorage> &outside) {
    if (outside.use_count() > 1)
        outside = roomyCopy(outside->view()); // room for the additions that follow
    return *outside;
}

} // namespace

// The index of the run that starts at `pos`, splitting the run around it;
// runs_.size() at the end of the text.
std::size_t XbmTextBuffer::splitRunsAt(std::size_t pos) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (start == pos)
            return i;
        const Run run = runs_[i];
        if (pos < start + run.length) {
            const std::size_t head = pos - start;
            runs_[i].length = head;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         Run{run.length - head, run.store + head});
            return i + 1;
        }
        start += run.length;
    }
    return runs_.size();
}

// Joins the run at `i` to the one before it where it continues it.
void XbmTextBuffer::joinRuns(std::size_t i) {
    if (i == 0 || i >= runs_.size())
        return;
    Run &before = runs_[i - 1];
    if (before.store + before.length != runs_[i].store)
        return;
    before.length += runs_[i].length;
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
}

XbmTextBuffer::Runs XbmTextBuffer::runsIn(std::size_t from, std::size_t to) const {
    Runs in;
    std::size_t start = 0;
    for (const Run &run : runs_) {
        const std::size_t end = start + run.length;
        if (end > from && start < to) {
            const std::size_t first = std::max(start, from);
            in.push_back({std::min(end, to) - first, run.store + (first - start)});
        }
        if (end >= to)
            break;
        start = end;
    }
    return in;
}

XbmTextBuffer::Runs XbmTextBuffer::cutRuns(std::size_t from, std::size_t to) {
    if (from >= to)
        return {};
    const std::size_t first = splitRunsAt(from);
    const std::size_t last = splitRunsAt(to);
    const auto begin = runs_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = runs_.begin() + static_cast<std::ptrdiff_t>(last);
    Runs cut(begin, end);
    runs_.erase(begin, end);
    joinRuns(first);
    return cut;
}

void XbmTextBuffer::putRuns(std::size_t at, const Runs &runs) {
    if (runs.empty())
        return;
    const std::size_t i = splitRunsAt(at);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), runs.begin(), runs.end());
    joinRuns(i + runs.size());
    joinRuns(i);
}

void XbmTextBuffer::putNewRun(std::size_t at, std::size_t length) {
    if (length == 0)
        return;
    putRuns(at, {Run{length, storeEnd_}});
    storeEnd_ += length;
}

void XbmTextBuffer::replace(std::size_t from, std::size_t to, std::string stored, Merge merge) {
    to = std::min(to, size());
    from = std::min(from, to);
    dropRedoSteps(); // what could be redone is gone
    const bool lineBreak =
        stored == "\r\n" || (stored.empty() && text().compare(from, to - from, "\r\n") == 0);
    const bool deleting = (merge == Merge::DeleteBack || merge == Merge::DeleteForward) &&
                          stored.empty() && !lineBreak;
    // A character whose parts were put in apart (a letter, and a combining
    // mark typed later) is deleted as Qt deletes it: part by part, each
    // part a deletion that joins the one before where they continue each
    // other in the store, so that undo may give back one part alone.
    if (deleting && runsIn(from, to).size() > 1) {
        while (from < to) {
            const std::size_t part = runsIn(from, to).front().length;
            replace(from, from + part, {}, merge);
            to -= part;
        }
        return;
    }
    Runs removedRuns = cutRuns(from, to);
    const bool logged = logging();
    if (done_ > 0 && !lineBreak) {
        Step &last = steps_.back();
        if (open_ == Open::Typing && merge == Merge::Typing && from == to &&
            from == last.at + last.inside) {
            writable().replace(from, 0, stored);
            putNewRun(from, stored.size());
            if (logged)
                log(from, stored.size(), nothing());
            last.inside += stored.size();
            last.insertion = ++inserted_;
            keepWithinBudget();
            return;
        }
        // A deletion joins the last where it took the bytes just before
        // or just after the last's in the store too, as Qt's undo steps
        // join (the deleted bytes of a step are one run of the store).
        const bool before = to == last.at;
        const bool continues =
            removedRuns.size() == 1 && last.outsideRuns.size() == 1 &&
            (before
                 ? removedRuns[0].store + removedRuns[0].length == last.outsideRuns[0].store
                 : last.outsideRuns[0].store + last.outsideRuns[0].length == removedRuns[0].store);
        if (open_ == Open::Deleting && deleting && (before || from == last.at) && continues) {
            const std::string removed(text().substr(from, to - from));
            Run &run = last.outsideRuns[0];
            run.length += removedRuns[0].length;
            if (before) {
                run.store = removedRuns[0].store;
                own(last.outside).prepend(removed);
            } else {
                own(last.outside).append(removed);
            }
            historyBytes_ += to - from;
            writable().replace(from, to - from, {});
            if (logged)
                log(from, 0, std::make_shared<const TextStorage>(removed));
            last.at = from;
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
    const std::size_t inserted = stored.size();
    std::shared_ptr<TextStorage> removed;
    if (from == 0 && to == size()) {
        // The whole text: the converted paste becomes the buffer and the
        // old text the undo step's, neither copied.
        removed = std::move(text_);
        adopt(std::make_shared<TextStorage>(std::move(stored)));
    } else {
        removed = std::make_shared<TextStorage>(text().substr(from, to - from));
        writable().replace(from, to - from, stored);
    }
    putNewRun(from, inserted);
    if (logged)
        log(from, inserted, removed);
    Step step{from,
              inserted,
              std::move(removed),
              std::move(removedRuns),
              static_cast<int>(open_),
              inserted_,
              merge == Merge::Paste && from == 0 && to == 0};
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
    runs_.clear();
    putNewRun(0, stored.size());
    const std::size_t inserted = stored.size();
    std::shared_ptr<const TextStorage> removed = std::move(text_);
    adopt(std::make_shared<TextStorage>(std::move(stored)));
    if (logging())
        log(0, inserted, std::move(removed));
}

// Undoing and redoing are the same exchange of the step's two texts.
std::size_t XbmTextBuffer::swap(Step &step) {
    // Undoing the last edit logged puts back what its entry holds: the two
    // cancel out, unless a snapshot was taken between them. The entry goes,
    // and with it the log's hold on the step's text.
    bool cancels = false;
    if (logging() && !log_.empty() && log_.back().removed.get() == step.outside.get() &&
        log_.back().at == step.at && log_.back().inserted == step.inside) {
        const std::size_t end = logStart_ + log_.size();
        cancels = std::none_of(lazy_.begin(), lazy_.end(), [end](const auto &weak) {
            const auto state = weak.lock();
            return state && state->edit == end;
        });
        if (cancels) {
            logBytes_ -= log_.back().removed->size();
            log_.pop_back();
        }
    }
    Runs insideRuns = cutRuns(step.at, step.at + step.inside);
    putRuns(step.at, step.outsideRuns);
    step.outsideRuns = std::move(insideRuns);
    std::shared_ptr<TextStorage> inside;
    const std::size_t putBack = step.outside->size();
    if (step.at == 0 && step.inside == size()) {
        // The whole text: the two change places, uncopied unless the log
        // of snapshots holds the step's text too.
        inside = std::move(text_);
        adopt(step.outside.use_count() > 1 ? roomyCopy(step.outside->view())
                                           : std::move(step.outside));
    } else {
        inside = std::make_shared<TextStorage>(text().substr(step.at, step.inside));
        writable().replace(step.at, step.inside, step.outside->view());
    }
    historyBytes_ += inside->size();
    historyBytes_ -= putBack;
    step.inside = putBack;
    step.outside = std::move(inside);
    if (!cancels && logging())
        log(step.at, step.inside, step.outside);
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
        caret = lineBreak == std::string_view::npos ? size() : lineBreak + 2;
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
    const std::string_view t = text();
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
