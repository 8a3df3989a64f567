// Names that Qt shows with U+FFFD, found again among their folder's
// entries: one entry shown alike, none, several, and folders holding names
// in several encodings.
#include "core/files/filename.h"
#include "core/files/shownname.h"
#include "tests/support/temporaryfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace quiventa;
using quiventa::testing::TemporaryFolder;

namespace {

// Each byte outside a well-formed sequence is one U+FFFD, as Qt decodes;
// a pair (a character past U+FFFF) stays whole.
TEST(ShownName, ReplacesEachByteThatIsNotUtf8) {
    const struct {
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {"plain.xbm", u"plain.xbm"},
        {"bad\xff\xfename.xbm", u"bad\uFFFD\uFFFDname.xbm"},
        {"caf\xe9.xbm", u"caf\uFFFD.xbm"},       // Latin-1
        {"caf\xc3\xa9.xbm", u"caf\u00e9.xbm"},   // UTF-8
        {"cut\xe2\x82", u"cut\uFFFD\uFFFD"},     // a sequence cut short: a mark per byte
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate's UTF-8
        {"\xf0\x9f\x98\x80\xff", u"\U0001F600\uFFFD"},
        {"\xef\xbf\xbd", u"\uFFFD"}, // U+FFFD itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileNameAsShown(c.bytes), c.shown) << fileNameEscaped(c.bytes);
}

TEST(ShownName, MatchesEntriesShownAlike) {
    // A folder of names in several encodings of "café" and "bad..name".
    const std::vector<std::string> folder = {
        "caf\xe9.xbm",         // Latin-1
        "caf\xc3\xa9.xbm",     // UTF-8
        "caf\x82.xbm",         // CP850
        "bad\xff\xfename.xbm", //
        "bad\xfe\xffname.xbm", // shown as the one above
        "bad\xef\xbf\xbd.xbm", // really named with U+FFFD
        "bad\xff.xbm",         // shown as the one above
        "only\x80.xbm",        //
    };
    const struct {
        std::u16string shown;
        std::vector<std::string> found;
    } cases[] = {
        {u"only\uFFFD.xbm", {"only\x80.xbm"}},
        {u"caf\uFFFD.xbm", {"caf\xe9.xbm", "caf\x82.xbm"}},
        {u"caf\u00e9.xbm", {"caf\xc3\xa9.xbm"}},
        {u"bad\uFFFD\uFFFDname.xbm", {"bad\xff\xfename.xbm", "bad\xfe\xffname.xbm"}},
        {u"bad\uFFFD.xbm", {"bad\xef\xbf\xbd.xbm", "bad\xff.xbm"}},
        {u"bad\uFFFDname.xbm", {}}, // one mark for two bytes
        {u"missing\uFFFD.xbm", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(entriesShownAs(folder, c.shown), c.found)
            << fileNameEscaped(fileNameFromUtf16(c.shown));
}

// Paths resolved against real folders, a part at a time.
TEST(ShownName, ResolvesPathsAgainstTheirFolders) {
    TemporaryFolder folder;
    const std::string top = folder.path().string();
    for (const char *name :
         {"bad\xff\xfename.xbm", "caf\xe9.xbm", "caf\x82.xbm", "real\xef\xbf\xbd.xbm", "plain.xbm"})
        folder.write(name, "x");
    std::filesystem::create_directory(top + "/dir\xff");
    folder.write("dir\xff/in\xfe.xbm", "x");

    using Outcome = ShownPath::Outcome;
    const std::u16string base = fileNameToUtf16(top);
    const struct {
        std::u16string shown;
        Outcome outcome;
        std::string path;
        std::vector<std::string> shared;
    } cases[] = {
        {u"/bad\uFFFD\uFFFDname.xbm", Outcome::Found, "/bad\xff\xfename.xbm", {}},
        {u"/plain.xbm", Outcome::AsGiven, "/plain.xbm", {}},
        // A new name: U+FFFD stays, as UTF-8.
        {u"/new\uFFFD.png", Outcome::AsGiven, "/new\xef\xbf\xbd.png", {}},
        // The one entry shown so is really named so.
        {u"/real\uFFFD.xbm", Outcome::AsGiven, "/real\xef\xbf\xbd.xbm", {}},
        {u"/caf\uFFFD.xbm", Outcome::Ambiguous, "", {"caf\x82.xbm", "caf\xe9.xbm"}},
        // A folder shown lossily, then a file in it.
        {u"/dir\uFFFD/in\uFFFD.xbm", Outcome::Found, "/dir\xff/in\xfe.xbm", {}},
        {u"/dir\uFFFD/new.png", Outcome::Found, "/dir\xff/new.png", {}},
        // Lone surrogates from the lossless form are their bytes already.
        {u"/dir\xDCFF/in\uFFFD.xbm", Outcome::Found, "/dir\xff/in\xfe.xbm", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(fileNameEscaped(fileNameFromUtf16(c.shown)));
        ShownPath resolved = resolveShownPath(base + c.shown);
        EXPECT_EQ(resolved.outcome, c.outcome);
        if (c.outcome == Outcome::Ambiguous) {
            EXPECT_EQ(resolved.folder, top);
            std::sort(resolved.shared.begin(), resolved.shared.end());
            EXPECT_EQ(resolved.shared, c.shared);
        } else {
            EXPECT_EQ(resolved.path, top + c.path);
        }
    }
}

// An unreadable or missing folder has no entries: the name stays as given.
TEST(ShownName, MissingFolderKeepsThePath) {
    TemporaryFolder folder;
    const std::string path = folder.path().string() + "/gone/x\xef\xbf\xbd.xbm";
    EXPECT_TRUE(folderEntries(folder.path().string() + "/gone").empty());
    const ShownPath resolved = resolveShownPath(fileNameToUtf16(path));
    EXPECT_EQ(resolved.outcome, ShownPath::Outcome::AsGiven);
    EXPECT_EQ(resolved.path, path);
}

} // namespace
