// The server's document, edited at random, against a plain string edited
// the same way: its bytes, lines and positions in both encodings, its
// earlier versions left as they were, and its text in one run.
#include "core/lsp/documenttext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quiventa::lsp {
namespace {

using Enc = PositionEncoding;

// Everything the server asks of a document, against the string's own
// answers (lspposition.h on the bytes in one run).
void expectSameAs(const DocumentText &doc, const std::string &model, const std::string &where) {
    ASSERT_EQ(doc.size(), model.size()) << where;
    ASSERT_EQ(doc.substr(0, model.size()), model) << where;
    const LineStarts lines(model);
    ASSERT_EQ(doc.lines(), lines.lines()) << where;
    for (std::size_t l = 0; l < lines.lines(); ++l) {
        ASSERT_EQ(doc.lineStart(l), lines.start(l)) << where << ", line " << l;
        ASSERT_EQ(doc.lineEnd(l), lines.end(model, l)) << where << ", line " << l;
    }
    for (std::size_t i = 0; i <= model.size() + 1; ++i) {
        ASSERT_EQ(doc.lineOf(i), lines.lineOf(i)) << where << ", offset " << i;
        if (i < model.size()) {
            ASSERT_EQ(doc.at(i), model[i]) << where << ", offset " << i;
        }
        for (Enc e : {Enc::Utf8, Enc::Utf16})
            ASSERT_EQ(doc.positionOf(i, e), positionOfOffset(model, lines, i, e))
                << where << ", offset " << i << (e == Enc::Utf8 ? " utf-8" : " utf-16");
    }
    // Every character of every line, one past its end and far past it,
    // and lines before and past the text.
    for (std::int64_t l = -1; l <= static_cast<std::int64_t>(lines.lines()); ++l)
        for (std::int64_t c :
             {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{3},
              std::int64_t{5}, std::int64_t{9}, std::int64_t{1000}})
            for (Enc e : {Enc::Utf8, Enc::Utf16})
                ASSERT_EQ(doc.offsetOf({l, c}, e), offsetOfPosition(model, lines, {l, c}, e))
                    << where << ", position " << l << ":" << c;
}

TEST(DocumentText, RandomEditsReadAsTheSameEditsOfAString) {
    // Characters of one to four bytes and every kind of line break, so that
    // edits join and split CR LF and land beside and inside characters.
    const std::vector<std::string> kAlphabet = {
        "a", "0", "\r", "\n", "\r\n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", ","};
    std::mt19937 random(7);
    const auto pick = [&](std::size_t most) {
        std::string s;
        for (std::size_t n = random() % (most + 1); n > 0; --n)
            s += kAlphabet[random() % kAlphabet.size()];
        return s;
    };
    const auto offsetIn = [&](const std::string &model, const DocumentText &doc, Enc e) {
        // Half of the edits as the server makes them, from a position; the
        // others at any byte, inside a character or a CR LF too.
        if (random() % 2 != 0)
            return static_cast<std::size_t>(random() % (model.size() + 1));
        const LineStarts lines(model);
        const Position p{static_cast<std::int64_t>(random() % (lines.lines() + 1)),
                         static_cast<std::int64_t>(random() % 12)};
        return doc.offsetOf(p, e);
    };

    for (int round = 0; round < 40; ++round) {
        std::string model = pick(150);
        DocumentText doc(model);
        // Versions kept as the check keeps them, to see that later edits
        // leave them alone.
        std::vector<std::pair<DocumentText, std::string>> kept;
        for (int step = 0; step < 120; ++step) {
            const Enc e = step % 2 == 0 ? Enc::Utf8 : Enc::Utf16;
            std::size_t begin = offsetIn(model, doc, e);
            // Mostly short ranges, as typing makes; now and then a long one.
            std::size_t end = random() % 8 == 0 ? offsetIn(model, doc, e)
                                                : std::min(model.size(), begin + random() % 6);
            if (end < begin)
                std::swap(begin, end);
            const std::string put = random() % 5 == 0 ? "" : pick(6);
            const std::string where =
                "round " + std::to_string(round) + ", step " + std::to_string(step);
            doc.replace(begin, end, put);
            model.replace(begin, end - begin, put);
            expectSameAs(doc, model, where);
            if (step % 7 == 0)
                kept.emplace_back(doc, model);
            if (round % 2 == 0 && step % 13 == 12) {
                // As after a check (in every other round, so that the
                // others grow many pieces): the run made becomes the
                // document.
                const auto flat = doc.flattened();
                ASSERT_NE(flat, nullptr);
                ASSERT_EQ(flat->bytes, model) << where;
                const LineStarts fresh(model);
                ASSERT_EQ(flat->lines.lines(), fresh.lines()) << where;
                for (std::size_t l = 0; l < fresh.lines(); ++l)
                    ASSERT_EQ(flat->lines.start(l), fresh.start(l)) << where << ", line " << l;
                doc = DocumentText(flat);
                ASSERT_EQ(doc.pieces(), model.empty() ? 0u : 1u);
            }
            if (HasFatalFailure())
                return;
        }
        for (const auto &[version, text] : kept)
            expectSameAs(version, text, "a kept version of round " + std::to_string(round));
    }
}

TEST(DocumentText, TypingAllOverALargeTextKeepsTheTreeShallow) {
    // Each key splits a piece of the opened text: the parts must not pile
    // up in a chain, whatever order the keys come in.
    struct Order {
        const char *name;
        std::size_t (*at)(std::size_t key, std::size_t size, std::mt19937 &random);
    };
    const Order kOrders[] = {
        {"forwards", [](std::size_t key, std::size_t, std::mt19937 &) { return 41 * key; }},
        {"backwards",
         [](std::size_t key, std::size_t size, std::mt19937 &) { return size - 41 * key - 1; }},
        {"anywhere",
         [](std::size_t, std::size_t size, std::mt19937 &random) { return random() % size; }},
    };
    const std::string opened(1 << 20, 'a');
    const std::size_t keys = 20000;
    for (const Order &order : kOrders) {
        DocumentText doc(opened);
        std::mt19937 random(3);
        for (std::size_t k = 0; k < keys; ++k) {
            const std::size_t at = order.at(k, doc.size(), random);
            doc.replace(at, at, "x");
        }
        EXPECT_GE(doc.pieces(), keys) << order.name;
        // A treap of random priorities is about 3 ln n high; a chain would
        // be thousands.
        EXPECT_LE(doc.height(), 100u) << order.name;
        EXPECT_EQ(doc.size(), opened.size() + keys) << order.name;
    }
}

TEST(DocumentText, TheRunIsMadeOnlyWhenNeededAndNotWhenStopped) {
    std::string big(3 << 20, 'a');
    for (std::size_t i = 100; i < big.size(); i += 81)
        big[i] = '\n';
    DocumentText doc(big);
    // A whole block as it was opened: that block itself, no copy.
    const auto opened = doc.flattened();
    DocumentText again(opened);
    EXPECT_EQ(again.flattened(), opened);

    doc.replace(5, 5, "\r");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(doc.flattened(stop.get_token()), nullptr);
    const auto made = doc.flattened();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, opened);
    EXPECT_EQ(made->bytes, big.insert(5, "\r"));
    EXPECT_EQ(made->lines.lines(), LineStarts(big).lines());
    // The version before the edit is still the opened text.
    EXPECT_EQ(again.substr(0, 10), std::string(10, 'a'));
}

} // namespace
} // namespace quiventa::lsp
