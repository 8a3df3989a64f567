// Arbitrary bytes as a pasted text: the reader must give a non-negative
// width and a well-formed digit string that agrees with its rules read
// literally, and the painter must paint exactly that image, call by call,
// within the 16-bit pen range, stopping only where a run or a row advance
// would leave it. On a surface that shows only part of the image, and lets
// the painter leave out the rest, the visible lines, the pen and the draw
// mode left set must be those of a full painting.
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "core/xbm/xbmscanner.h"
#include "fuzzcheck.h"
#include "tests/support/literalreader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

using quiventa::DrawMode;
using quiventa::kPenLimit;
using quiventa::XbmDigits;
using quiventa::fuzzing::require;

namespace {

int digitValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Follows the painter pixel by pixel against the image it was given: the
// k-th painted pixel must be bit k % 4 of digit k / 4, at the place that
// the row length puts that digit.
class CheckingSurface : public quiventa::DrawingSurface {
public:
    explicit CheckingSurface(const XbmDigits &image)
        : digits_(image.digits),
          // One row is 8 * ceil(width / 8) pixels; a width of 0 ends a row
          // after every digit.
          digitsPerRow_(
              std::max<std::int64_t>(1, 2 * ((static_cast<std::int64_t>(image.width) + 7) / 8))) {}

    void setDrawMode(DrawMode mode) override {
        require(mode == DrawMode::Black || mode == DrawMode::White, "draw mode black or white");
        mode_ = mode;
        modeSet_ = true;
    }

    void drawLine(int x1, int y, int x2) override {
        require(modeSet_, "every run sets its draw mode first");
        modeSet_ = false;
        require(x2 > x1, "a line ends after its start");
        require(x1 >= 0 && x2 <= kPenLimit && y >= 0 && y <= kPenLimit,
                "coordinates within 0 to 32767");
        const std::int64_t first = painted_;
        for (int x = x1; x < x2; ++x, ++painted_) {
            require(painted_ < 4 * static_cast<std::int64_t>(digits_.size()),
                    "no pixel beyond the image");
            require(columnOf(painted_) == x && rowOf(painted_) == y,
                    "the pixel is the next one of the image");
            require(isBlack(painted_) == (mode_ == DrawMode::Black),
                    "the pixel has its bit's colour");
        }
        // One line per run: it stays within one digit and takes in every
        // neighbouring pixel of the same colour within that digit.
        const std::int64_t last = painted_ - 1;
        require(first / 4 == last / 4, "a run stays within its digit");
        require(first % 4 == 0 || isBlack(first - 1) != isBlack(first), "a run starts maximal");
        require(last % 4 == 3 || isBlack(last + 1) != isBlack(last), "a run ends maximal");
    }

    double clientWidth() const override {
        require(false, "the painter does not ask for the client size");
        return 0;
    }
    double clientHeight() const override { return clientWidth(); }
    void fillRect(int, int, int, int, quiventa::Rgb) override {
        require(false, "the painter does not fill");
    }

    // After drawDigits: everything painted, or an orderly stop at the limit.
    void finish(std::int16_t penX, std::int16_t penY) const {
        require(penX >= 0 && penY >= 0, "the pen never becomes negative");
        const std::int64_t total = 4 * static_cast<std::int64_t>(digits_.size());
        if (painted_ == total) {
            if (total == 0) {
                require(penX == 0 && penY == 0, "an empty image leaves the pen alone");
                return;
            }
            const std::int64_t lastDigit = total / 4 - 1;
            const bool rowEnds = lastDigit % digitsPerRow_ == digitsPerRow_ - 1;
            const bool stoppedAtLastRow = rowEnds && rowOf(total - 1) == kPenLimit;
            const std::int64_t endX = rowEnds && !stoppedAtLastRow ? 0 : columnOf(total - 1) + 1;
            const std::int64_t endY =
                rowEnds && !stoppedAtLastRow ? rowOf(total - 1) + 1 : rowOf(total - 1);
            require(penX == endX && penY == endY, "the pen ends after the last digit");
            return;
        }
        // Stopped early: only where the next run would end past the last
        // column or the next row would lie past the last row.
        const std::int64_t next = painted_;
        if (rowOf(next) > kPenLimit)
            return;
        std::int64_t runEnd = columnOf(next) + 1;
        for (std::int64_t k = next + 1; k % 4 != 0 && isBlack(k) == isBlack(next); ++k)
            ++runEnd;
        require(runEnd > kPenLimit, "painting stops only at the limit");
    }

private:
    std::int64_t columnOf(std::int64_t pixel) const {
        return (pixel / 4) % digitsPerRow_ * 4 + pixel % 4;
    }
    std::int64_t rowOf(std::int64_t pixel) const { return pixel / 4 / digitsPerRow_; }
    bool isBlack(std::int64_t pixel) const {
        return (digitValue(digits_[static_cast<std::size_t>(pixel / 4)]) >> (3 - pixel % 4)) & 1;
    }

    std::string_view digits_;
    std::int64_t digitsPerRow_;
    std::int64_t painted_ = 0;
    DrawMode mode_ = DrawMode::White;
    bool modeSet_ = false;
};

// Keeps what a surface of columns x rows shows: each line that reaches it,
// clipped, with its mode, in call order. With `asks` it tells the painter
// where it stops being visible.
class VisibleLines : public quiventa::DrawingSurface {
public:
    VisibleLines(int columns, int rows, bool asks) : columns_(columns), rows_(rows), asks_(asks) {}

    std::vector<std::tuple<int, int, int, int>> seen; // mode, x1, x2, y
    int mode = -1;

    quiventa::VisibleExtent visibleExtent() const override {
        return asks_ ? quiventa::VisibleExtent{columns_, rows_} : quiventa::VisibleExtent{};
    }
    void setDrawMode(DrawMode m) override { mode = static_cast<int>(m); }
    void drawLine(int x1, int y, int x2) override {
        if (y >= 0 && y < rows_ && x1 < columns_ && x2 > 0)
            seen.emplace_back(mode, std::max(x1, 0), std::min(x2, columns_), y);
    }
    double clientWidth() const override { return columns_; }
    double clientHeight() const override { return rows_; }
    void fillRect(int, int, int, int, quiventa::Rgb) override {}

private:
    int columns_, rows_;
    bool asks_;
};

// The scanner passing runs of usual entries, a few at a time, passes what
// next() gives as usual entries with a comma after them, as many as it
// may, and stops where next() stands.
void checkUsualRuns(std::string_view text) {
    namespace xbm = quiventa::xbm;
    xbm::Scanner passing(text), stepping(text);
    xbm::Entry mine, theirs;
    for (std::uint64_t most = 1;; most = most % 19 + 1) {
        const std::uint64_t passed = passing.passUsualEntries(most);
        require(passed <= most, "no more entries passed than asked");
        for (std::uint64_t i = 0; i < passed; ++i)
            require(stepping.next(theirs) && theirs.usual && !theirs.lastInData,
                    "each entry passed is a usual one with a comma after it");
        const xbm::ScanPlace a = passing.place(), b = stepping.place();
        require(a.offset == b.offset && a.line == b.line && a.lineStart == b.lineStart,
                "the scanner stands where next() leaves it");
        const bool more = stepping.next(theirs);
        require(passing.next(mine) == more, "and gives an entry after them when next() does");
        if (!more)
            return;
        require(passed == most || !(theirs.usual && !theirs.lastInData),
                "it passes every usual entry it may");
        require(mine.offset == theirs.offset && mine.raw == theirs.raw && mine.line == theirs.line,
                "the same entry after them");
        if (theirs.lastInData)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The main window never passes an empty text.
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const XbmDigits image = quiventa::parseXbmText(text);

    require(image.width >= 0, "the width is not negative");
    require(image.digits.size() % 2 == 0, "two digits per byte");
    for (char c : image.digits)
        require((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), "digits are 0-9 and A-F");
    require(image.width == quiventa::testing::literal::width(text), "width as the rules say");
    require(image.digits == quiventa::testing::literal::digits(text), "digits as the rules say");
    checkUsualRuns(text);

    CheckingSurface surface(image);
    std::int16_t penX = 0, penY = 0;
    // Through the interface: that painter is compiled with the library and
    // so instrumented for the fuzzer's guidance. The one for a known surface
    // type is the same template.
    quiventa::drawDigits(image, static_cast<quiventa::DrawingSurface &>(surface), penX, penY);
    surface.finish(penX, penY);

    // A visible part chosen by the input's first and last bytes.
    const int columns = 1 + data[size - 1] % 97, rows = 1 + data[0] % 23;
    VisibleLines full(columns, rows, false), part(columns, rows, true);
    std::int16_t fullX = 0, fullY = 0, partX = 0, partY = 0;
    quiventa::drawDigits(image, static_cast<quiventa::DrawingSurface &>(full), fullX, fullY);
    quiventa::drawDigits(image, static_cast<quiventa::DrawingSurface &>(part), partX, partY);
    require(part.seen == full.seen, "a partly visible painting shows what a full one shows");
    require(part.mode == full.mode, "and leaves the same draw mode set");
    require(partX == fullX && partY == fullY, "and leaves the pen where a full one does");
    return 0;
}
