// Bytes kept in one contiguous run with free room before and after it, so
// that replacing a part of them moves only the shorter side of the edit:
// the bytes before it towards the front room, or those after it towards
// the back room. A key at the start of a large text then moves nothing,
// and one in its middle half of it at most.
//
// When the room on both sides is too small for an edit, the bytes move
// into a new block with room in proportion to their size (the cost of
// growing is amortised over the edits it makes room for). A new block is
// allocated without being filled: a large one, which the allocator maps
// afresh, takes no memory for its rooms until bytes land in them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quiventa {

class TextStorage {
public:
    // An edit whose bytes after it are at most this many moves them, as a
    // plain string would (well under a millisecond): small texts keep their
    // start where it is and leave the front room alone.
    static constexpr std::size_t kCheapMove = std::size_t{1} << 20;

    TextStorage() = default;
    // A copy of `bytes` with `frontRoom` and `backRoom` bytes free around it.
    explicit TextStorage(std::string_view bytes, std::size_t frontRoom = 0,
                         std::size_t backRoom = 0);
    // Takes over `bytes` without copying them, with the spare capacity of
    // their string as the rooms: a text past kCheapMove moves within it to
    // have a 64th of its size as room at each end (one pass, mostly on pages
    // the string already has), and the pages of its free room are given
    // back to the system until edits need them. When the string's spare
    // capacity is less than that, the bytes are copied into a new block
    // with roomFor() at each end. A small text keeps its start, with all the spare capacity
    // as its back room.
    explicit TextStorage(std::string &&bytes);
    // The room that a text of `size` bytes gets on each side when it is
    // stored anew: a quarter of it, and a little more for small texts.
    static std::size_t roomFor(std::size_t size) { return size / 4 + 64; }
    // The capacity a string of `size` bytes needs to be taken over in place.
    static std::size_t adoptedCapacity(std::size_t size) {
        return size > kCheapMove ? size + 2 * (size / 64) : size;
    }

    TextStorage(const TextStorage &) = delete;
    TextStorage &operator=(const TextStorage &) = delete;

    // (Never a null pointer, as with std::string: memchr and the like may
    // be given it.)
    std::string_view view() const { return {base_ + front_, size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t frontRoom() const { return front_; }
    std::size_t backRoom() const { return capacity_ - front_ - size_; }

    // Replaces the bytes [from, from + count) with `with`, which must not
    // lie inside this storage. Positions past the end are clamped.
    void replace(std::size_t from, std::size_t count, std::string_view with);
    void append(std::string_view with) { replace(size_, 0, with); }
    void prepend(std::string_view with) { replace(0, 0, with); }

private:
    // The same replacement made while moving everything into a new block
    // with room for its new size on both sides.
    void regrow(std::size_t from, std::size_t count, std::string_view with);

    // The block: one of its own, or the string taken over.
    std::unique_ptr<char[]> block_;
    std::string adopted_;
    char *base_ = adopted_.data();
    std::size_t capacity_ = 0;
    std::size_t front_ = 0;
    std::size_t size_ = 0;
};

} // namespace quiventa
