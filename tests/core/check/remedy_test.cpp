// The report's promise, over files of every kind: where it says that its
// edits make the file print as a standard reader shows it, making them
// does, and leaves that reader's picture as it was; where it says the file
// prints right, its edits keep it so; only a file that the standard reader
// refuses, or whose picture is beyond the pen, has no remedy. And --fix
// keeps every byte that no edit touches.
#include "core/check/xbmcheck.h"
#include "core/fix/fixtext.h"
#include "core/xlib/standardreader.h"
#include "tests/support/craftedxbm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quiventa;
namespace crafted = quiventa::testing;

namespace {

// Files of each kind, each from a random picture.
constexpr int kRounds = 40;

CheckReport checked(std::string_view bytes) {
    std::string storage;
    return checkXbm("t.xbm", checkInputOf(bytes, storage));
}

// What the promise of the report says of the bytes, or empty when it
// holds.
std::string brokenPromise(std::string_view bytes) {
    const CheckReport report = checked(bytes);
    const std::optional<std::string> edited = withEditsMade(bytes, report.findings);
    if (!edited)
        return "the edits overlap";
    switch (report.remedy) {
    case Remedy::Impossible:
        if (report.standard.ok && report.standard.width <= kFixMaxWidth &&
            report.standard.height <= kFixMaxHeight)
            return "no remedy for a picture the standard reader reads: " + report.noRemedy;
        return {};
    case Remedy::NoneNeeded:
        if (report.verdict != Verdict::SameAsStandard)
            return "nothing needed, yet the verdict is not 0";
        [[fallthrough]];
    case Remedy::Edits:
    case Remedy::Rewrite: {
        const CheckReport again = checked(*edited);
        if (again.verdict != Verdict::SameAsStandard)
            return "the edits made, it still prints differently";
        if (!samePicture(again.standard, report.standard))
            return "the edits change the standard reader's picture";
        return {};
    }
    }
    return "no remedy named";
}

TEST(RemedyTest, EditsMakeEveryCraftedFilePrintRight) {
    std::mt19937 random(26);
    for (const auto &[craft, name] : crafted::allCrafts()) {
        for (int round = 0; round < kRounds; ++round) {
            const crafted::CraftedPicture picture = crafted::randomPicture(random);
            const std::string bytes = crafted::craftedXbm(picture, craft, random);
            const std::string fault = brokenPromise(bytes);
            EXPECT_EQ(fault, "") << name << ":\n" << bytes;
            if (!fault.empty())
                break;
        }
    }
}

// The kinds whose faults the findings' own edits remove, without writing
// the file anew.
TEST(RemedyTest, UsualFaultsAreMendedByEditsAlone) {
    std::mt19937 random(27);
    for (const auto &[craft, name] : crafted::allCrafts()) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string bytes =
                crafted::craftedXbm(crafted::randomPicture(random), craft, random);
            const CheckReport report = checked(bytes);
            if (report.remedy == Remedy::Impossible)
                continue; // a fault that makes the standard reader refuse it
            EXPECT_NE(report.remedy, Remedy::Rewrite) << name << ":\n" << bytes;
            if (report.remedy == Remedy::Rewrite)
                break;
        }
    }
}

// A file that prints right comes back byte for byte; one that does not
// keeps every line that no edit touches.
TEST(RemedyTest, FixKeepsWhatNoEditTouches) {
    const std::filesystem::path folder = "/usr/include/X11/bitmaps";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the X11 bitmaps (package xbitmaps) are not installed";
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const CheckReport report = checked(bytes);
        const FixedText fixed = fixXbmBytes(bytes, "x");
        ASSERT_TRUE(fixed.ok()) << entry.path() << ": " << fixed.error;
        ++files;
        if (report.verdict == Verdict::SameAsStandard) {
            EXPECT_EQ(fixed.text, bytes) << entry.path();
            continue;
        }
        EXPECT_EQ(fixed.how, FixedText::How::Edited) << entry.path();
        // Every byte outside the edits' ranges is kept, in order.
        std::size_t at = 0, out = 0;
        for (const Finding &f : report.findings)
            for (const Edit &e : f.edits) {
                EXPECT_EQ(std::string_view(fixed.text).substr(out, e.begin - at),
                          std::string_view(bytes).substr(at, e.begin - at))
                    << entry.path();
                out += e.begin - at + e.text.size();
                at = e.end;
            }
        EXPECT_EQ(std::string_view(fixed.text).substr(out), std::string_view(bytes).substr(at))
            << entry.path();
    }
    EXPECT_GT(files, 50);
}

} // namespace
