// The places of a check followed through later edits of its text, and a
// finding's edits as one replacement of the text checked, against the
// check's own way of making edits (withEditsMade) on the file's bytes.
#include "core/check/checkedtext.h"
#include "core/check/followedranges.h"
#include "core/check/xbmcheck.h"
#include "core/text/pastedtext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quiventa;

namespace {

// Runs two separate groups of tests. One applies single edits to a byte range through followEdit
// and compares the result with values worked out by hand. The other checks small XBM texts with
// checkText, asks replacementOfFinding for each finding's replacement and splices it into a copy
// of the text. That copy must equal what withEditsMade gives on the bytes once textAsPasted has
// converted it, so the comparison is made between texts, not raw bytes.
struct FollowCase {
    const char *name;
    // An edit is given by lengths alone: at from, removed bytes give way to inserted ones. With 2,
    // 5, 1 the range starting at 10 moves to 10 - 5 + 1 = 6.
    std::size_t from, removed, inserted;
    FollowedRange expected;
};

// The range [10, 20) under one edit each.
const FollowCase kFollowCases[] = {
    {"inserted well before", 2, 0, 3, {13, 23, false}},
    {"replaced before, shorter", 2, 5, 1, {6, 16, false}},
    {"removed up to its start", 5, 5, 0, {5, 15, false}},
    {"inserted at its start", 10, 0, 2, {12, 22, false}},
    {"inserted at its end", 20, 0, 2, {10, 20, false}},
    {"removed from its end", 20, 4, 0, {10, 20, false}},
    {"after it", 25, 3, 9, {10, 20, false}},
    {"inserted inside", 15, 0, 1, {10, 20, true}},
    {"removed its first byte", 10, 1, 0, {10, 20, true}},
    {"removed across its start", 8, 3, 0, {10, 20, true}},
    {"removed across its end", 19, 3, 0, {10, 20, true}},
    {"the whole text replaced", 0, 40, 40, {10, 20, true}},
};

TEST(FollowedRange, MovesWithEditsBeforeItAndGoesStaleWithEditsInsideIt) {
    for (const FollowCase &c : kFollowCases) {
        FollowedRange range{10, 20, false};
        followEdit(range, c.from, c.removed, c.inserted);
        EXPECT_EQ(range.stale, c.expected.stale) << c.name;
        // The offsets of a stale range are left unchecked, so the 10 and 20 in the stale rows of
        // the table demand nothing.
        if (!c.expected.stale) {
            EXPECT_EQ(range.offset, c.expected.offset) << c.name;
            EXPECT_EQ(range.end, c.expected.end) << c.name;
        }
        // Once stale it stays stale, whatever comes after.
        if (range.stale) {
            // This insertion at 0 would shift a live range by 5; here only the flag matters.
            followEdit(range, 0, 0, 5);
            EXPECT_TRUE(range.stale) << c.name;
        }
    }
}

TEST(FollowedRange, AnEmptyPlaceMovesWithAnInsertionAtIt) {
    FollowedRange range{10, 10, false};
    // Start and end are both 10, so the insertion is at both. The rule for the start wins and the
    // place moves to 13, whereas an insertion at the end of [10, 20) leaves that range alone.
    followEdit(range, 10, 0, 3);
    EXPECT_FALSE(range.stale);
    EXPECT_EQ(range.offset, 13u);
    followEdit(range, 14, 0, 3);
    EXPECT_EQ(range.offset, 13u);
}

// Leaves the array open: each case adds its own entries and the closing brace.
std::string header(int width, int height) {
    return "#define t_width " + std::to_string(width) + "\n#define t_height " +
           std::to_string(height) + "\nstatic unsigned char t_bits[] = {\n";
}

struct FileCase {
    const char *name;
    std::string bytes;
};

const std::vector<FileCase> &fileCases() {
    static const std::vector<FileCase> cases = {
        {"odd entries", header(8, 5) + "   0x5, 0XAB,\t0x12, 0x1234, 0x80};\n"},
        {"a missing comma", header(16, 2) + "   0x01, 0x02\n   0x03, 0x04};\n"},
        {"hot-spot lines", "#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n"
                           "#define t_y_hot 1\nstatic char t_bits[] = {\n   0x01, 0x80};\n"},
        {"no width on line 1", "/* a picture */\n#define t_width 8\n#define t_height 2\n"
                               "static char t_bits[] = {\n   0x01, 0x9c, 0x3e};\n"},
        {"0X entries, CR LF",
         "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n 0X0f, 0xf};\r\n"},
        {"characters of several bytes in a comment",
         "#define t_width 8\n#define t_height 3\nstatic char t_bits[] = {\n"
         " /* \xC3\xBC\xC3\xA9 */ 0X0F, 0x1, 0x02};\n"},
        {"a byte that is not UTF-8 before an entry", header(8, 2) + " /* \xFF */ 0X81, 0x7};\n"},
    };
    return cases;
}

// Each finding's replacement, put into the text checked, gives the text of
// the bytes with that finding's edits made, whether the text was checked
// by the file's own bytes or as a text of its own.
TEST(FindingReplacement, IsTheFindingsEditsMadeToTheText) {
    for (const FileCase &c : fileCases()) {
        for (const bool byFile : {true, false}) {
            // In the second round the bytes are already converted and checkText gets a null
            // pointer in place of the file's bytes.
            const auto bytes =
                std::make_shared<const std::string>(byFile ? c.bytes : textAsPasted(c.bytes));
            const auto text = std::make_shared<const std::string>(textAsPasted(*bytes));
            const CheckedText checked =
                checkText("t", text, WorkProgress::none(), byFile ? bytes : nullptr);
            int edited = 0;
            for (const Finding &f : checked.report.findings) {
                const std::optional<TextReplacement> r = replacementOfFinding(checked, f);
                ASSERT_EQ(r.has_value(), !f.edits.empty()) << c.name << ": " << f.message;
                if (!r)
                    continue;
                // Only this finding's edits are made, since its replacement covers no other
                // finding's.
                const std::optional<std::string> made = withEditsMade(*checked.bytes, {f});
                ASSERT_TRUE(made) << c.name;
                // These bounds come first because the unsigned subtraction below would wrap if end
                // lay before offset, and replace throws when offset is past the text's end.
                ASSERT_LE(r->range.offset, r->range.end);
                ASSERT_LE(r->range.end, text->size());
                // A fresh copy each time, as every replacement's offsets count in the unedited
                // text.
                std::string mine = *text;
                mine.replace(r->range.offset, r->range.end - r->range.offset, r->text);
                EXPECT_EQ(mine, textAsPasted(*made))
                    << c.name << (byFile ? " (by the file)" : " (as a text)") << ": " << f.message;
                ++edited;
            }
            // Without this count, a case whose findings had no edits would pass with nothing
            // compared.
            EXPECT_GT(edited, 0) << c.name;
        }
    }
}

TEST(FindingReplacement, NoneForAFindingWithoutEdits) {
    const auto text =
        std::make_shared<const std::string>(textAsPasted(header(8, 1) + "   0x01};\n"));
    const CheckedText checked = checkText("t", text);
    // A default Finding has no edits, and it need not come from the report.
    Finding about;
    EXPECT_FALSE(replacementOfFinding(checked, about));
}

} // namespace
