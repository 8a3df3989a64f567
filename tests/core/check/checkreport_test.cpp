// The check report of a text: each way in which the rules read a text
// differently from a standard XBM reader is named at its line and column,
// and the verdict follows the pixels, against Xlib's real reading.
#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/json/reportjson.h"
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"
#include "core/xlib/xlibheader.h"
#include "tests/support/checkof.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace quiventa;
using quiventa::testing::checkOf;

namespace {

struct Expected {
    Finding::Kind kind;
    int line;
    int column;
    int endLine = -1; // the last line of a range; -1: not asked
};

struct CheckCase {
    const char *name;
    std::string file; // as a file holds it, usually with lone LFs
    Verdict verdict;
    std::vector<Expected> findings; // each must be there; others may be too
    std::vector<Finding::Kind> absent = {};
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

using K = Finding::Kind;

std::string lf(const std::vector<std::string> &lines) {
    std::string s;
    for (const auto &l : lines)
        s += l + "\n";
    return s;
}

const std::string kHeader =
    "#define t_width 16\n#define t_height 2\nstatic unsigned char t_bits[] = {\n";

class CheckReportTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckReportTest, FindingsAndVerdict) {
    const CheckCase &c = GetParam();
    const CheckReport report = checkOf("t.xbm", c.file);
    const std::string shown = formatReportText(report);
    EXPECT_EQ(report.verdict, c.verdict) << shown;
    for (const Expected &e : c.findings) {
        bool found = false;
        for (const Finding &f : report.findings)
            found |= f.kind == e.kind && f.line == e.line && f.column == e.column &&
                     (e.endLine < 0 || f.endLine == e.endLine);
        EXPECT_TRUE(found) << findingKindName(e.kind) << " at " << e.line << ":" << e.column
                           << " missing in\n"
                           << shown;
    }
    for (const K kind : c.absent)
        for (const Finding &f : report.findings)
            EXPECT_NE(f.kind, kind) << shown;
    EXPECT_TRUE(nlohmann::json::accept(formatReportJson(report)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CheckReportTest,
    ::testing::Values(
        CheckCase{"standard",
                  kHeader + "   0x01, 0x80, 0xff, 0x00};\n",
                  Verdict::SameAsStandard,
                  {},
                  {K::ExtraLines, K::MiddleDropped, K::PixelsDiffer, K::RowCount, K::NoDigits}},
        CheckCase{"standard with CR LF and a comma before the brace",
                  "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n"
                  "   0x01,\r\n   0x80, };\r\n",
                  Verdict::SameAsStandard,
                  {},
                  {K::NoDigits, K::MissingComma, K::PixelsDiffer}},
        // The first entry takes in the hot-spot lines, so only its last
        // character counts: 0x01 reads as 0x11. Both lines are named, to be
        // deleted at once.
        CheckCase{"hot-spot lines",
                  lf({"#define t_width 8", "#define t_height 2", "#define t_x_hot 1",
                      "#define t_y_hot 1", "static char t_bits[] = {", "   0x01, 0x80};"}),
                  Verdict::Differs,
                  {{K::ExtraLines, 3, 1, 4}, {K::PixelsDiffer, 4, 1}}},
        CheckCase{"0X prefixes",
                  kHeader + "   0XAB, 0x01, 0x02, 0x03};\n",
                  Verdict::Differs,
                  {{K::CapitalXPrefix, 4, 4}, {K::PixelsDiffer, 4, 4}}},
        CheckCase{"tabs after commas",
                  kHeader + "   0x01,\t0xAB,\t0x02, 0x03};\n",
                  Verdict::Differs,
                  {{K::TabPrefix, 4, 9}, {K::TabPrefix, 4, 15}, {K::PixelsDiffer, 4, 9}}},
        CheckCase{"one line",
                  "#define t_width 8 #define t_height 1 static char t_bits[] = {0x01};",
                  Verdict::Differs,
                  {{K::DataSkipped, 1, 1}, {K::NothingPainted, 0, 0}}},
        // The box makes lone CRs line breaks, so the rules read the file
        // well; the standard reader knows no CR line ends and refuses it.
        CheckCase{"lone CR line ends",
                  "#define t_width 8\r#define t_height 1\rstatic char t_bits[] = {\r 0x01};\r",
                  Verdict::Differs,
                  {{K::StandardRefuses, 5, 1}},
                  {K::NothingPainted, K::DataSkipped}},
        CheckCase{"a missing comma at a line's end",
                  kHeader + "   0x01, 0x02\n   0x03, 0x04};\n",
                  Verdict::Differs,
                  {{K::MissingComma, 4, 14}}},
        CheckCase{"a number after the width on line 1",
                  "#define t_width 16 /* 2 */\n#define t_height 1\nstatic char t_bits[] = {\n"
                  "   0x01, 0x02};\n",
                  Verdict::Differs,
                  {{K::WidthNotDeclared, 1, 23}}},
        CheckCase{"line 1 without a width",
                  "/* a picture */\n#define t_width 8\n#define t_height 1\nstatic char b[] = {\n"
                  "   0x01};\n",
                  Verdict::Differs,
                  {{K::NoWidth, 1, 1}, {K::ExtraLines, 4, 1}}},
        CheckCase{"entries on the declaration line",
                  "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = { 0x01,\n"
                  "   0x02};\n",
                  Verdict::Differs,
                  {{K::DataSkipped, 3, 26}}},
        CheckCase{"black padding beyond the width",
                  "#define t_width 4\n#define t_height 2\nstatic char t_bits[] = {\n"
                  "   0x0f, 0xff};\n",
                  Verdict::Differs,
                  {{K::BlackPadding, 4, 10}}},
        CheckCase{"clear padding beyond the width is fine",
                  "#define t_width 4\n#define t_height 2\nstatic char t_bits[] = {\n"
                  "   0x0f, 0x05};\n",
                  Verdict::SameAsStandard,
                  {},
                  {K::BlackPadding}},
        CheckCase{"sixteen-bit entries",
                  kHeader + "   0x1234, 0x00, 0x00, 0x00};\n",
                  Verdict::Differs,
                  {{K::MiddleDropped, 4, 4}}},
        CheckCase{"one-character entries",
                  kHeader + "   0x5, 0x00, 0x00, 0x00};\n",
                  Verdict::Differs,
                  {{K::OneCharacter, 4, 4}}},
        CheckCase{"fewer rows than declared",
                  kHeader + "   0x01, 0x02};\n",
                  Verdict::Differs,
                  {{K::RowCount, 0, 0}, {K::StandardRefuses, 5, 1}}},
        CheckCase{"more rows than declared",
                  "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n"
                  "   0x01, 0x02};\n",
                  Verdict::Differs,
                  {{K::RowCount, 0, 0}, {K::PixelsDiffer, 0, 0}}},
        // Xlib counts in 32 bits: this size wraps to none, which it then
        // "reads"; and one of exabytes, which it cannot allocate. Both are
        // refusals, found at once, not pictures to walk through.
        CheckCase{"a declared size that wraps Xlib's count",
                  "#define t_width 4294967295\n#define t_height 1233977344\n"
                  "static char t_bits[] = {\n 0x01 };\n",
                  Verdict::Differs,
                  {{K::StandardRefuses, 0, 0}}},
        // Xlib's int count of this size's 2.5 GB is negative: it reads
        // nothing and reports success.
        CheckCase{"a declared size that turns Xlib's count negative",
                  "#define t_width 999\n#define t_height 20000000\n"
                  "static char t_bits[] = {\n 0x01 };\n",
                  Verdict::Differs,
                  {{K::StandardRefuses, 0, 0}}},
        CheckCase{"a declared size beyond any memory",
                  "#define t_width 2000000000\n#define t_height 2000000000\n"
                  "static char t_bits[] = {\n 0x01 };\n",
                  Verdict::Differs,
                  {{K::StandardRefuses, 0, 0}}},
        CheckCase{"not XBM at all",
                  "hello\n",
                  Verdict::Differs,
                  {{K::StandardRefuses, 2, 1}, {K::NothingPainted, 0, 0}}}));

// The size Xlib allocates, followed before it is called, against what Xlib
// itself reads: for every X11 bitmap, and the headers that decide it.
TEST(XlibAllocation, IsWhatXlibReads) {
    const std::filesystem::path bitmaps = "/usr/include/X11/bitmaps";
    if (!std::filesystem::is_directory(bitmaps))
        GTEST_SKIP() << bitmaps << " is missing (Debian package xbitmaps)";
    for (const auto &entry : std::filesystem::directory_iterator(bitmaps)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const StandardReading reading = readStandardXbm(bytes);
        ASSERT_TRUE(reading.ok) << entry.path();
        EXPECT_EQ(xlibAllocation(bytes),
                  static_cast<std::uint64_t>(reading.width + 7) / 8 * reading.height)
            << entry.path();
    }
    const std::pair<std::string, std::optional<std::uint64_t>> headers[] = {
        {"#define a_width 16\n#define a_height 2\nstatic char a_bits[] = {", 4},
        {"#define a_width 5\n#define a_height 2\nstatic short a_bits[] = {", 4}, // a pad byte a row
        {"#define a_width 16\n#define a_height 3\nstatic char a_bits[] = {", 6},
        {"#define a_width 999\n#define a_height 20000000\nstatic char a_bits[] = {", 2500000000u},
        {"#define a_width -1\n#define a_height 2\nstatic char a_bits[] = {", 0}, // Xlib's wrap
        {"#define a_width 16\nstatic char a_bits[] = {", std::nullopt},
        {"  #define a_width 16\n#define a_height 2\nstatic char a_bits[] = {", std::nullopt},
        {"#define a_width 8\n#define a_height 1\n" + std::string(300, ' ') +
             "\nstatic char a_bits[]",
         std::nullopt}, // a line longer than Xlib's buffer
        // Only an array named ..._bits[] is the picture's.
        {"#define a_width 16\n#define a_height 2\nstatic char a[] = {", std::nullopt},
    };
    for (const auto &[text, allocation] : headers)
        EXPECT_EQ(xlibAllocation(text), allocation) << text;
}

// ------------------------------------------------------------ the edits

// Every edit of the report made at once, as a user makes them by hand: each
// replaces bytes of the file, none overlaps another.
std::string applyEdits(std::string bytes, const CheckReport &report) {
    std::vector<Edit> edits;
    for (const Finding &f : report.findings)
        edits.insert(edits.end(), f.edits.begin(), f.edits.end());
    std::sort(edits.begin(), edits.end(),
              [](const Edit &a, const Edit &b) { return a.begin > b.begin; });
    for (std::size_t i = 0; i < edits.size(); ++i) {
        EXPECT_LE(edits[i].begin, edits[i].end);
        EXPECT_LE(edits[i].end, bytes.size());
        if (i > 0) {
            EXPECT_LE(edits[i].end, edits[i - 1].begin) << "edits overlap";
        }
        bytes.replace(edits[i].begin, edits[i].end - edits[i].begin, edits[i].text);
    }
    return bytes;
}

CheckReport checkBytes(const std::string &bytes) { return checkOf("t.xbm", bytes); }

std::size_t warnings(const CheckReport &r) {
    return static_cast<std::size_t>(std::count_if(r.findings.begin(), r.findings.end(),
                                                  [](const Finding &f) { return f.warning; }));
}

// Files that print otherwise than a standard reader shows them: their
// edits, made as the report names them, leave a file that prints as it
// shows it, with no warning left; and each named finding names its edit.
TEST(CheckEdits, MakeTheFilePrintAsAStandardReaderShowsIt) {
    const std::string head = "#define t_width 16\n#define t_height 2\nstatic char t_bits[] = {\n";
    struct Case {
        const char *name;
        std::string file;
        Finding::Kind kind; // a finding of this kind names...
        const char *edit;   // ...this edit
        int endLine = -1;
    };
    const Case cases[] = {
        {"hot-spot lines",
         lf({"#define t_width 8", "#define t_height 2", "#define t_x_hot 1", "#define t_y_hot 1",
             "static char t_bits[] = {", "   0x01, 0x80};"}),
         K::ExtraLines, "delete lines 3-4 (hot-spot #defines)", 4},
        {"hot-spot lines with CR LF",
         "#define t_width 8\r\n#define t_height 2\r\n#define t_x_hot 1\r\n#define t_y_hot 1\r\n"
         "static char t_bits[] = {\r\n   0x01, 0x80};\r\n",
         K::ExtraLines, "delete lines 3-4 (hot-spot #defines)", 4},
        {"comments and a blank line before the #defines",
         "/* one */\n/* two \xFF */\n\n#define t_width 8\n#define t_height 2\n"
         "static char t_bits[] = {\n   0x01, 0x80};\n",
         K::NoWidth, "delete lines 1-3 (comments and a blank line)", 3},
        {"a blank line before the declaration",
         lf({"#define t_width 11", "#define t_height 1", "", "static char t_bits[] = {",
             " 0x0f, 0x04 };"}),
         K::ExtraLines, "delete line 3 (a blank line)"},
        {"0X prefixes", head + "   0XAB, 0x01, 0x02, 0x03};\n", K::CapitalXPrefix,
         "write 0xab for '0XAB'"},
        {"tabs after commas", head + "   0x01,\t0xAB,\t0x02, 0x03};\n", K::TabPrefix,
         "write 0xab for '\\t0xAB'"},
        {"missing commas on consecutive lines", head + "   0x01\n   0x02\n   0x03\n   0x04};\n",
         K::MissingComma, "put a comma at the end of lines 4-6", 6},
        {"a missing comma", head + "   0x01, 0x80\n   0x03, 0x04};\n", K::MissingComma,
         "put a comma after '0x80'"},
        {"a number after the width on line 1",
         "#define t_width 16 /* 2 */\n#define t_height 1\nstatic char t_bits[] = {\n"
         "   0x01, 0x02};\n",
         K::WidthNotDeclared, "on line 1, delete ' /* 2 */' after the width"},
        {"black padding",
         lf({"#define t_width 6", "#define t_height 2", "static char t_bits[] = {",
             "   0xff, 0x3f};"}),
         K::BlackPadding, "write 0x3f for '0xff'"},
        {"black padding in the last entry",
         lf({"#define t_width 6", "#define t_height 2", "static char t_bits[] = {",
             "   0x3f, 0xc1};"}),
         K::BlackPadding, "write 0x01 for '0xc1'"},
        {"sixteen-bit entries", head + "   0x1234, 0x00, 0x00, 0x00};\n", K::MiddleDropped,
         "write 0x34 for '0x1234'"},
        {"one-character entries", head + "   0x5, 0x00, 0x00, 0x00};\n", K::OneCharacter,
         "write 0x05 for '0x5'"},
        {"two values in one entry", head + "   0x01 0x02, 0x03, 0x04};\n", K::SpaceInEntry,
         "write 0x01, 0x02 for '0x01 0x02'"},
        {"everything at once",
         "/* x */\r\n#define t_width 6\r\n#define t_height 3\r\n#define t_x_hot 0\r\n"
         "static char t_bits[] = {\r\n 0xff, 0X01,\r\n 0x2\r\n };\r\n",
         K::ExtraLines, "delete line 4 (a hot-spot #define)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CheckReport before = checkBytes(c.file);
        ASSERT_EQ(before.verdict, Verdict::Differs) << formatReportText(before);
        bool named = false;
        for (const Finding &f : before.findings) {
            if (f.kind == c.kind && f.edit == c.edit) {
                named = true;
                EXPECT_EQ(f.message.rfind(f.edit + ": ", 0), 0u) << f.message;
                EXPECT_TRUE(f.warning) << f.message;
                if (c.endLine >= 0) {
                    EXPECT_EQ(f.endLine, c.endLine) << f.message;
                }
            }
        }
        EXPECT_TRUE(named) << formatReportText(before);
        const std::string fixed = applyEdits(c.file, before);
        const CheckReport after = checkBytes(fixed);
        EXPECT_EQ(after.verdict, Verdict::SameAsStandard) << fixed << formatReportText(after);
        EXPECT_EQ(warnings(after), 0u) << formatReportText(after);
        // The edits keep the picture the file means.
        const StandardReading a = readStandardXbm(c.file), b = readStandardXbm(fixed);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                ASSERT_EQ(a.black(x, y), b.black(x, y)) << x << ", " << y;
    }
}

// What changes no pixel is a note, with its edit all the same.
TEST(CheckEdits, WhatChangesNoPixelIsANote) {
    const std::string file =
        "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = { 0x05,\n"
        "   0x01, 0X02};\n";
    const CheckReport r = checkBytes(file);
    EXPECT_EQ(r.verdict, Verdict::SameAsStandard) << formatReportText(r);
    ASSERT_EQ(r.findings.size(), 2u) << formatReportText(r);
    for (const Finding &f : r.findings) {
        EXPECT_FALSE(f.warning) << f.message;
        EXPECT_FALSE(f.edits.empty()) << f.message;
    }
    EXPECT_NE(formatReportText(r).find("t.xbm:3:26: note: on line 3, delete '0x05,' after {: "),
              std::string::npos)
        << formatReportText(r);
    EXPECT_EQ(applyEdits(file, r), "#define t_width 8\n#define t_height 2\n"
                                   "static char t_bits[] = { \n   0x01, 0x02};\n");
}

// Every X11 bitmap that prints differently, with the edits of its report
// made, prints as a standard reader shows it.
TEST(CheckEdits, RepairEveryX11BitmapThatPrintsDifferently) {
    const std::filesystem::path bitmaps = "/usr/include/X11/bitmaps";
    if (!std::filesystem::is_directory(bitmaps))
        GTEST_SKIP() << bitmaps << " is missing (Debian package xbitmaps)";
    const std::pair<const char *, const char *> named[] = {
        {"plaid", "delete lines 3-4 (hot-spot #defines)"},
        {"terminal", "delete lines 1-25 (comments and a blank line)"},
        {"black6", "write 0x3f for '0xff'"},
        {"xlogo11", "delete line 3 (a blank line)"},
    };
    int repaired = 0;
    for (const auto &entry : std::filesystem::directory_iterator(bitmaps)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const CheckReport before = checkBytes(bytes);
        if (before.verdict != Verdict::Differs)
            continue;
        const std::string fixed = applyEdits(bytes, before);
        const CheckReport after = checkBytes(fixed);
        EXPECT_EQ(after.verdict, Verdict::SameAsStandard)
            << entry.path() << "\n"
            << formatReportText(before) << formatReportText(after);
        for (const auto &[name, edit] : named)
            if (entry.path().filename() == name) {
                EXPECT_NE(formatReportText(before).find(std::string(": warning: ") + edit + ": "),
                          std::string::npos)
                    << formatReportText(before);
            }
        ++repaired;
    }
    EXPECT_GE(repaired, 6);
}

// The lines and columns are the file's, as an editor counts them, whatever
// its text reads as when pasted; the edit's bytes are the file's too.
TEST(CheckEdits, PlacesAreTheFilesOwn) {
    const std::string crs(70000, '\r'), lfs(70000, '\n');
    struct Case {
        const char *name;
        std::string file; // with one entry "0X01", a note at its place
    };
    const Case cases[] = {
        {"LF", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n 0x00, 0X01};\n"},
        {"CR LF", "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n"
                  " 0x00,\r\n 0X01};\r\n"},
        {"lone CR lines", "#define t_width 8\r#define t_height 2\rstatic char t_bits[] = {\r"
                          " 0x00,\r 0X01};\r"},
        {"invalid UTF-8 before it", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = "
                                    "{\n 0x00\xFF\xC3, 0X01};\n"},
        {"valid UTF-8 before it", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = "
                                  "{\n 0x00\xC3\xA9, 0X01};\n"},
        {"U+2028 before it", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
                             " 0x00\xE2\x80\xA8, 0X01};\n"},
        {"a byte-order mark", "\xEF\xBB\xBF#define t_width 8\n#define t_height 2\n"
                              "static char t_bits[] = {\n 0x00, 0X01};\n"},
        {"a CR run across 64 KiB",
         "#define t_width 8\r#define t_height 2\rstatic char t_bits[] = {\r 0x00," + crs +
             " 0X01};\r"},
        {"an LF run across 64 KiB",
         "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n 0x00\xFF," + lfs +
             " 0X01};\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The place counted here on its own: LF, CR LF and a lone CR end a
        // line.
        const std::size_t at = c.file.find("0X01");
        int line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < at; ++i) {
            if (c.file[i] == '\n' || (c.file[i] == '\r' && c.file[i + 1] != '\n')) {
                ++line;
                lineStart = i + 1;
            }
        }
        const CheckReport r = checkOf("t.xbm", c.file);
        const Finding *found = nullptr;
        for (const Finding &f : r.findings)
            if (f.kind == K::CapitalXPrefix)
                found = &f;
        ASSERT_NE(found, nullptr) << formatReportText(r);
        EXPECT_EQ(found->line, line);
        EXPECT_EQ(found->column, static_cast<int>(at - lineStart) + 1);
        const std::string report = formatReportText(r);
        EXPECT_NE(report.find("\nt.xbm:" + std::to_string(line) + ":" +
                              std::to_string(at - lineStart + 1) + ": "),
                  std::string::npos)
            << report;
        // Lone CRs end no line for a standard reader, which then refuses
        // the file: there is no picture to write the entry for.
        if (!r.standard.ok)
            continue;
        ASSERT_EQ(found->edits.size(), 1u);
        EXPECT_EQ(found->edits[0].begin, at);
        EXPECT_EQ(found->edits[0].end, at + 4);
        EXPECT_EQ(found->edits[0].line, line);
        EXPECT_NE(report.find("\nt.xbm:" + std::to_string(line) + ":" +
                              std::to_string(at - lineStart + 1) + ": note: write 0x01 for "),
                  std::string::npos)
            << report;
        const auto json = nlohmann::json::parse(formatReportJson(r));
        bool inJson = false;
        for (const auto &f : json["findings"])
            inJson |= f["kind"] == "capital-x-prefix" && f["line"] == line &&
                      f["severity"] == "note" && f["edits"][0]["offset"] == at &&
                      f["edits"][0]["text"] == "0x01" && f["edit"] == "write 0x01 for '0X01'";
        EXPECT_TRUE(inJson) << formatReportJson(r);
    }
}

TEST(CheckReport, CountsDataAndRows) {
    const std::string file = kHeader + "   0x01, 0x80, 0xff, 0x00, 0x11};\n";
    const CheckReport r = checkOf("t", file);
    EXPECT_EQ(r.declaredWidth, 16);
    EXPECT_EQ(r.declaredHeight, 2);
    EXPECT_EQ(r.rulesWidth, 16);
    EXPECT_EQ(r.bytesDecoded, 5u);
    EXPECT_EQ(r.fullRows, 2u);
    EXPECT_TRUE(r.partialRow);
    EXPECT_EQ(r.paintedWidth, 16);
    EXPECT_EQ(r.paintedHeight, 3);
    // The fifth byte, 0x11, paints a row of its own below the declared
    // rectangle, with two black pixels.
    EXPECT_EQ(r.blackOutside, 2u);
}

// Texts as the check gets them from Text1 or a caller, not only from a
// file: each reads as the rules read it, also where only a rule that a
// file's text never calls for decides an entry.
TEST(CheckReport, ReadsEveryTextAsTheRulesDo) {
    const std::string head =
        "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n";
    struct Case {
        const char *name;
        std::string text;
        Verdict verdict;
        std::uint64_t bytes;
        std::uint64_t differing;
    };
    const Case cases[] = {
        // A CR LF formed where a line ending in CR meets one starting with
        // LF goes too: the entry ends in 2, as Xlib reads it.
        {"CR LF formed at an entry's end", head + "   0x12\r\r\n\n, 0x01};\r\n",
         Verdict::SameAsStandard, 2, 0},
        // Xlib reads 0x0 and A1 apart; the rules join them into one entry
        // and read it from its ends, 0 and 1.
        {"CR LF formed inside an entry", head + "   0x0\r\r\n\nA1, 0x02};\r\n", Verdict::Differs, 2,
         5},
    };
    for (const Case &c : cases) {
        const CheckReport r = checkOf("t", c.text);
        EXPECT_EQ(r.verdict, c.verdict) << c.name << "\n" << formatReportText(r);
        EXPECT_EQ(r.bytesDecoded, c.bytes) << c.name;
        EXPECT_EQ(r.pixelsDiffering, c.differing) << c.name << "\n" << formatReportText(r);
    }
}

// Thousands of odd entries are listed up to a bound, then counted; the
// count carries the edits of all it counts, so that the JSON's edits are
// every edit and make the file print right.
TEST(CheckReport, ManyFindingsOfAKindAreCounted) {
    std::string file = "#define t_width 8\n#define t_height 1000\nstatic char t_bits[] = {\n";
    for (int i = 0; i < 1000; ++i)
        file += " 0x5,";
    file += "};\n";
    const CheckReport r = checkOf("t", file);
    int listed = 0;
    std::string counted;
    std::size_t edits = 0;
    for (const Finding &f : r.findings)
        if (f.kind == K::OneCharacter) {
            edits += f.edits.size();
            if (f.line)
                ++listed;
            else
                counted = f.message;
        }
    EXPECT_EQ(listed, 20);
    EXPECT_NE(counted.find("980 more"), std::string::npos) << counted;
    EXPECT_EQ(edits, 1000u);
    EXPECT_EQ(r.remedy, Remedy::Edits);
    const auto json = nlohmann::json::parse(formatReportJson(r));
    std::size_t jsonEdits = 0;
    for (const auto &f : json["findings"])
        jsonEdits += f["edits"].size();
    EXPECT_EQ(jsonEdits, 1000u);
    EXPECT_EQ(json["remedy"], "edits");
    EXPECT_EQ(checkOf("t", applyEdits(file, r)).verdict, Verdict::SameAsStandard);
}

// The counts of differing, unpainted and outside pixels are those of a
// comparison pixel by pixel, on rows long enough to be compared a word at
// a time and widths that leave padding (black beyond the width): random
// entries, a few that the rules read otherwise, and two rows and three
// entries more than declared that give Xlib a value and the rules nothing
// (a partial last row and an unpainted one).
TEST(CheckReport, PixelCountsAreThoseOfEachPixel) {
    std::mt19937 random(7);
    for (const int width : {203, 1001, 65, 9}) {
        const int height = 23, rowBytes = (width + 7) / 8;
        std::string file = "#define t_width " + std::to_string(width) + "\n#define t_height " +
                           std::to_string(height) + "\nstatic char t_bits[] = {\n";
        for (int i = 0; i < rowBytes * (height + 2); ++i) {
            const unsigned v = random() & 0xFF, kind = random() % 16;
            char entry[16];
            const int middle = rowBytes * height / 2;
            if (i >= middle && i < middle + 2 * rowBytes + 3)
                std::snprintf(entry, sizeof entry, " 0x,");
            else if (kind == 0)
                std::snprintf(entry, sizeof entry, " 0x%x,", v & 15);
            else if (kind == 1)
                std::snprintf(entry, sizeof entry, " 0X%02x,", v);
            else
                std::snprintf(entry, sizeof entry, " 0x%02x,", v);
            file += entry;
            if (i % 12 == 11)
                file += "\n";
        }
        file += "};\n";
        const StandardReading standard = readStandardXbm(file);
        ASSERT_TRUE(standard.ok) << width;
        const Picture picture = renderXbmText(textAsPasted(file));
        std::uint64_t differing = 0, unpainted = 0, outside = 0;
        for (int y = 0; y < std::max(height, picture.height()); ++y)
            for (int x = 0; x < std::max(width, picture.width()); ++x) {
                const Pixel p = x < picture.width() && y < picture.height() ? picture.at(x, y)
                                                                            : Pixel::Unpainted;
                if (x >= width || y >= height)
                    outside += p == Pixel::Black;
                else if (p == Pixel::Unpainted)
                    ++unpainted;
                else
                    differing += (p == Pixel::Black) != standard.black(x, y);
            }
        const CheckReport r = checkXbmText("t", textAsPasted(file), standard);
        EXPECT_EQ(r.pixelsDiffering, differing) << width;
        EXPECT_EQ(r.pixelsUnpainted, unpainted) << width;
        EXPECT_EQ(r.blackOutside, outside) << width;
        EXPECT_GT(differing, 0u);
        EXPECT_GT(unpainted, 0u);
        EXPECT_GT(outside, 0u);
    }
}

// Black padding at the end of every other row of a narrow picture: the
// check keeps those row ends from its walk over the entries until the
// standard reading is there, and beyond the most it keeps (70,000 rows)
// walks the entries again; either way the first are listed at their
// entries and the rest counted.
TEST(CheckReport, PaddingOfEveryRowIsFoundHoweverManyRows) {
    for (const int rows : {30, 70000}) {
        std::string file = "#define t_width 1\n#define t_height " + std::to_string(rows) +
                           "\nstatic char t_bits[] = {\n";
        for (int i = 0; i < rows; ++i)
            file += i % 2 ? " 0x03,\n" : " 0x01,\n";
        file += "};\n";
        const CheckReport r = checkOf("t", file);
        std::vector<int> lines;
        std::string counted;
        for (const Finding &f : r.findings)
            if (f.kind == K::BlackPadding) {
                if (f.line)
                    lines.push_back(f.line);
                else
                    counted = f.message;
            }
        ASSERT_EQ(lines.size(), 15u + 5u * (rows > 30)) << rows;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], 5 + 2 * static_cast<int>(i)) << rows;
        if (rows > 30)
            EXPECT_NE(counted.find(std::to_string(rows / 2 - 20) + " more"), std::string::npos)
                << counted;
        else
            EXPECT_EQ(counted, "");
        EXPECT_EQ(r.verdict, Verdict::Differs);
    }
}

// The JSON holds the report for any bytes in its texts.
TEST(ReportFormat, JsonIsValidForAnyBytes) {
    std::string file = kHeader + "  \xC3\x28\xFF\x00\x80, \x01\x02\x1F\"\\, 0x01};\n";
    file[5] = '\xFE';
    CheckReport r = checkOf(std::string("name\xFF\"\n\x01", 8), file);
    const auto json = nlohmann::json::parse(formatReportJson(r));
    EXPECT_EQ(json["status"], 1);
    EXPECT_EQ(json["file"], "name\xEF\xBF\xBD\"\n\x01");
    EXPECT_TRUE(json["findings"].is_array());
}

TEST(ReportFormat, UnreadableFileNamesTheFile) {
    const CheckReport r = checkXbmFile("/nonexistent/quiventa.xbm");
    EXPECT_EQ(r.verdict, Verdict::Unreadable);
    const std::string text = formatReportText(r);
    EXPECT_NE(text.find("/nonexistent/quiventa.xbm"), std::string::npos) << text;
    const auto json = nlohmann::json::parse(formatReportJson(r));
    EXPECT_EQ(json["status"], 2);
    EXPECT_NE(json["error"].get<std::string>().find("/nonexistent/quiventa.xbm"),
              std::string::npos);
}

TEST(CheckReport, ExitStatusIsTheWorst) {
    std::vector<CheckReport> reports(3);
    reports[0].verdict = Verdict::SameAsStandard;
    reports[1].verdict = Verdict::Unreadable;
    reports[2].verdict = Verdict::Differs;
    EXPECT_EQ(exitStatus(reports), 2);
    reports.erase(reports.begin() + 1);
    EXPECT_EQ(exitStatus(reports), 1);
    EXPECT_EQ(exitStatus({}), 0);
}

} // namespace

// A byte-order mark before line 1's #define hides it from the standard
// reader, which then refuses the file: the report names the mark as why.
// Before a comment line it hides nothing, and an edit that deletes that
// line takes the mark with it.
TEST(CheckReport, AByteOrderMarkIsNamedWhereItIsWhyTheFileIsRefused) {
    const std::string body =
        "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n 0x01 };\n";
    const CheckReport refused = checkOf("t", "\xEF\xBB\xBF" + body);
    ASSERT_FALSE(refused.standard.ok);
    bool named = false;
    for (const Finding &f : refused.findings)
        named |= f.kind == K::StandardRefuses &&
                 f.message.find("byte-order mark stands before line 1") != std::string::npos;
    EXPECT_TRUE(named) << formatReportText(refused);
    EXPECT_EQ(refused.remedy, Remedy::Impossible);
    const auto json = nlohmann::json::parse(formatReportJson(refused));
    EXPECT_EQ(json["remedy"], "impossible");
    EXPECT_NE(json["noRemedy"].get<std::string>().find("refuses"), std::string::npos);

    const std::string commented = "\xEF\xBB\xBF/* c */\n" + body;
    const CheckReport read = checkOf("t", commented);
    ASSERT_TRUE(read.standard.ok);
    EXPECT_EQ(read.remedy, Remedy::Edits) << formatReportText(read);
    EXPECT_EQ(applyEdits(commented, read), body);
}
