// Long work in the core reports its progress and stops when asked:
// reading a file, the standard reader and the check, through WorkProgress.
#include "core/check/checkreport.h"
#include "core/text/pastedtext.h"
#include "core/text/textfile.h"
#include "core/work/workprogress.h"
#include "core/xlib/standardreader.h"
#include "core/xlib/xlibreading.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace {

using quiventa::WorkCancelled;
using quiventa::WorkProgress;

// A 16-pixel-wide XBM text of `rows` rows.
std::string xbmText(int rows) {
    std::string text = "#define t_width 16\r\n#define t_height " + std::to_string(rows) +
                       "\r\nstatic char t_bits[] = {\r\n";
    for (int r = 0; r < rows; ++r)
        text += "   0x0f, 0xf0,\r\n";
    text += "   0x00 };\r\n";
    return text;
}

class TempFile {
public:
    explicit TempFile(const std::string &bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("quiventa-cancel-" + std::to_string(::getpid()) + ".xbm")) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Each long piece of work, run with a progress that stops once it has
// reported a given number of times.
struct WorkCase {
    const char *name;
    std::function<void(const WorkProgress &)> run;
    // Reports, every few megabytes, that a long run of its input gives.
    std::size_t leastReports = 2;
};

const std::string &largeText() {
    static const std::string text = xbmText(3'000'000); // about 48 MB, 3 pieces of reading
    return text;
}

class StoppedWork : public testing::TestWithParam<WorkCase> {};

TEST_P(StoppedWork, ReportsItsProgressAndStopsWhenAsked) {
    // Unwatched, the work runs to its end; watched, its reports rise to 1.
    std::vector<double> reports;
    std::stop_source running;
    GetParam().run(WorkProgress(running.get_token(), [&](double f) { reports.push_back(f); }));
    ASSERT_GE(reports.size(), GetParam().leastReports);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1], reports[i]) << "report " << i;
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);

    // A stop at each of its reports ends it there, by WorkCancelled.
    for (std::size_t stopAt = 0; stopAt + 1 < reports.size(); ++stopAt) {
        std::stop_source stop;
        std::size_t seen = 0;
        const WorkProgress progress(stop.get_token(), [&](double) {
            if (seen++ == stopAt)
                stop.request_stop();
        });
        EXPECT_THROW(GetParam().run(progress), WorkCancelled) << "stopped at report " << stopAt;
        EXPECT_EQ(seen, stopAt + 1) << "no report after the stop";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Core, StoppedWork,
    testing::Values(WorkCase{"ReadTextFile",
                             [](const WorkProgress &progress) {
                                 const TempFile file(largeText());
                                 const quiventa::TextFile read =
                                     quiventa::readTextFile(file.path(), progress);
                                 ASSERT_FALSE(read.error);
                                 EXPECT_EQ(read.text, largeText());
                             }},
                    // Its runs of usual values, eight at a time, still
                    // reach a report every 4 MB: about twelve here.
                    WorkCase{"ReadXbmAsXlib",
                             [](const WorkProgress &progress) {
                                 const quiventa::StandardReading reading =
                                     quiventa::readXbmAsXlib(largeText(), nullptr, progress);
                                 EXPECT_TRUE(reading.ok);
                             },
                             10},
                    WorkCase{"CheckXbmText",
                             [](const WorkProgress &progress) {
                                 const std::string text = xbmText(2'000);
                                 const quiventa::CheckReport report = quiventa::checkXbmText(
                                     "t", text,
                                     quiventa::readStandardXbm(text, progress.part(0, 0.5)),
                                     progress.part(0.5, 1));
                                 EXPECT_EQ(report.verdict, quiventa::Verdict::SameAsStandard);
                             }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
