// The check's words as data: every message has its template, and a
// finding's message ids and arguments word it, in English, exactly as its
// strings say (the report, the JSON and the editors read those); in
// another language every part of it comes from that language's table.
#include "core/check/checkmessages.h"
#include "core/check/checkreport.h"
#include "core/check/reportformat.h"
#include "core/text/messagetemplate.h"
#include "tests/support/checkof.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace quiventa;
using quiventa::testing::checkOf;

namespace {

std::vector<std::pair<std::string, std::string>> checkedFiles() {
    std::vector<std::pair<std::string, std::string>> files = {
        {"hot-spot and comment", "#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n"
                                 "/* c */\n/* d */\n\nstatic char t_bits[] = {\n 0x01, 0x02};\n"},
        {"refused", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n 0x01};\n"},
        {"byte-order mark", "\xEF\xBB\xBF#define t_width 8\n#define t_height 1\n"
                            "static char t_bits[] = {\n 0x01};\n"},
        {"width after", "#define t_width 8 9\n#define t_height 1\nstatic char t_bits[] = {\n"
                        " 0x01};\n"},
    };
    for (const auto &entry : std::filesystem::directory_iterator(QUIVENTA_CHECK_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), bytes.str());
    }
    return files;
}

} // namespace

TEST(MessageWording, EveryMessageHasATemplate) {
    for (std::size_t i = 0; i < kMessageCount; ++i)
        EXPECT_STRNE(messageTemplate(static_cast<Message>(i)), "") << "message " << i;
}

TEST(MessageWording, FillsArgumentsAndPlurals) {
    EXPECT_EQ(fillTemplate("{0} {0:row|rows} of {1}", {"1", "8"}), "1 row of 8");
    EXPECT_EQ(fillTemplate("{0} {0:row|rows} of {1}", {"2", "8"}), "2 rows of 8");
    // Braces that name no argument stay, and a missing argument is empty.
    EXPECT_EQ(fillTemplate("'static char NAME_bits[] = {' }; {x} {3}", {}),
              "'static char NAME_bits[] = {' }; {x} ");
}

TEST(MessageWording, FindingsWordedFromTheirIdsAsTheirStringsSay) {
    // A language that brackets every template: each part of a finding
    // must come from the table, and none of the English may remain outside
    // the brackets.
    const MessageLanguage bracketed = [](Message m) {
        return "<" + std::string(messageTemplate(m)) + ">";
    };
    int refusals = 0, wordArgs = 0;
    for (const auto &[name, bytes] : checkedFiles()) {
        const CheckReport r = checkOf("t.xbm", bytes);
        for (const Finding &f : r.findings) {
            ASSERT_FALSE(f.reasonWords.empty()) << name << ": " << f.message;
            EXPECT_EQ(wordFinding(f), f.message) << name;
            EXPECT_EQ(wordReason(f), f.reason) << name;
            EXPECT_EQ(f.editWords ? word(*f.editWords) : std::string(), f.edit) << name;
            const std::string worded = wordFinding(f, bracketed);
            EXPECT_EQ(worded.front(), '<') << name << ": " << worded;
            EXPECT_EQ(worded.back(), '>') << name << ": " << worded;
            refusals += f.kind == Finding::Kind::StandardRefuses &&
                        f.reasonWords[0].message != Message::Verbatim;
            for (const Words &w : f.reasonWords)
                wordArgs += !w.wordArgs.empty();
            if (f.editWords)
                wordArgs += !f.editWords->wordArgs.empty();
        }
        if (!r.standard.ok) {
            EXPECT_EQ(word(refusalWords(r.standard.failureWords, r.standard.failure)),
                      r.standard.failure)
                << name;
        }
        // The report in English is the same through the words.
        ReportLanguage english;
        english.messages = [](Message m) { return std::string(messageTemplate(m)); };
        EXPECT_EQ(formatReportText(r, english), formatReportText(r)) << name;
    }
    EXPECT_GT(refusals, 1);
    EXPECT_GT(wordArgs, 1);
}
