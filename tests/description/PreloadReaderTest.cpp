// The pre-loader reader: light colours by time from a plain-text file.
#include "description/PreloadReader.h"

#include "support/OutputCapture.h"
#include "support/TempDirectory.h"

#include <immersa/ClassificationSchemes.h>

#include <gtest/gtest.h>

namespace immersa {
namespace {

struct PreloadRead {
    PreloadDocument doc;
    EffectList effects;
    std::string errors;
    std::string path;
};

PreloadRead readLines(const std::string& content) {
    test::TempDirectory dir;
    PreloadRead read;
    read.path = dir.write("colours.txt", content);
    test::StderrCapture capture;
    read.effects = readPreloadFile(read.doc, read.path.c_str());
    read.errors = capture.text();
    return read;
}

// time and colour of each effect, in list order
std::vector<std::pair<double, std::string>> timedColours(const EffectList& effects) {
    std::vector<std::pair<double, std::string>> result;
    for (const auto& effect : effects) {
        result.emplace_back(effect->time, effect->getAttribute("color"));
    }
    return result;
}

using Timed = std::vector<std::pair<double, std::string>>;

TEST(PreloadReader, EveryTimedLineIsALightSwitchedOnEverywhereInLineOrder) {
    const PreloadRead read = readLines("PTS=25\n50=red\n75=green\n10=blue\n");
    EXPECT_EQ(timedColours(read.effects), (Timed{{2.0, "red"}, {3.0, "green"}, {0.4, "blue"}}));
    EXPECT_EQ(read.doc.timeScale, 25);
    const std::map<std::string, std::string> attributes = {
        {"activate", "true"},
        {"color", "red"},
        {"location", ClassificationSchemes::everyLocation()},
    };
    ASSERT_FALSE(read.effects.empty());
    EXPECT_EQ(read.effects[0]->attributes, attributes);
    for (const auto& effect : read.effects) {
        EXPECT_EQ(effect->kind, EffectKind::Light);
        EXPECT_EQ(effect->lastPlayed, -1.0);
    }
    EXPECT_FALSE(read.doc.current);
    EXPECT_EQ(read.errors, "");
}

TEST(PreloadReader, LinesAreSplitAtTheFirstEqualsSignAndNothingIsTrimmed) {
    struct Case {
        const char* name;
        std::string content;
        Timed expected;
        std::int32_t timeScale;
    };
    const Case cases[] = {
        {"no PTS: seconds", "12=x\n", {{12.0, "x"}}, 1},
        {"PTS in the middle", "10=a\nPTS=10\n10=b\n", {{10.0, "a"}, {1.0, "b"}}, 10},
        {"ignored lines", "\n# a comment\nPTS\n4=a\n", {{4.0, "a"}}, 1},
        {"empty key", "=white\n", {{0.0, "white"}}, 1},
        {"further equals signs", "5=a=b\n", {{5.0, "a=b"}}, 1},
        {"PTS with a blank is a time", "PTS =5\n", {{0.0, "5"}}, 1},
        {"blanks stay in the colour", "3= dark red \n", {{3.0, " dark red "}}, 1},
        {"CR LF line ends", "PTS=2\r\n3=red\r\n5=blue", {{1.5, "red"}, {2.5, "blue"}}, 2},
        {"tie rounds away from zero", "PTS=4\n1=a\n-1=b\n", {{0.3, "a"}, {-0.3, "b"}}, 4},
        {"leading number of the key", "7abc=a\nabc=b\n", {{7.0, "a"}, {0.0, "b"}}, 1},
        {"empty file", "", {}, 1},
    };
    for (const Case& c : cases) {
        const PreloadRead read = readLines(c.content);
        EXPECT_EQ(timedColours(read.effects), c.expected) << c.name;
        EXPECT_EQ(read.doc.timeScale, c.timeScale) << c.name;
        EXPECT_EQ(read.errors, "") << c.name;
    }
}

TEST(PreloadReader, PtsThatIsNotPositiveOrNotANumberIsIgnoredWithAWarning) {
    const PreloadRead read = readLines("PTS=10\n10=a\nPTS=0\n20=b\nPTS=fast\n30=c\nPTS=-2\n40=d\n");
    EXPECT_EQ(timedColours(read.effects), (Timed{{1.0, "a"}, {2.0, "b"}, {3.0, "c"}, {4.0, "d"}}));
    EXPECT_EQ(read.doc.timeScale, 10);
    const std::string rule = "\": the time scale must be a non-zero whole number\n";
    EXPECT_EQ(read.errors, read.path + ":3: ignoring \"PTS=0" + rule + read.path +
                               ":5: ignoring \"PTS=fast" + rule + read.path +
                               ":7: ignoring \"PTS=-2" + rule);
}

TEST(PreloadReader, ALineLongerThan1023CharactersEndsTheReading) {
    const std::string longest = "1=" + std::string(1021, 'c');  // 1023 characters
    const PreloadRead fits = readLines(longest + "\r\n2=after\n");
    EXPECT_EQ(fits.effects.size(), 2u);
    ASSERT_FALSE(fits.effects.empty());
    EXPECT_EQ(fits.effects[0]->getAttribute("color").size(), 1021u);

    const PreloadRead stops = readLines("1=before\n" + longest + "c\n2=after\n");
    EXPECT_EQ(timedColours(stops.effects), (Timed{{1.0, "before"}}));

    const PreloadRead hugeLast = readLines("1=before\n" + std::string(100000, 'x'));
    EXPECT_EQ(timedColours(hugeLast.effects), (Timed{{1.0, "before"}}));
}

TEST(PreloadReader, AMissingFileOrAFolderPrintsUnableToOpenAndGivesNothing) {
    test::TempDirectory folder;
    for (const std::string& path :
         {std::string("/nonexistent/colours.txt"), folder.path(), folder.path() + "/."}) {
        PreloadDocument doc;
        test::StderrCapture capture;
        const EffectList effects = readPreloadFile(doc, path.c_str());
        EXPECT_EQ(capture.text(), "Unable to open " + path + "\n");
        EXPECT_TRUE(effects.empty());
        EXPECT_EQ(doc.timeScale, 1);
    }
}

TEST(PreloadReader, AFileBeyond64MiBGivesNothingAndSaysWhy) {
    // Comment lines up to one byte past the bound, with effects at both ends.
    const std::size_t bound = 64u * 1024 * 1024;
    std::string content = "1=first\n";
    const std::string comment(1023, '#');
    while (content.size() + comment.size() + 1 < bound) {
        content += comment + "\n";
    }
    content += std::string(bound - content.size() - 1, '#') + "\n";  // exactly the bound
    const PreloadRead fits = readLines(content);
    EXPECT_EQ(timedColours(fits.effects), (Timed{{1.0, "first"}}));
    EXPECT_EQ(fits.errors, "");

    const PreloadRead beyond = readLines(content + "2=last\n");
    EXPECT_TRUE(beyond.effects.empty());
    EXPECT_EQ(beyond.errors, beyond.path +
                                 " : larger than a pre-loader file may be (64 MiB, 1000000 "
                                 "effects); nothing read\n");
}

}  // namespace
}  // namespace immersa
