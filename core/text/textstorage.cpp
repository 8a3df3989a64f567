#include "textstorage.h"

#include "core/memory/freedmemory.h"

#include <algorithm>
#include <cstring>

namespace quiventa {

namespace {

// memmove and memcpy with nothing to move may be given no block at all.
void moveBytes(char *to, const char *from, std::size_t count) {
    if (count > 0)
        std::memmove(to, from, count);
}

} // namespace

TextStorage::TextStorage(std::string_view bytes, std::size_t frontRoom, std::size_t backRoom)
    : capacity_(frontRoom + bytes.size() + backRoom), front_(frontRoom), size_(bytes.size()) {
    // With no capacity, base_ keeps its initial value, the empty adopted_ string's buffer, so
    // view() still has a non-null pointer.
    if (capacity_ > 0) {
        block_ = std::make_unique_for_overwrite<char[]>(capacity_);
        base_ = block_.get();
    }
    moveBytes(base_ + front_, bytes.data(), size_);
}

TextStorage::TextStorage(std::string &&bytes) : adopted_(std::move(bytes)) {
    size_ = adopted_.size();
    const std::size_t spare = adopted_.capacity() - size_;
    // A room of a 64th of the text on each side: the string's spare bytes
    // that become rooms are written (made resident) once, so it takes no
    // more of them.
    const std::size_t room = size_ / 64;
    if (size_ > kCheapMove && spare < 2 * room) {
        capacity_ = size_ + 2 * roomFor(size_);
        block_ = std::make_unique_for_overwrite<char[]>(capacity_);
        base_ = block_.get();
        front_ = roomFor(size_);
        moveBytes(base_ + front_, adopted_.data(), size_);
        std::string().swap(adopted_);
        return;
    }
    // Within its capacity: the string stays where it is.
    adopted_.resize(size_ > kCheapMove ? size_ + 2 * room : adopted_.capacity());
    base_ = adopted_.data();
    capacity_ = adopted_.size();
    if (size_ > kCheapMove) {
        front_ = room;
        moveBytes(base_ + front_, base_, size_);
        // The rooms and the string's capacity past them are free space:
        // their pages, written by the conversion that made the string or
        // by the resize, need not stay resident for as long as the text
        // does. The terminating NUL at base_[capacity_] stays.
        memory::returnUnusedPages(base_, front_);
        memory::returnUnusedPages(base_ + front_ + size_, capacity_ - front_ - size_);
        memory::returnUnusedPages(base_ + capacity_ + 1, adopted_.capacity() - capacity_);
    }
}

void TextStorage::replace(std::size_t from, std::size_t count, std::string_view with) {
    from = std::min(from, size_);
    count = std::min(count, size_ - from);
    const std::size_t n = with.size();
    const std::size_t head = from;
    const std::size_t tail = size_ - from - count;
    char *const start = base_ + front_;
    // The shorter side moves, or the bytes after the edit when they are few.
    const bool tailFirst = tail <= head || tail <= kCheapMove;
    if (n <= count) {
        const std::size_t shrink = count - n;
        if (tailFirst) {
            moveBytes(start + from, with.data(), n);
            moveBytes(start + from + n, start + from + count, tail);
        } else {
            // Replacing 5 bytes with 2 moves the head up by 3, and those 3 bytes join the front
            // room.
            moveBytes(start + shrink, start, head);
            front_ += shrink;
            moveBytes(start + shrink + from, with.data(), n);
        }
        size_ -= shrink;
        return;
    }
    const std::size_t grow = n - count;
    const bool tailFits = backRoom() >= grow;
    const bool headFits = front_ >= grow;
    // The longer side moves when only its room is large enough. Either way the shift comes before
    // the new bytes are written, as they would overwrite the part of that side next to the edit.
    if (tailFits && (tailFirst || !headFits)) {
        moveBytes(start + from + n, start + from + count, tail);
        moveBytes(start + from, with.data(), n);
    } else if (headFits) {
        moveBytes(start - grow, start, head);
        front_ -= grow;
        moveBytes(start - grow + from, with.data(), n);
    } else {
        // regrow() sets size_ itself, so the addition below must be skipped.
        regrow(from, count, with);
        return;
    }
    size_ += grow;
}

void TextStorage::regrow(std::size_t from, std::size_t count, std::string_view with) {
    const std::size_t size = size_ - count + with.size();
    const std::size_t room = roomFor(size);
    TextStorage grown;
    grown.capacity_ = size + 2 * room;
    grown.block_ = std::make_unique_for_overwrite<char[]>(grown.capacity_);
    grown.front_ = room;
    grown.size_ = size;
    const char *const start = base_ + front_;
    char *const out = grown.block_.get() + room;
    moveBytes(out, start, from);
    moveBytes(out + from, with.data(), with.size());
    moveBytes(out + from + with.size(), start + from + count, size_ - from - count);
    // The old bytes may be in block_ or adopted_, so both are kept until the three copies are
    // done.
    block_ = std::move(grown.block_);
    base_ = block_.get();
    std::string().swap(adopted_);
    capacity_ = grown.capacity_;
    front_ = grown.front_;
    size_ = size;
}

} // namespace quiventa
