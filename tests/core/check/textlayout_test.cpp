// The check's layout of a text, which keeps only every 64th line's start:
// every line, line start and position is the one that the list of all
// line starts gives, asked in order, backwards and at random.
#include "core/check/textlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace quiventa;

namespace {

TEST(TextLayout, AgreesWithEveryLineStart) {
    std::mt19937 random(3);
    // Lines cut at CR LF only; lone CRs and LFs are characters of a line.
    const char *const pieces[] = {"\r\n", "\r", "\n", "a", " 0x1f,", "\r\n\r\n"};
    for (const int size : {0, 1, 500, 40000}) {
        std::string text;
        while (static_cast<int>(text.size()) < size)
            text += pieces[random() % std::size(pieces)];
        std::vector<std::size_t> starts{0};
        for (std::size_t p = text.find("\r\n"); p != std::string::npos;
             p = text.find("\r\n", p + 2))
            starts.push_back(p + 2);
        const TextLayout layout(text);
        ASSERT_EQ(layout.lineCount(), static_cast<int>(starts.size()));
        const auto expectLine = [&](int n) {
            const std::size_t start = starts[static_cast<std::size_t>(n - 1)];
            const std::size_t end = n == static_cast<int>(starts.size())
                                        ? text.size()
                                        : starts[static_cast<std::size_t>(n)] - 2;
            EXPECT_EQ(layout.lineStart(n), start) << n;
            EXPECT_EQ(layout.line(n), std::string_view(text).substr(start, end - start)) << n;
        };
        std::vector<int> order(starts.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i) + 1;
        for (int n : order)
            expectLine(n);
        for (auto n = order.rbegin(); n != order.rend(); ++n)
            expectLine(*n);
        std::shuffle(order.begin(), order.end(), random);
        for (int n : order)
            expectLine(n);
        EXPECT_EQ(layout.line(0), "");
        EXPECT_EQ(layout.line(layout.lineCount() + 1), "");
        for (std::size_t offset = 0; offset <= text.size(); ++offset) {
            const auto line = std::upper_bound(starts.begin(), starts.end(), offset) - 1;
            const auto [n, column] = layout.position(offset);
            EXPECT_EQ(n, static_cast<int>(line - starts.begin()) + 1) << offset;
            EXPECT_EQ(column, static_cast<int>(offset - *line) + 1) << offset;
        }
    }
}

} // namespace
