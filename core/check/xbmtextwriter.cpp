#include "xbmtextwriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace quiventa {
namespace {

constexpr std::size_t kEntriesALine = 12;
// "   0xHH," then eleven " 0xHH,", the line end after the last comma.
constexpr std::size_t kLineBytes = 8 + (kEntriesALine - 1) * 6;
// Entries a piece of the text holds: whole lines, about 1.2 MB of text.
constexpr std::size_t kPieceEntries = kEntriesALine * 16384;
// Below this many entries one core makes the text: threads would cost
// more than they save.
constexpr std::size_t kParallelEntries = 4 * kPieceEntries;

std::string headerOf(const Bitmap &bitmap, std::string_view name, std::string_view eol) {
    const std::string n(name);
    std::string head = "#define " + n + "_width " + std::to_string(bitmap.width);
    head += eol;
    head += "#define " + n + "_height " + std::to_string(bitmap.height);
    head += eol;
    head += "static unsigned char " + n + "_bits[] = {";
    head += eol;
    return head;
}

// Where each entry of the data goes and what it reads.
struct Entries {
    const Bitmap &bitmap;
    std::string_view eol;
    std::size_t count = bitmap.rowBytes() * static_cast<std::size_t>(bitmap.height);

    // The offset of entry `i` from the start of the data's text.
    std::size_t offsetOf(std::size_t i) const {
        const std::size_t k = i % kEntriesALine;
        return i / kEntriesALine * (kLineBytes + eol.size()) + (k == 0 ? 0 : 8 + (k - 1) * 6);
    }
    // The size of the data's text, " };" and the last line end included.
    std::size_t textSize() const {
        if (count == 0)
            return 5 + eol.size();
        return offsetOf(count - 1) + ((count - 1) % kEntriesALine == 0 ? 7 : 5) + 3 + eol.size();
    }

    // Writes entries [from, to) at `out`, the place of entry `from`;
    // returns the end of what it wrote. The bits of each row's last byte
    // beyond the width are written white.
    char *write(std::size_t from, std::size_t to, char *out) const {
        static constexpr char kHex[] = "0123456789abcdef";
        if (count == 0) {
            std::memcpy(out, "   };", 5);
            std::memcpy(out + 5, eol.data(), eol.size());
            return out + 5 + eol.size();
        }
        const std::size_t rowBytes = bitmap.rowBytes();
        const unsigned lastBits = static_cast<unsigned>(bitmap.width % 8);
        const auto lastMask =
            static_cast<std::uint8_t>(lastBits == 0 ? 0xFF : (1u << lastBits) - 1);
        const std::uint8_t *data = bitmap.data.data();
        std::size_t column = from % rowBytes;
        std::size_t k = from % kEntriesALine;
        for (std::size_t i = from; i < to; ++i) {
            std::uint8_t byte = data[i];
            if (++column == rowBytes) {
                byte &= lastMask;
                column = 0;
            }
            if (k == 0) {
                std::memcpy(out, "   0x", 5);
                out += 5;
            } else {
                std::memcpy(out, " 0x", 3);
                out += 3;
            }
            out[0] = kHex[byte >> 4];
            out[1] = kHex[byte & 15];
            out += 2;
            if (i + 1 == count) {
                std::memcpy(out, " };", 3);
                out += 3;
                std::memcpy(out, eol.data(), eol.size());
                out += eol.size();
            } else if (k == kEntriesALine - 1) {
                *out++ = ',';
                std::memcpy(out, eol.data(), eol.size());
                out += eol.size();
            } else {
                *out++ = ',';
            }
            k = k == kEntriesALine - 1 ? 0 : k + 1;
        }
        return out;
    }

    // The bytes of entries [from, to) as a text of their own.
    void writeInto(std::size_t from, std::size_t to, std::string &piece) const {
        const std::size_t end = to == count ? textSize() : offsetOf(to);
        piece.resize(end - offsetOf(from));
        write(from, to, piece.data());
    }
};

unsigned threadsFor(std::size_t entries) {
    if (entries < kParallelEntries)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

} // namespace

std::size_t xbmTextSize(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd) {
    const std::string_view eol = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    return headerOf(bitmap, name, eol).size() + Entries{bitmap, eol}.textSize();
}

std::string xbmTextOf(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd) {
    const std::string_view eol = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    const Entries entries{bitmap, eol};
    std::string text = headerOf(bitmap, name, eol);
    const std::size_t head = text.size();
    text.resize(head + entries.textSize());
    char *data = text.data() + head;
    const unsigned threads = threadsFor(entries.count);
    if (threads == 1) {
        entries.write(0, entries.count, data);
        return text;
    }
    // Each thread writes its own lines in place.
    const std::size_t lines = (entries.count + kEntriesALine - 1) / kEntriesALine;
    const std::size_t share = (lines + threads - 1) / threads * kEntriesALine;
    std::vector<std::jthread> workers;
    for (std::size_t from = 0; from < entries.count; from += share) {
        const std::size_t to = std::min(entries.count, from + share);
        workers.emplace_back(
            [&entries, data, from, to] { entries.write(from, to, data + entries.offsetOf(from)); });
    }
    workers.clear();
    return text;
}

bool writeXbmText(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd,
                  const std::function<bool(std::string_view)> &put) {
    const std::string_view eol = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    const Entries entries{bitmap, eol};
    if (!put(headerOf(bitmap, name, eol)))
        return false;
    std::string piece;
    const unsigned threads = threadsFor(entries.count);
    if (threads == 1 || entries.count == 0) {
        for (std::size_t from = 0; from < entries.count || from == 0; from += kPieceEntries) {
            entries.writeInto(from, std::min(entries.count, from + kPieceEntries), piece);
            if (!put(piece))
                return false;
            if (entries.count == 0)
                break;
        }
        return true;
    }
    // Batches of one piece a thread: while this thread gives on one batch,
    // the workers make the next.
    const std::size_t pieces = (entries.count + kPieceEntries - 1) / kPieceEntries;
    const std::size_t batches = (pieces + threads - 1) / threads;
    std::vector<std::string> made[2] = {std::vector<std::string>(threads),
                                        std::vector<std::string>(threads)};
    const auto startBatch = [&](std::size_t batch, std::vector<std::jthread> &workers) {
        std::vector<std::string> &into = made[batch % 2];
        for (std::string &piece : into)
            piece.clear();
        for (unsigned t = 0; t < threads; ++t) {
            const std::size_t from = (batch * threads + t) * kPieceEntries;
            if (from >= entries.count)
                break;
            const std::size_t to = std::min(entries.count, from + kPieceEntries);
            workers.emplace_back(
                [&entries, &into, t, from, to] { entries.writeInto(from, to, into[t]); });
        }
    };
    {
        std::vector<std::jthread> first;
        startBatch(0, first);
    }
    for (std::size_t batch = 0; batch < batches; ++batch) {
        std::vector<std::jthread> next;
        if (batch + 1 < batches)
            startBatch(batch + 1, next);
        for (const std::string &done : made[batch % 2])
            if (!done.empty() && !put(done))
                return false; // `next` is joined on the way out
    }
    return true;
}

} // namespace quiventa
