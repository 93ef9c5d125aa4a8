// The description checker over small broken documents, one problem each, read through the SEM
// reader from memory as a download is; and the vocabulary the reader shares with it.
#include "description/DescriptionCheck.h"
#include "description/EffectVocabulary.h"
#include "description/SemReader.h"
#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

using immersa::CheckResult;
using immersa::test::semDocument;

// The body of semDocument starts on line 6.
constexpr int kFirstLine = 6;
const std::string kEverywhere = "location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:*\"";

std::string describe(const CheckResult& result) {
    std::string text;
    for (const auto& problem : result.problems) {
        text += std::to_string(problem.line) + ": " + problem.message + "\n";
    }
    return text;
}

struct BrokenCase {
    const char* name;
    std::string root;
    std::string body;
    int line;  // of the problem, counted from the body's first line (the root starts 4 lines
               // before)
    std::string message;
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenDocument : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDocument, GivesExactlyItsProblemWithLineAndSentence) {
    const BrokenCase& c = GetParam();
    const CheckResult result = immersa::checkSemBuffer(
        semDocument(c.root.empty() ? "si:timeScale=\"1000\"" : c.root, c.body), 20.0);
    ASSERT_EQ(result.problems.size(), 1u) << describe(result);
    EXPECT_EQ(result.problems[0].line, kFirstLine + c.line);
    EXPECT_EQ(result.problems[0].message, c.message);
}

const std::string kWind =
    "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"1000\" activate=\"true\" ";

INSTANTIATE_TEST_SUITE_P(
    EveryProblem, BrokenDocument,
    ::testing::Values(
        BrokenCase{"UnknownType", "",
                   "<sedl:Effect xsi:type=\"sev:WindTyp\" si:pts=\"0\" activate=\"true\"/>", 0,
                   "unknown effect type \"WindTyp\": did you mean WindType?"},
        BrokenCase{"UnknownTypeFarFromAny", "",
                   "<sedl:Effect xsi:type=\"sev:Lava\" si:pts=\"0\" activate=\"true\"/>", 0,
                   "unknown effect type \"Lava\"; the known types are LightType, FlashType, "
                   "WindType, VibrationType, TemperatureType, SprayingType, FogType, ScentType"},
        BrokenCase{"MistypedAttribute", "", "\n" + kWind + "intensity_value=\"50\"/>", 1,
                   "intensity_value: did you mean intensity-value?"},
        BrokenCase{"AttributeOfAnotherType", "", kWind + "color=\"#FFFFFF\"/>", 0,
                   "color: no WindType effect uses this attribute"},
        BrokenCase{"PtsNotANumber", "",
                   "<sedl:Effect xsi:type=\"sev:FogType\"\n    si:pts=\"abc\" activate=\"true\"/>",
                   1, "pts \"abc\" is not a whole number of ticks; it is read as 0"},
        BrokenCase{"IntensityNotANumber", "", kWind + "intensity-value=\"high\"/>", 0,
                   "intensity-value \"high\" is not a number"},
        BrokenCase{"IntensityOutsideItsRange", "",
                   kWind + "intensity-value=\"150\" intensity-range=\"0 100\"/>", 0,
                   "intensity-value 150 is outside its intensity-range \"0 100\"; the simulator "
                   "drops the effect"},
        BrokenCase{"IntensityAbovePercentWithoutRange", "", kWind + "intensity-value=\"120\"/>", 0,
                   "intensity-value 120 is outside 0 to 100 (a percentage, as there is no "
                   "intensity-range)"},
        BrokenCase{"RangeNotTwoNumbers", "", kWind + "intensity-range=\"0-100\"/>", 0,
                   "intensity-range \"0-100\" is not two numbers \"MINIMUM MAXIMUM\""},
        BrokenCase{"FadeLongerThanDuration", "", kWind + "fade=\"3000\" duration=\"2000\"/>", 0,
                   "the fade (3.0 s) is longer than the duration (2.0 s); the simulator drops "
                   "the effect"},
        BrokenCase{"UnknownLocationWord", "", kWind + "location=\"lft\"/>", 0,
                   "unknown location \"lft\": did you mean "
                   "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:*?"},
        BrokenCase{"UnknownPositionInATerm", "",
                   kWind + "location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:frnt\"/>", 0,
                   "unknown front-back position \"frnt\" in the location "
                   "\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:frnt\": did you mean "
                   "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:front?"},
        BrokenCase{"TermWithoutNamespace", "", kWind + "location=\"left:*:front\"/>", 0,
                   "the location \"left:*:front\" lacks its namespace: did you mean "
                   "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:front?"},
        BrokenCase{"NegativePts", "",
                   "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"-5\" activate=\"true\"/>", 0,
                   "pts -5 is negative: a time before the film starts"},
        BrokenCase{"NegativeGroupPts", "",
                   "<sedl:GroupOfEffects si:pts=\"-2000\" si:anchorElement=\"true\">\n"
                   "<sedl:Effect xsi:type=\"sev:FogType\" activate=\"true\"/>\n"
                   "</sedl:GroupOfEffects>",
                   0, "the group's pts -2000 is negative: a time before the film starts"},
        BrokenCase{"AfterTheVideo", "",
                   "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"25000\" activate=\"true\"/>", 0,
                   "the effect starts at 25.0 s, after the end of the video (20.0 s)"},
        BrokenCase{"LastingBeyondTheVideo", "",
                   "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"19000\" duration=\"3000\" "
                   "activate=\"true\"/>",
                   0, "the effect lasts until 22.0 s, after the end of the video (20.0 s)"},
        BrokenCase{"NoActivate", "", "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"0\"/>", 0,
                   "no activate=\"true\" or \"false\": the drivers ignore the effect"},
        BrokenCase{"NoTime", "", "<sedl:Effect xsi:type=\"sev:FogType\" activate=\"true\"/>", 0,
                   "the effect has no time: give it a pts, or put it in a GroupOfEffects with "
                   "pts and anchorElement=\"true\""},
        BrokenCase{"ColourNotHex", "",
                   "<sedl:Effect xsi:type=\"sev:LightType\" si:pts=\"0\" activate=\"true\" "
                   "color=\"red\"/>",
                   0, "color \"red\" is not a colour #RRGGBB; the colour stays as it was"},
        BrokenCase{"FlashTooFrequent", "",
                   "<sedl:Effect xsi:type=\"sev:FlashType\" si:pts=\"0\" activate=\"true\" "
                   "frequency=\"5\"/>",
                   0,
                   "frequency 5 Hz is outside 0 to 3 Hz: more than three flashes a second is "
                   "more than the photosensitive rule allows"},
        BrokenCase{"TimeScaleNotANumber", "si:timeScale=\"fast\"",
                   "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"0\" activate=\"true\"/>", -1,
                   "timeScale \"fast\" is not a positive whole number of ticks per second; the "
                   "document cannot be played"},
        BrokenCase{"DoesNotParse", "",
                   "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"0\" activate=\"true\">\n", 2,
                   "the document does not parse: Opening and ending tag mismatch: Effect line 6 "
                   "and SEM"}));

TEST(DescriptionCheck, AnUnknownTypeTakesTheAttributesOfEveryTypeAndNoOthers) {
    const CheckResult result = immersa::checkSemBuffer(
        semDocument("",
                    "<sedl:Effect xsi:type=\"sev:Lava\" si:pts=\"0\" activate=\"true\" "
                    "color=\"#FF0000\" frequency=\"2\" heat=\"9\"/>"),
        -1);
    EXPECT_EQ(describe(result),
              "6: unknown effect type \"Lava\"; the known types are LightType, FlashType, "
              "WindType, VibrationType, TemperatureType, SprayingType, FogType, ScentType\n"
              "6: heat: no effect type uses this attribute\n");
}

// A problem stands on its attribute's line, wherever the element starts, and attributes of the
// same name elsewhere in the tag (in a value, under another prefix) do not move it.
TEST(DescriptionCheck, AProblemStandsOnTheLineOfItsAttribute) {
    const CheckResult rejected = immersa::checkSemBuffer(semDocument("si:timeScale=\"0\"", ""), -1);
    ASSERT_FALSE(rejected.problems.empty());
    EXPECT_EQ(rejected.problems[0].line, 5) << describe(rejected);
    EXPECT_FALSE(rejected.parsed);
    const CheckResult spread = immersa::checkSemBuffer(
        semDocument("",
                    "<sedl:Effect xsi:type=\"sev:ScentType\" scent=\"pts='1'\"\n"
                    "    activate=\"true\" si:pts=\"0\"\n"
                    "    intensity-value=\"150\"\n"
                    "    fade=\"3\" duration=\"2\"/>"),
        -1);
    EXPECT_EQ(describe(spread),
              "8: intensity-value 150 is outside 0 to 100 (a percentage, as there is no "
              "intensity-range)\n"
              "9: the fade (3.0 s) is longer than the duration (2.0 s); the simulator drops the "
              "effect\n");
}

TEST(DescriptionCheck, ACleanDocumentOfEveryTypeHasNoProblem) {
    std::string body;
    for (const immersa::EffectType& type : immersa::effectTypes()) {
        body += "<sedl:Effect xsi:type=\"sev:" + std::string(type.name) +
                "\" si:pts=\"500\" activate=\"true\" intensity-value=\"40\" "
                "intensity-range=\"0 100\" fade=\"500\" duration=\"2000\" " +
                kEverywhere + "/>\n";
    }
    const CheckResult result =
        immersa::checkSemBuffer(semDocument("si:timeScale=\"1000\"", body), 3);
    EXPECT_TRUE(result.parsed);
    EXPECT_EQ(result.effects, immersa::effectTypes().size());
    EXPECT_EQ(describe(result), "");
}

TEST(DescriptionCheck, TruncatedDocumentIsNotParsedWhateverItReadBefore) {
    const std::string whole =
        semDocument("si:timeScale=\"1000\"",
                    "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"0\" activate=\"true\"/>\n"
                    "<sedl:Effect xsi:type=\"sev:FogType\" si:pts=\"1000\" activate=\"true\"/>");
    const CheckResult result =
        immersa::checkSemBuffer(whole.substr(0, whole.find("si:pts=\"1000\"")), -1);
    EXPECT_FALSE(result.parsed);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_EQ(result.problems.back().message.rfind("the document does not parse", 0), 0u)
        << describe(result);
}

TEST(DescriptionCheck, EmptyAndMissingFilesSayWhy) {
    immersa::test::TempDirectory dir;
    const CheckResult empty = immersa::checkSemFile(dir.write("empty.xml", "").c_str(), -1);
    EXPECT_FALSE(empty.parsed);
    EXPECT_FALSE(empty.problems.empty());
    const std::string missing = dir.path() + "/missing.xml";
    const CheckResult none = immersa::checkSemFile(missing.c_str(), -1);
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_EQ(none.problems[0].message, "cannot open " + missing);
    EXPECT_FALSE(none.parsed);
}

TEST(DescriptionCheck, PreloadLinesWithTheirProblems) {
    immersa::test::TempDirectory dir;
    const std::string path =
        dir.write("colours.txt", "a comment\nPTS=0\n25=#FF0000\nx5=#00FF00\n50=green\n");
    const CheckResult result = immersa::checkPreloadFile(path.c_str(), -1);
    EXPECT_EQ(describe(result),
              "2: PTS \"0\" is not a positive whole number of ticks per second; the lines after "
              "it keep the time scale before it\n"
              "4: \"x5\" is not a whole number of ticks; it is read as 0\n"
              "5: the colour \"green\" is not #RRGGBB\n");
    EXPECT_EQ(result.effects, 3u);
}

// The reader gives every type of the table its kind: the two cannot drift apart.
TEST(EffectVocabulary, TheReaderTakesItsKindsFromTheTable) {
    for (const immersa::EffectType& type : immersa::effectTypes()) {
        immersa::SemDocument doc;
        const immersa::EffectList effects = immersa::readSemBuffer(
            doc, semDocument("", "<sedl:Effect xsi:type=\"sev:" + std::string(type.name) +
                                     "\" si:pts=\"1\"/>"));
        ASSERT_EQ(effects.size(), 1u) << type.name;
        EXPECT_EQ(effects[0]->kind, type.kind) << type.name;
    }
}

TEST(EffectVocabulary, NearestNameCatchesSlipsButNotStrangers) {
    const std::vector<std::string_view> known = {"intensity-value", "intensity-range", "fade"};
    EXPECT_EQ(immersa::nearestName("intensity_value", known), "intensity-value");
    EXPECT_EQ(immersa::nearestName("Intensity-Range", known), "intensity-range");
    EXPECT_EQ(immersa::nearestName("fdae", known), "fade");
    EXPECT_EQ(immersa::nearestName("colour", known), "");
    EXPECT_EQ(immersa::nearestName("", known), "");
}

}  // namespace
