// A check told of the pages its passes have read (as quiventa-check gives
// a mapped file's back): what it tells stays inside the input it reads,
// reaches the input's end, and changes nothing of the report or of the
// printed picture, whose decoding is then cut into pieces.
#include "core/check/reportformat.h"
#include "core/check/xbmcheck.h"
#include "core/memory/readpages.h"
#include "core/picture/renderpicture.h"
#include "core/xlib/standardreader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace quiventa;

namespace {

// Every call, from any thread.
class RecordedPages final : public memory::ReadPages {
public:
    struct Call {
        const char *input;
        std::size_t size, end;
    };
    void passed(std::string_view input, std::size_t end) const override {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({input.data(), input.size(), end});
    }
    std::vector<Call> calls() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
};

// A file of several read steps: usual entries twelve a line, an entry of
// another shape now and then, a width that leaves padding bits.
std::string largeFile(const std::string &lineEnd) {
    const int width = 1001, height = 9000;
    const std::size_t count = static_cast<std::size_t>((width + 7) / 8) * height;
    std::string file = "#define big_width " + std::to_string(width) + lineEnd +
                       "#define big_height " + std::to_string(height) + lineEnd +
                       "static unsigned char big_bits[] = {" + lineEnd;
    const char *hex = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 12 == 0)
            file += i ? lineEnd + "   " : "   ";
        else
            file += ' ';
        file += i % 40000 == 7 ? "0X" : "0x";
        file += hex[(i * 7) % 16];
        file += hex[(i * 13) % 16];
        if (i + 1 < count)
            file += ',';
    }
    return file + " };" + lineEnd;
}

TEST(ReadPages, ToldWithinTheInputAndNothingOfTheReportChanges) {
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        const std::string bytes = largeFile(lineEnd);
        ASSERT_GT(bytes.size(), 3 * memory::kReadPagesStep);
        std::string storage;
        CheckInput input = checkInputOf(bytes, storage);
        const std::string unwatched = formatReportText(checkXbm("big.xbm", input));
        RecordedPages pages;
        input.pages = &pages;
        const CheckReport report = checkXbm("big.xbm", input);
        EXPECT_EQ(formatReportText(report), unwatched) << "line end " << lineEnd.size();
        EXPECT_FALSE(report.findings.empty());

        // Inside the bytes or the text, and each of them read to its end
        // (the standard reader the bytes, the rules' passes the text).
        bool bytesToEnd = false, textToEnd = false;
        std::size_t textCalls = 0;
        for (const RecordedPages::Call &call : pages.calls()) {
            ASSERT_TRUE((call.input == bytes.data() && call.size == bytes.size()) ||
                        (call.input == input.text.data() && call.size == input.text.size()));
            ASSERT_LE(call.end, call.size);
            bytesToEnd |= call.input == bytes.data() && call.end == bytes.size();
            textToEnd |= call.input == input.text.data() && call.end == input.text.size();
            textCalls += call.input == input.text.data() ? 1 : 0;
        }
        // (libX11's reading, in a helper, is not told.)
        if (standardReaderKind() == StandardReaderKind::Own) {
            EXPECT_TRUE(bytesToEnd);
        }
        EXPECT_TRUE(textToEnd);
        // Step by step, not only at the end of each pass.
        EXPECT_GE(textCalls, 3 * (input.text.size() / memory::kReadPagesStep));
    }
}

TEST(ReadPages, PrintedPictureDecodedInPiecesIsTheWholeOnes) {
    const std::string text = largeFile("\r\n");
    RecordedPages pages;
    const Picture pieces = renderXbmText(text, &pages);
    const Picture whole = renderXbmText(text);
    ASSERT_EQ(pieces.width(), whole.width());
    ASSERT_EQ(pieces.height(), whole.height());
    for (int y = 0; y < whole.height(); ++y) {
        ASSERT_EQ(pieces.paintedEnd(y), whole.paintedEnd(y)) << y;
        ASSERT_EQ(0, std::memcmp(pieces.blackRow(y), whole.blackRow(y),
                                 (static_cast<std::size_t>(whole.width()) + 7) / 8))
            << y;
    }
    // One call a piece, each further on.
    const std::vector<RecordedPages::Call> calls = pages.calls();
    ASSERT_GE(calls.size(), text.size() / memory::kReadPagesStep);
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_GT(calls[i].end, calls[i - 1].end);
    EXPECT_EQ(calls.back().end, text.size());
}

} // namespace
