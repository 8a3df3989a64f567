// What Text1 holds: its text in exactly the form the XBM reader takes
// (UTF-8, every line break CR LF), with the undo history of its edits.
//
// Keeping the reader's form means that "Draw Image" reads the text without
// converting or copying it, and that a paste costs one pass over the pasted
// text and about its size in memory. The text is one contiguous run with
// free room at both ends (TextStorage), so an edit moves only the shorter
// side of it. No Qt type is stored.
#pragma once

#include "core/text/textstorage.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XbmTextBuffer;

// The text of a buffer as it was when taken, without a copy of it. While
// the buffer is edited afterwards it records what each edit took out, so
// the snapshot's text can be built again when someone reads it; until
// then it costs a few bytes per edit, and the buffer goes on editing its
// own text in place. Read on the thread that edits the buffer.
class XbmTextSnapshot {
public:
    XbmTextSnapshot(); // an empty text
    // The last copy let go unread lets the buffer forget the edits logged
    // for it at once, not only at its next edit.
    ~XbmTextSnapshot();
    XbmTextSnapshot(const XbmTextSnapshot &) = default;
    XbmTextSnapshot(XbmTextSnapshot &&) noexcept = default;
    XbmTextSnapshot &operator=(const XbmTextSnapshot &other);
    XbmTextSnapshot &operator=(XbmTextSnapshot &&other) noexcept;

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The whole text, built at the first read after an edit of the buffer
    // (one copy); until the buffer is edited, its own text, shared. Valid
    // while the snapshot lives.
    std::string_view text() const;
    // The bytes [from, from + count) of it; without building the whole
    // text while the buffer still holds it unchanged.
    std::string substr(std::size_t from, std::size_t count) const;

private:
    friend class XbmTextBuffer;
    struct State;
    explicit XbmTextSnapshot(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // Lets go of `state_`, and of the log kept for it when it was the last.
    void release() noexcept;
    std::shared_ptr<State> state_;
};

class XbmTextBuffer {
public:
    // How an edit joins the undo history, as in Qt's text boxes: text typed
    // where the last step's text ends (also the text of a paste, or typed
    // over a selection) joins that step, wherever the caret went in between;
    // a character deleted on its own (Backspace or Delete) next to the last
    // such deletion joins it where the two had been put in one right after
    // the other (see Run); a line break typed or deleted, and every other
    // edit (`None`: a paste, a cut, a word deleted), is a step of its own.
    // `Paste` is `None` for text pasted or dropped: undoing it where it
    // went in at the start of the text, replacing nothing, leaves the caret
    // at the start of the second line (or the end of a text of one line),
    // as Qt's boxes do.
    enum class Merge { None, Typing, DeleteBack, DeleteForward, Paste };

    // The undo history holds at most this many bytes, or the text's own
    // size when that is larger: the oldest steps are let go first, so that
    // pasting large texts again and again keeps the memory flat. A single
    // step larger than that (replacing a large text with a small one) is
    // not kept at all.
    static constexpr std::size_t kUndoBudget = std::size_t{64} << 20;
    // And at most this many steps, whatever their size.
    static constexpr std::size_t kMostSteps = std::size_t{1} << 16;

    explicit XbmTextBuffer(std::size_t undoBudget = kUndoBudget);
    ~XbmTextBuffer();
    // Snapshots point back at their buffer, which therefore stays put.
    XbmTextBuffer(const XbmTextBuffer &) = delete;
    XbmTextBuffer &operator=(const XbmTextBuffer &) = delete;

    // Converts UTF-16 text (as Qt holds it) to the stored form: every line
    // break (CR LF, a lone LF or CR, and the box's own, utf8rules.h)
    // becomes CR LF, and each unpaired surrogate becomes U+FFFD. One pass
    // over the text. Bytes are brought to the stored form by textAsPasted
    // (pastedtext.h), the one reading of UTF-8.
    static std::string fromUtf16(const char16_t *text, std::size_t units);

    // The text as it is now, valid until the next edit.
    std::string_view text() const { return text_->view(); }
    std::size_t size() const { return text_->size(); }
    // The text as it is now as a string of its own, for a reader on another
    // thread; it stays unchanged when the buffer is edited afterwards. Made
    // once (one copy) and handed out again until the next edit while a
    // reader still holds it.
    std::shared_ptr<const std::string> share() const;
    // Whether `text` is what share() gives now: the text unchanged since.
    bool shares(const std::shared_ptr<const std::string> &text) const {
        return text && shared_.lock() == text;
    }
    // The text as it is now, for a reader on this thread: the next edit
    // does not copy it (see XbmTextSnapshot).
    XbmTextSnapshot snapshot() const;
    // The edits recorded for snapshots not yet read, and the bytes they
    // took out of the text.
    std::size_t loggedEdits() const { return log_.size(); }
    std::size_t loggedBytes() const { return logBytes_; }

    // Replaces the bytes [from, to) with `stored` (already in the stored
    // form), recording the edit for undo.
    void replace(std::size_t from, std::size_t to, std::string stored, Merge merge = Merge::None);
    // Replaces the whole text and forgets the undo history: no copy of the
    // old or the new text is kept.
    void reset(std::string stored);

    bool canUndo() const { return done_ > 0; }
    // The steps that can be undone, and the bytes of text that the whole
    // history (undo and redo) holds.
    std::size_t undoSteps() const { return done_; }
    std::size_t historyBytes() const { return historyBytes_; }
    bool canRedo() const { return done_ < steps_.size(); }
    // Undo or redo the last step; return the caret position after it.
    std::size_t undo();
    std::size_t redo();
    // The bytes [first, second) that undo() or redo() would replace.
    std::pair<std::size_t, std::size_t> undoRange() const { return range(done_ - 1); }
    std::pair<std::size_t, std::size_t> redoRange() const { return range(done_); }
    // The next edit starts a new undo step even if it could join the last.
    void closeStep() { open_ = Open::No; }

    // Character boundaries: the first byte of a UTF-8 sequence, never
    // between the CR and the LF of a line break.
    bool isBoundary(std::size_t pos) const;
    std::size_t nextBoundary(std::size_t pos) const;
    std::size_t previousBoundary(std::size_t pos) const;

    // Where the bytes of the text came from: each run of them lies at
    // `store` in the sequence of all the text ever put in (typed, pasted),
    // as in Qt's documents, whose store only grows and whose undo steps
    // point into it. Undo and redo put back the bytes with their places.
    struct Run {
        std::size_t length;
        std::size_t store;
        bool operator==(const Run &) const = default;
    };
    using Runs = std::vector<Run>;
    // The runs of the text, in order (adjacent runs that continue each
    // other are one).
    const Runs &runs() const { return runs_; }

private:
    // One undoable edit: at `at`, `inside` bytes are in the buffer now and
    // `outside` holds what undoing (or redoing) the step puts back there.
    struct Step {
        std::size_t at;
        std::size_t inside;
        // Shared with the edit log of snapshots; changed in place only
        // while the step alone holds it.
        std::shared_ptr<quiventa::TextStorage> outside;
        Runs outsideRuns; // where the bytes of `outside` came from
        int open = 0;     // what it could take in when it was made (Open)
        // The number of the last text put in by this step (see inserted_).
        std::size_t insertion = 0;
        bool toLineEnd = false; // undone, it leaves the caret past the first line
    };

    quiventa::TextStorage &writable();
    // The text becomes `text`.
    void adopt(std::shared_ptr<quiventa::TextStorage> text);
    std::pair<std::size_t, std::size_t> range(std::size_t step) const {
        return step < steps_.size()
                   ? std::pair{steps_[step].at, steps_[step].at + steps_[step].inside}
                   : std::pair{size(), size()};
    }
    std::size_t swap(Step &step);
    enum class Open;
    Open reopened(const Step &step) const;
    static std::size_t cost(const Step &step) { return step.outside->size(); }
    // Takes the runs of the bytes [from, to) out of runs_, or puts runs
    // in at `at`.
    Runs cutRuns(std::size_t from, std::size_t to);
    void putRuns(std::size_t at, const Runs &runs);
    // Puts in a run of `length` new bytes at the end of the store.
    void putNewRun(std::size_t at, std::size_t length);
    // The runs of the bytes [from, to).
    Runs runsIn(std::size_t from, std::size_t to) const;
    std::size_t splitRunsAt(std::size_t pos);
    void joinRuns(std::size_t i);
    void dropRedoSteps();
    // Lets the oldest steps go until the history is within its budget.
    void keepWithinBudget();

    // What an edit did, for snapshots: at `at`, `inserted` bytes replaced
    // `removed`.
    struct LoggedEdit {
        std::size_t at;
        std::size_t inserted;
        std::shared_ptr<const quiventa::TextStorage> removed;
    };
    // Whether a snapshot not yet read is alive; forgets those let go, and
    // the logged edits that no snapshot alive needs.
    bool logging() const;
    void log(std::size_t at, std::size_t inserted,
             std::shared_ptr<const quiventa::TextStorage> removed);
    // The text of a snapshot: this one's text with the logged edits since
    // the snapshot was taken undone, into `state`.
    void build(XbmTextSnapshot::State &state) const;
    void buildAll();
    friend class XbmTextSnapshot;

    std::shared_ptr<quiventa::TextStorage> text_;
    // What share() handed out for the text as it is now.
    mutable std::weak_ptr<const std::string> shared_;
    // Mutable so that a snapshot let go can shorten the log at once.
    mutable std::deque<LoggedEdit> log_;
    mutable std::size_t logStart_ = 0; // the number of the first edit in log_
    mutable std::size_t logBytes_ = 0;
    mutable std::vector<std::weak_ptr<XbmTextSnapshot::State>> lazy_;
    std::deque<Step> steps_;
    std::size_t undoBudget_;
    std::size_t historyBytes_ = 0;
    std::size_t done_ = 0;
    // What the last step can take in: typing at its end, or single
    // deletions next to it.
    enum class Open { No, Typing, Deleting };
    Open open_ = Open::No;
    // How many edits have put text in. Typing joins a step only while the
    // step's text is the last put in, as in Qt's boxes (where typing joins
    // only text that lies next to it in the document's store of inserted
    // text); undo and redo put nothing new in.
    std::size_t inserted_ = 0;
    Runs runs_;
    std::size_t storeEnd_ = 0; // the size of the store
};
